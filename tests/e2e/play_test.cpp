// The real binary plays songs: the bot through a whole song to the save file, and a player's
// keys, pause and continue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>

#include "engine/audio/audio_stream.hpp"
#include "engine/canvas/palette.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/autoplay.hpp"
#include "game/gameplay/combo_rules.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

using lf::Rect;

const std::filesystem::path kContent = LANEFALL_TEST_CONTENT_DIR;

Catalogue catalogue() {
    return load_catalogue(kContent / content::catalogue);
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

constexpr double kStep = 0.0166667;

Shot capture_play(const SongEntry& song, double seconds, const std::filesystem::path& dir) {
    const auto png = dir / "play.png";
    const Result r =
        run_game("--mute --autoplay --step-dt 0.0166667 --window 640x360 --frames " +
                     std::to_string(int(std::lround(seconds / kStep))) + " --screen " +
                     quoted(song.play_screen) + " --data-dir " + quoted((dir / "data").string()) +
                     " --screenshot " + quoted(png.string()),
                 true);
    Shot s;
    s.scale = 0.5;  // a small window keeps the run short; regions are in canvas units
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(load_png(png, s.img)) << r.output;
    return s;
}

TEST(PlayScreen, MidSongShowsNotesInBothLanesTheLabelsAndTheBar) {
    const Catalogue cat = catalogue();
    const SongEntry& song = cat.songs.front();
    // A moment past 20 s with a note of each lane well inside the fall (notes show 1.3 s ahead);
    // the song clock starts about 3 s into the run, after the reveal and the countdown.
    auto has = [](const std::vector<double>& v, double a, double b) {
        return std::any_of(v.begin(), v.end(), [&](double t) { return t >= a && t <= b; });
    };
    double at = 20;
    while (at < 60 &&
           !(has(song.a_value, at + 0.5, at + 0.8) && has(song.b_value, at + 0.5, at + 0.8)))
        at += 0.05;
    const Shot s = capture_play(song, at + 3.0, scratch_dir("midsong"));
    if (s.img.width == 0) return;
    // Notes above the hit line, in the lanes' colours.
    EXPECT_GT(s.matching(Rect{{470, 0}, {150, 560}}, lf::palette::cyan, 60), 150) << "left notes";
    EXPECT_GT(s.matching(Rect{{660, 0}, {150, 560}}, lf::palette::magenta, 60), 150)
        << "right notes";
    EXPECT_GT(s.matching(Rect{{430, 250}, {420, 70}}, lf::palette::gold, 60), 80) << "combo label";
    EXPECT_GT(s.brighter(Rect{{880, 34}, {360, 44}}, 200), 80) << "score label";
    EXPECT_GT(s.matching(Rect{{0, 0}, {1280, 4}}, lf::palette::gold, 60), 200) << "progress bar";
}

TEST(PlayScreen, TheBotPlaysAWholeSongReportsItAndLeavesTheRecordsOnDiskAlone) {
    const Catalogue cat = catalogue();
    // The shortest song keeps the run short.
    const SongEntry* song = nullptr;
    double length = 1e9;
    for (const SongEntry& s : cat.songs) {
        auto stream = lf::VorbisStream::load(kContent / s.music);
        ASSERT_NE(stream, nullptr) << s.music;
        if (stream->length_seconds() < length) length = stream->length_seconds(), song = &s;
    }
    // To the song's end and past the bot's confirmation, which is where a save would happen;
    // the smallest window, as nothing here is looked at.
    const double seconds = CountdownOverlay::kLength + length + Autoplay::kConfirmDelay + 0.3;
    const auto dir = scratch_dir("whole_song");
    const std::string before = R"({"high_hited":{},"max_score":{"x":"5"}})";
    std::ofstream(dir / "data.sav") << before;
    const Result r =
        run_game("--mute --autoplay --verbose --step-dt 0.0166667 --window 320x180 --frames " +
                     std::to_string(int(std::ceil(seconds / kStep))) + " --screen " +
                     quoted(song->play_screen) + " --data-dir " + quoted(dir.string()),
                 true, {}, 600);  // a whole song outlasts the usual limit under the sanitizers
    ASSERT_EQ(r.status, 0) << r.output;
    const std::int64_t notes = std::int64_t(song->a_value.size() + song->b_value.size());
    const std::string line = "run finished: \"" + song->music_name + "\" score " +
                             std::to_string(unbroken_run_score(notes)) + ", best combo " +
                             std::to_string(notes) + ", " + std::to_string(notes) + " notes";
    EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    std::ifstream in(dir / "data.sav");
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, before);  // a demo never becomes a best
}

