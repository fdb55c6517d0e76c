// The real binary through the whole journey a player takes, by the keyboard alone and again by
// the mouse alone: start screen, album screen, a stage, a song played to its end by scripted lane
// presses, the results, 确定, the stage again with the new best, back to the album screen and to
// the start screen, the options (master moved and saved), the thanks, and quit.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/audio_stream.hpp"
#include "engine/canvas/palette.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

namespace fs = std::filesystem;
using lf::Rect;

const fs::path kContent = LANEFALL_TEST_CONTENT_DIR;
constexpr int kFps = 60;
// The journeys run in a 640x360 window to keep a whole song short; layouts are in canvas units
// of the 1280x720 base area, drawn at half size.
constexpr double kScale = 0.5;

// Input lines at frames counted from the start; `wait` moves the clock on.
class Script {
  public:
    Script& wait(double seconds) {
        frame_ += static_cast<int>(std::lround(seconds * kFps));
        return *this;
    }
    Script& then(const std::string& action, double seconds_after = 0.0) {
        at(frame_, action);
        return wait(seconds_after);
    }
    void at(int frame, const std::string& action) {
        lines_.push_back(std::to_string(frame) + " " + action);
    }
    int frame() const { return frame_; }
    std::string text() const {
        std::string out;
        for (const auto& l : lines_) out += l + "\n";
        return out;
    }

  private:
    int frame_ = 0;
    std::vector<std::string> lines_;
};

// A canvas point as the window pixels of a scripted pointer action.
std::string px(double x, double y) {
    return std::to_string(int(std::lround(x * kScale))) + " " +
           std::to_string(int(std::lround(y * kScale)));
}

// Where things stand at the base size.
constexpr double kMenuX = 261;  // the start screen's buttons
constexpr double kStartY = 323, kOptionsY = 401, kThanksY = 479, kQuitY = 557;
constexpr double kCardX = 640, kAlbumCardY = 370, kSongCardY = 324;  // the selected cards
constexpr double kBackX = 1160, kBackY = 54;                         // the stages' 返回
constexpr double kLaneLeftX = 545, kLaneRightX = 735, kLaneY = 660;  // the lane buttons
constexpr double kSureX = 769, kSureY = 568;                         // the results' 确定
// The stage's info panel with the selected song's bests in gold.
constexpr Rect kInfo{{280, 595}, {720, 70}};  // the info panel's figures, clear of the rings

struct Plan {
    Catalogue cat;
    const SongEntry* song = nullptr;
    std::size_t card = 0;  // its place on the first album's stage
    double length = 0;     // of its recording, seconds
};

// The shortest song of the first album keeps the journey short.
Plan plan() {
    Plan p;
    p.cat = load_catalogue(kContent / content::catalogue);
    const auto songs = p.cat.songs_of(p.cat.albums[0].stage);
    p.length = 1e9;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        auto stream = lf::VorbisStream::load(kContent / songs[i]->music);
        if (stream && stream->length_seconds() < p.length)
            p.length = stream->length_seconds(), p.song = songs[i], p.card = i;
    }
    return p;
}

// Presses for every note of the song, by key or by a click on the lane, from the frame the play
// screen is built: the countdown holds the song for its length, then chart time runs with frames.
void play_song(Script& s, const SongEntry& song, double length, bool by_mouse) {
    const int entry = s.frame();
    const int song_start = entry + int(std::lround(CountdownOverlay::kLength * kFps)) + 1;
    auto press = [&](double t, bool left) {
        const int f = song_start + int(std::lround(t * kFps));
        if (by_mouse)
            s.at(f, "click " + px(left ? kLaneLeftX : kLaneRightX, kLaneY));
        else
            s.at(f, left ? "key a" : "key d");
    };
    for (double t : song.a_value) press(t, true);
    for (double t : song.b_value) press(t, false);
    // The results show when the recording ends; a moment to read them.
    s.wait(CountdownOverlay::kLength + length + 3.0);
}

struct Journey {
    Result result;
    fs::path data, before, after, last_look;
};

Journey run(const std::string& name, const std::function<void(Script&, const Journey&)>& steps) {
    Journey j;
    const fs::path dir = scratch_dir(name);
    j.data = dir / "data";
    j.before = dir / "stage_before.png";
    j.after = dir / "stage_after.png";
    j.last_look = dir / "before_quit.png";
    Script s;
    s.wait(0.4);
    steps(s, j);
    s.wait(2.0);
    // The song, a stage frame at 60 a second, takes longer than real time on a busy machine.
    j.result = run_game("--mute --verbose --step-dt 0.0166667 --window 640x360 --frames " +
                            std::to_string(s.frame()) + " --data-dir '" + j.data.string() + "' " +
                            input_script(dir, s.text()),
                        true, {}, 600);
    return j;
}

