// The player's own music through the real binary: --scan-songs, then the whole way with an own
// song (album screen → MY MUSIC → its stage → the song → results → bests kept), by the keyboard
// and by the mouse, in a real window on stepped time.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/audio/sndfile_stream.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = LANEFALL_TEST_CONTENT_DIR;
constexpr int kFps = 60;
constexpr double kScale = 0.5;  // a 640x360 window

std::string px(double x, double y) {
    return std::to_string(int(std::lround(x * kScale))) + " " +
           std::to_string(int(std::lround(y * kScale)));
}

// A data folder with one own song in songs/: 24 s of one of ours as FLAC, tagged by name only.
fs::path data_with_song(const std::string& name) {
    const fs::path data = scratch_dir(name) / "data";
    fs::create_directories(data / "songs");
    auto r = lf::SndfileReader::open(kContent / "music/02_pixel_heartbeat.ogg");
    r->seek(30 * 48000);
    std::vector<float> pcm;
    r->read_stereo(pcm, 24 * 48000);
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((data / "songs/我的 歌.flac").c_str(), SFM_WRITE, &info);
    sf_writef_float(f, pcm.data(), static_cast<sf_count_t>(pcm.size() / 2));
    sf_close(f);
    return data;
}

struct Kept {
    std::string title, play_screen;
    std::vector<double> left, right;
    double seconds = 0;
};

Kept kept_song(const fs::path& data) {
    for (const auto& e : fs::directory_iterator(data / "library")) {
        if (e.path().extension() != ".json") continue;
        const auto j = nlohmann::json::parse(read_file(e.path()));
        if (!j.contains("title")) continue;
        return {j["title"], j["play_screen"], j["a_value"], j["b_value"], j["seconds"]};
    }
    return {};
}

class Script {
  public:
    Script& wait(double s) {
        frame_ += static_cast<int>(std::lround(s * kFps));
        return *this;
    }
    Script& then(const std::string& a, double after = 0) {
        at(frame_, a);
        return wait(after);
    }
    void at(int f, const std::string& a) { text_ += std::to_string(f) + " " + a + "\n"; }
    int frame() const { return frame_; }
    const std::string& text() const { return text_; }

  private:
    int frame_ = 0;
    std::string text_;
};

// Presses for every note, from the frame the card is pressed: own songs open through the fade.
void play(Script& s, const Kept& k, bool by_mouse) {
    const int entry = s.frame() + int(std::lround(ZhuanchangWorld::kFadeSeconds * kFps));
    const int start = entry + int(std::lround(CountdownOverlay::kLength * kFps)) + 1;
    auto press = [&](double t, bool left) {
        const int f = start + int(std::lround(t * kFps));
        s.at(f, by_mouse ? "click " + px(left ? 545 : 735, 660) : (left ? "key a" : "key d"));
    };
    for (double t : k.left) press(t, true);
    for (double t : k.right) press(t, false);
    s.wait(ZhuanchangWorld::kFadeSeconds + CountdownOverlay::kLength + k.seconds + 3.0);
}

Result journey(const fs::path& data, const std::function<void(Script&)>& steps) {
    Script s;
    s.wait(0.4);
    steps(s);
    s.wait(1.0);
    return run_game("--mute --verbose --step-dt 0.0166667 --window 640x360 --frames " +
                        std::to_string(s.frame()) + " --data-dir '" + data.string() + "' " +
                        input_script(data.parent_path(), s.text()),
                    true, {}, 600);
}

void expect_journey(const Result& r, const fs::path& data, const Kept& k) {
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string start = screen_id::start, albums = screen_id::albums,
                      mine = screen_id::stage_mine;
    EXPECT_EQ(screens_of(r),
              (std::vector<std::string>{start, albums, mine, k.play_screen, mine, albums, start}))
        << r.output;
    const auto saved = nlohmann::json::parse(read_file(data / "data.sav"));
    EXPECT_GT(std::stoul(saved.at("high_hited").at(k.title).get<std::string>()),
              (k.left.size() + k.right.size()) / 2)
        << r.output;
    EXPECT_GT(std::stoul(saved.at("max_score").at(k.title).get<std::string>()), 0u);
}

TEST(OwnMusic, ScanSongsPrintsOneLinePerFile) {
    const fs::path data = data_with_song("own_scan");
    std::ofstream(data / "songs/readme.txt") << "not music\n";
    const Result r = run_game("--scan-songs --data-dir '" + data.string() + "'", false);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("song: " + (data / "songs/我的 歌.flac").string() + ": "),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(" notes, BPM "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("skipped: " + (data / "songs/readme.txt").string() + ": "),
              std::string::npos)
        << r.output;
    EXPECT_EQ(kept_song(data).title, "我的 歌");
}

TEST(OwnMusic, TheWholeWayByKeyboard) {
    const fs::path data = data_with_song("own_keys");
    // The analysis is made once ahead; the game reads it back when the album screen opens.
    ASSERT_EQ(run_game("--scan-songs --data-dir '" + data.string() + "'", false).status, 0);
    const Kept k = kept_song(data);
    ASSERT_FALSE(k.left.empty());
    const Result r = journey(data, [&](Script& s) {
        s.then("key Return", 1.2);                        // 开始
        s.then("key Right", 0.3).then("key Right", 0.8);  // the third album card
        s.then("key Return", 1.4);                        // MY MUSIC
        s.then("key Return", 0.0);                        // its only song
        play(s, k, false);
        s.then("key Return", 1.4);  // 确定: back on the stage
        s.then("key Escape", 1.4);  // the album screen
        s.then("key Escape", 1.2);  // the start screen
        s.then("key Down", 0.2).then("key Down", 0.2).then("key Down", 0.5).then("key Return");
    });
    expect_journey(r, data, k);
}

TEST(OwnMusic, TheWholeWayByMouse) {
    const fs::path data = data_with_song("own_mouse");
    ASSERT_EQ(run_game("--scan-songs --data-dir '" + data.string() + "'", false).status, 0);
    const Kept k = kept_song(data);
    const Result r = journey(data, [&](Script& s) {
        s.wait(0.8).then("click " + px(261, 323), 1.4);  // 开始
        s.then("move " + px(640, 370), 0.2);
        s.then("wheel -1", 0.3).then("wheel -1", 0.8);
        s.then("click " + px(640, 370), 1.4);  // MY MUSIC
        s.then("click " + px(640, 324), 0.0);  // the song card
        play(s, k, true);
        s.then("click " + px(769, 568), 1.4);  // 确定
        s.then("click " + px(1160, 54), 1.4);  // 返回: the album screen
        s.then("click " + px(1160, 54), 1.4);  // 返回: the start screen
        s.then("move " + px(261, 557), 0.5).then("click " + px(261, 557));
    });
    expect_journey(r, data, k);
}

}  // namespace
}  // namespace lanefall::e2e