TEST(PlayScreen, KeysPauseAndContinue) {
    const Catalogue cat = catalogue();
    const SongEntry& song = cat.songs.front();
    const auto dir = scratch_dir("pause_keys");
    const auto paused_png = dir / "paused.png", still_png = dir / "still.png",
               resumed_png = dir / "resumed.png";
    // At 60 frames a second: the reveal and countdown, lane keys, Escape, a shot of the panel,
    // another 1.5 s later, Enter to continue, and a shot once the new countdown has run.
    const std::string script =
        "192 key a\n207 key d\n222 key a\n237 key d\n"
        "252 key Escape\n"
        "288 screenshot " +
        paused_png.string() +
        "\n"
        "378 screenshot " +
        still_png.string() +
        "\n"
        "379 key Return\n"
        "649 screenshot " +
        resumed_png.string() +
        "\n"
        "680 close\n";
    const Result r =
        run_game("--mute --verbose --step-dt 0.0166667 --frames 700 --window 640x360 --screen " +
                     quoted(song.play_screen) + " --data-dir " + quoted((dir / "data").string()) +
                     " " + input_script(dir, script),
                 true);
    EXPECT_EQ(r.status, 0) << r.output;
    Shot paused, still, resumed;
    paused.scale = still.scale = resumed.scale = 0.5;  // a small window keeps the run short
    ASSERT_TRUE(load_png(paused_png, paused.img)) << r.output;
    ASSERT_TRUE(load_png(still_png, still.img)) << r.output;
    ASSERT_TRUE(load_png(resumed_png, resumed.img)) << r.output;

    // The pause panel's title "暂停" over the middle of the screen.
    const Rect title{{560, 245}, {160, 60}};
    EXPECT_GT(paused.brighter(title, 200), 50) << "panel title";
    // Paused: the progress bar did not move between the first two shots.
    const Rect bar{{0, 0}, {1280, 4}};
    const int bar_paused = paused.matching(bar, lf::palette::gold, 60);
    EXPECT_EQ(still.matching(bar, lf::palette::gold, 60), bar_paused);
    // Resumed after the countdown: no panel, and the song went on from where it stood.
    // Beside the lanes the panel's fill gives way to the darker shade around the lanes again.
    const Rect beside{{414, 216}, {52, 290}};
    const Stats p = paused.mean(beside), q = resumed.mean(beside);
    EXPECT_GT(p.r + p.g + p.b, 1.5 * (q.r + q.g + q.b))
        << p.r << " " << p.g << " " << p.b << " vs " << q.r << " " << q.g << " " << q.b;
    const int bar_resumed = resumed.matching(bar, lf::palette::gold, 60);
    EXPECT_GT(bar_resumed, bar_paused);
    EXPECT_LT(bar_resumed, bar_paused + 4 * 640 * 2 / 60);  // well under four seconds more
}

// With --verbose every judged press and missed note is one line; presses placed a quarter of a
// frame later in the script are judged exactly that much later.
TEST(PlayScreen, TheJudgementLogTellsEachPressAtItsOwnMoment) {
    const Catalogue cat = catalogue();
    const SongEntry& song = cat.songs.front();
    const auto dir = scratch_dir("judgement_log");
    // A press every 12 frames (200 ms) reaches every note whose reach (100 ms each way) it passes.
    auto run = [&](const char* fraction) {
        std::string script;
        for (int f = 180; f <= 900; f += 12) script += std::to_string(f) + fraction + " key a\n";
        const Result r =
            run_game("--mute --verbose --step-dt 0.0166667 --frames 920 --screen " +
                         quoted(song.play_screen) + " --data-dir " +
                         quoted((dir / "data").string()) + " " + input_script(dir, script),
                     false);
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    };
    static const std::regex line(
        R"(lanefall: (hit: lane=a note=([0-9]+\.[0-9]{3}) offset_ms=([-+][0-9]+\.[0-9])|miss: lane=[ad] note=[0-9]+\.[0-9]{3})\n)");
    auto hits = [&](const std::string& log) {
        std::map<std::string, double> out;
        for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
            if ((*it)[2].matched) out[(*it)[2]] = std::stod((*it)[3]);
        return out;
    };
    const std::string plain = run("");
    const auto on_frames = hits(plain);
    const auto later = hits(run(".25"));
    ASSERT_GE(on_frames.size(), 3u) << plain;
    EXPECT_NE(plain.find("\nlanefall: miss: lane=d note="), std::string::npos) << plain;
    int compared = 0;
    for (const auto& [note, offset] : on_frames) {
        if (offset > 90.0) continue;  // a quarter frame later may leave the zone
        ASSERT_TRUE(later.count(note)) << note;
        EXPECT_NEAR(later.at(note), offset + 1000.0 * 0.25 * kStep, 0.1) << note;
        ++compared;
    }
    EXPECT_GE(compared, 3);
}

// Leaving the window while the opening countdown runs pauses the run on its panel, however long
// the player stays away; Escape there counts down again and the song starts.
TEST(PlayScreen, LeavingTheWindowDuringTheCountdownPausesAndEscapeContinues) {
    const Catalogue cat = catalogue();
    const SongEntry& song = cat.songs.front();
    const auto dir = scratch_dir("focus_countdown");
    const auto away = dir / "away.png", back = dir / "back.png", later = dir / "later.png";
    const std::string script =
        "60 focus-lost\n"
        "400 screenshot " +
        away.string() +
        "\n"
        "401 key Escape\n"
        "430 screenshot " +
        back.string() +
        "\n"
        "640 screenshot " +
        later.string() + "\n";
    const Result r =
        run_game("--mute --step-dt 0.0166667 --frames 645 --window 1280x720 --screen " +
                     quoted(song.play_screen) + " --data-dir " + quoted((dir / "data").string()) +
                     " " + input_script(dir, script),
                 true);
    EXPECT_EQ(r.status, 0) << r.output;
    Shot a, b, c;
    a.scale = b.scale = c.scale = 1.0;
    ASSERT_TRUE(load_png(away, a.img)) << r.output;
    ASSERT_TRUE(load_png(back, b.img)) << r.output;
    ASSERT_TRUE(load_png(later, c.img)) << r.output;
    // The continue button's caption, clear of where the countdown's numbers are drawn.
    const Rect caption{{450, 370}, {120, 40}};
    const Rect bar{{0, 0}, {1280, 4}};
    EXPECT_GT(a.brighter(caption, 200), 40) << "paused on the panel";
    EXPECT_EQ(a.matching(bar, lf::palette::gold, 60), 0) << "the song never started";
    EXPECT_LT(b.brighter(caption, 200), 5) << "the panel went with Escape";
    EXPECT_GT(c.matching(bar, lf::palette::gold, 60), 0) << "the song runs after the countdown";
}

}  // namespace
}  // namespace lanefall::e2e