void expect_journey(const Journey& j, const Plan& p) {
    ASSERT_EQ(j.result.status, 0) << j.result.output;
    const std::string start = "ui_bujian/start", albums = "scene/专辑";
    const std::string stage = p.cat.albums[0].stage;
    EXPECT_EQ(screens_of(j.result),
              (std::vector<std::string>{start, albums, stage, p.song->play_screen, stage, albums,
                                        start, "scene/options", start, "scene/thanks", start}))
        << j.result.output;

    // The song's record, played note by note.
    ASSERT_TRUE(fs::exists(j.data / "data.sav")) << j.result.output;
    const nlohmann::json saved = nlohmann::json::parse(read_file(j.data / "data.sav"));
    const std::size_t notes = p.song->a_value.size() + p.song->b_value.size();
    const std::string combo = saved.at("high_hited").at(p.song->music_name);
    EXPECT_GT(std::stoul(combo), notes / 2) << "best combo of " << notes << " notes";
    EXPECT_GT(std::stoul(saved.at("max_score").at(p.song->music_name).get<std::string>()), 0u);

    // Back on its stage, its card shows the new best in gold where it showed 0.
    Shot before, after;
    before.scale = after.scale = kScale;
    ASSERT_TRUE(load_png(j.before, before.img)) << j.result.output;
    ASSERT_TRUE(load_png(j.after, after.img)) << j.result.output;
    const int gold_before = before.matching(kInfo, lf::palette::gold, 50);
    const int gold_after = after.matching(kInfo, lf::palette::gold, 50);
    EXPECT_GT(gold_after, gold_before + 40) << gold_before << " then " << gold_after;

    // The master volume moved and was saved; nothing was written at quit.
    const std::string config = read_file(j.data / "config.ini");
    EXPECT_NE(config.find("[audio]"), std::string::npos) << config;
    EXPECT_EQ(config.find("master=0.5\n"), std::string::npos) << config;
    ASSERT_TRUE(fs::exists(j.last_look)) << j.result.output;
    EXPECT_LE(fs::last_write_time(j.data / "data.sav"), fs::last_write_time(j.last_look));
    EXPECT_LE(fs::last_write_time(j.data / "config.ini"), fs::last_write_time(j.last_look));
}

TEST(Journey, TheWholeWayByKeyboardAlone) {
    const Plan p = plan();
    ASSERT_NE(p.song, nullptr);
    auto to_card = [&](Script& s) {
        for (std::size_t i = 0; i < p.card; ++i) s.then("key Right", 0.3);
        s.wait(0.8);
    };
    const Journey j = run("journey_keys", [&](Script& s, const Journey& j) {
        s.then("key Return", 1.2);  // 开始: the album screen
        s.then("key Return", 1.4);  // the first album: its stage
        to_card(s);
        s.then("screenshot " + j.before.string(), 0.2);
        s.then("key Return", 0.0);  // into the song
        play_song(s, *p.song, p.length, false);
        s.then("key Return", 1.4);  // 确定: back on the stage, the card just played centred
        s.wait(0.8);
        s.then("screenshot " + j.after.string(), 0.2);
        s.then("key Escape", 1.2);                                               // the album screen
        s.then("key Escape", 1.2);                                               // the start screen
        s.then("key Down", 0.3).then("key Return", 1.2);                         // 设置
        s.then("key Right", 0.2).then("key Right", 0.2).then("key Right", 0.5);  // master
        s.then("key Escape", 1.2);
        s.then("key Down", 0.2).then("key Down", 0.3).then("key Return", 1.2);  // 致谢
        s.then("key Down", 0.2).then("key PageDown", 0.5).then("key Escape", 1.2);
        s.then("key Down", 0.2).then("key Down", 0.2).then("key Down", 0.5);  // 退出
        s.then("screenshot " + j.last_look.string(), 0.2);
        s.then("key Return");
    });
    expect_journey(j, p);
    EXPECT_NE(read_file(j.data / "config.ini").find("master=0.65"), std::string::npos);
}

TEST(Journey, TheWholeWayByMouseAlone) {
    const Plan p = plan();
    ASSERT_NE(p.song, nullptr);
    auto to_card = [&](Script& s) {
        for (std::size_t i = 0; i < p.card; ++i) s.then("wheel -1", 0.2);
        s.wait(0.8);
    };
    const Journey j = run("journey_mouse", [&](Script& s, const Journey& j) {
        s.wait(0.8).then("click " + px(kMenuX, kStartY), 1.4);  // 开始, once it has flown in
        s.then("click " + px(kCardX, kAlbumCardY), 1.4);
        s.then("move " + px(kCardX, kSongCardY), 0.2);
        to_card(s);
        s.then("screenshot " + j.before.string(), 0.2);
        s.then("click " + px(kCardX, kSongCardY), 0.0);
        play_song(s, *p.song, p.length, true);
        s.then("click " + px(kSureX, kSureY), 1.4);  // the card just played comes back centred
        s.then("move " + px(kCardX, kSongCardY), 0.2);
        s.wait(0.8);
        s.then("screenshot " + j.after.string(), 0.2);
        s.then("click " + px(kBackX, kBackY), 1.4);
        s.then("click " + px(kBackX, kBackY), 1.4);
        // The options' master slider runs from 468 to 864 along y 257: a click at 80 %.
        s.then("click " + px(kMenuX, kOptionsY), 1.5);
        s.then("click " + px(468 + 396 * 0.8, 257), 0.5);
        s.then("click " + px(640, 590), 1.4);  // 返回, under 校准
        s.then("click " + px(kMenuX, kThanksY), 1.5);
        s.then("wheel -2", 0.5);
        s.then("click " + px(640, 625), 1.4);  // 返回
        s.then("move " + px(kMenuX, kQuitY), 0.5);
        s.then("screenshot " + j.last_look.string(), 0.2);
        s.then("click " + px(kMenuX, kQuitY));
    });
    expect_journey(j, p);
    EXPECT_NE(read_file(j.data / "config.ini").find("master=0.8"), std::string::npos);
}

}  // namespace
}  // namespace lanefall::e2e
