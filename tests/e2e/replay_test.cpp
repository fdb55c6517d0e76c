// Replays through the real program: a run kept in the data folder and played back with --replay
// scores the same run, at the song's own rate and stretched; files it cannot play are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/vorbis_encode.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/replay/replay.hpp"
#include "game/replay/replay_store.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

// Starts the real game as a separate process and judges it by exit status, printed lines and the
// files it leaves. A run recorded on a shortened copy of the content is played back from its kept
// file, damaged or mismatched replays and bad rates are refused, and the stage screen is driven by
// an input script. The tests work in scratch folders, so the content folder itself is only read.
const std::filesystem::path kContent = LANEFALL_TEST_CONTENT_DIR;

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// Empty when there is no such line. A last line without a newline still works, because substr cuts
// the oversized count to what is left.
std::string finished_line(const std::string& output) {
    const auto at = output.find("run finished:");
    if (at == std::string::npos) return {};
    return output.substr(at, output.find('\n', at) - at);
}

namespace fs = std::filesystem;

struct ShortSong {
    fs::path content;
    SongEntry song;
    double seconds = 0;
};

// The content with the first song's recording cut to its first `seconds`, so whole runs of it,
// stretched too, stay short; every other file is a link to the rendered one.
ShortSong short_song(const fs::path& dir, double seconds) {
    ShortSong s;
    s.content = dir / "content";
    s.seconds = seconds;
    s.song = load_catalogue(kContent / content::catalogue).songs.front();
    for (const auto& e : fs::recursive_directory_iterator(kContent)) {
        const auto to = s.content / fs::relative(e.path(), kContent);
        // A folder is visited before what lies in it, so it exists in the copy when links are made
        // there. The recording gets no link, since writing the cut one through it would overwrite
        // the rendered file.
        if (e.is_directory())
            fs::create_directories(to);
        else if (e.path() != kContent / s.song.music)
            fs::create_symlink(e.path(), to);
    }
    auto whole = lf::Sound::load_vorbis(kContent / s.song.music);
    if (!whole) return s;
    // Samples lie in stereo pairs. The pair count is rounded down before it is doubled, so the cut
    // never splits a pair. The recording must last at least `seconds`, or the range runs past its
    // end.
    std::vector<float> cut(
        whole->samples().begin(),
        whole->samples().begin() + std::ptrdiff_t(seconds * lf::kSampleRate) * 2);
    const auto ogg = lf::encode_vorbis(cut, 2, lf::kSampleRate, 0.4f);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a game starts.
    std::ofstream(s.content / s.song.music, std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    return s;
}

TEST(Replay, ARunPlayedBackFromItsFileFinishesWithTheSameLineAtEveryRate) {
    const ShortSong s = short_song(scratch_dir("replay_rates"), 14.0);
    for (double rate : {1.0, 0.75, 1.25}) {
        SCOPED_TRACE(rate);
        const auto dir = scratch_dir("replay_rate_" + std::to_string(int(rate * 100)));
        // A player who presses at random: some hits, some misses, early and late.
        std::mt19937 rng(11);
        std::string script;
        // The song lasts seconds / rate: 14 seconds take about 18.7 at 0.75 and 11.2 at 1.25. The
        // countdown and a second's slack are added so that the run finishes before the frames give
        // out.
        const int frames = int((CountdownOverlay::kLength + s.seconds / rate + 1.0) * 60);
        for (int f = 200; f < frames - 60; f += 3 + int(rng() % 7))
            script += std::to_string(f) + (rng() % 2 ? " key a\n" : " key d\n");
        const std::string common =
            "--mute --verbose --step-dt 0.0166667 --window 320x180 --frames " +
            std::to_string(frames) + " --assets " + quoted(s.content.string());
        const Result played = run_game(
            common + " --screen " + quoted(s.song.play_screen) + " --rate " + std::to_string(rate) +
                " --data-dir " + quoted((dir / "data").string()) + " " + input_script(dir, script),
            true, {}, 600);
        ASSERT_EQ(played.status, 0) << played.output;
        const std::string line = finished_line(played.output);
        // Without this, two runs that never finished would compare equal as empty strings.
        ASSERT_FALSE(line.empty()) << played.output;
        EXPECT_EQ(line.find(" score 0,"), std::string::npos) << line;  // the run hit notes
        const auto kept = ReplayStore(dir / "data").of_song(s.song.music_name);
        ASSERT_EQ(kept.size(), 1u);
        // Only the song's own rate makes a best.
        EXPECT_EQ(kept[0].filename().string().rfind(rate == 1.0 ? "best-" : "run-", 0), 0u);

        // No screen, rate or script is passed, so they must come from the file. The separate data
        // folder lets the last check see anything this run keeps.
        const Result replayed =
            run_game(common + " --data-dir " + quoted((dir / "other").string()) + " --replay " +
                         quoted(kept[0].string()),
                     true, {}, 600);
        ASSERT_EQ(replayed.status, 0) << replayed.output;
        EXPECT_EQ(finished_line(replayed.output), line);
        EXPECT_FALSE(std::filesystem::exists(dir / "other" / "replays"));  // nothing kept
    }
}

TEST(Replay, AFileThatCannotBePlayedIsNamedAndRefused) {
    const auto dir = scratch_dir("replay_bad");
    const SongEntry song = load_catalogue(kContent / content::catalogue).songs.front();
    Replay r;
    r.song = song.music_name;
    r.chart_hash = chart_hash(song);
    r.presses = {{false, 30000}, {true, 31000}};
    const std::string good = replay_to_json(r);
    auto file = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return "--replay " + quoted((dir / name).string());
    };
    // Standard and strict runs play back; a mode the game does not have is refused.
    Replay changed = r, unknown = r, other_mode = r;
    other_mode.mode = "lenient";
    const std::string with_mode = replay_to_json(other_mode);
    changed.chart_hash = "0123456789abcdef";
    unknown.song = "No such song";
    std::string newer = good;
    // The pattern and its substitute are both 19 characters, so only the version digit changes. If
    // replay_to_json wrote that field differently, find would give npos and replace would throw.
    newer.replace(newer.find("\"lanefall_replay\":1"), 19, "\"lanefall_replay\":9");
    // `says` is the part of the message that must appear. Of the bad rates, 2 is out of range,
    // while 0.77 is in range but falls between the steps 0.75 and 0.80.
    struct Case {
        std::string args, says;
    } cases[] = {
        {file("junk.json", "not a replay at all"), "junk.json: it is not a replay"},
        {file("cut.json", good.substr(0, good.size() / 2)), "cut.json: it is cut short"},
        {file("newer.json", newer), "newer.json: it comes from a newer version of the game"},
        {file("changed.json", replay_to_json(changed)), "has changed since this replay was made"},
        {file("unknown.json", replay_to_json(unknown)), "is not in this game's catalogue"},
        {"--replay " + quoted((dir / "missing.json").string()), "missing.json: no such file"},
        {"--rate 2", "--rate: expected a rate from 0.5 to 1.5 in steps of 0.05"},
        {"--rate 0.77", "--rate: expected a rate from 0.5 to 1.5 in steps of 0.05"},
        {"--rate 0.75 " + file("good.json", good), "a replay plays at the rate it was played at"},
        {file("lenient.json", with_mode),
         "its judgement mode \"lenient\" is not one this game has"},
    };
    for (const Case& c : cases) {
        const Result res =
            run_game(c.args + " --data-dir " + quoted((dir / "data").string()), false);
        EXPECT_EQ(res.status, 2) << c.args << "\n" << res.output;
        EXPECT_NE(res.output.find(c.says), std::string::npos) << c.args << "\n" << res.output;
        // A single newline means the refusal is one line, with nothing printed around it.
        EXPECT_EQ(std::count(res.output.begin(), res.output.end(), '\n'), 1) << res.output;
    }
}

TEST(Replay, TheStageClampsTheRateAndPlaysTheSongsKeptRunPassingOverOneItCannot) {
    const auto dir = scratch_dir("replay_stage");
    const Catalogue cat = load_catalogue(kContent / content::catalogue);
    const SongEntry& song = *cat.songs_of(cat.albums[0].stage).front();
    ReplayStore store(dir / "data");
    Replay good;
    good.song = song.music_name;
    good.chart_hash = chart_hash(song);
    Replay stale = good;
    stale.chart_hash = "ffffffffffffffff";
    ASSERT_TRUE(store.save(stale, true));  // the best, from a chart since changed
    ASSERT_TRUE(store.save(good, false));
    // Up past the top, the wheel over the run panel (beside the info panel) down three steps,
    // then R.
    std::string script;
    // Fourteen steps of 0.05 make 0.70, so from 1.00 they would reach 1.70 if nothing held them.
    for (int f = 60; f < 74; ++f) script += std::to_string(f) + " key Up\n";
    script += "80 move 1120 600\n81 wheel -1\n82 wheel -1\n83 wheel -1\n90 key r\n150 close\n";
    const Result r = run_game("--mute --verbose --step-dt 0.0166667 --window 1280x720 --screen " +
                                  quoted(cat.albums[0].stage) + " --data-dir " +
                                  quoted((dir / "data").string()) + " " + input_script(dir, script),
                              true);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("next run's rate: 1.50"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("next run's rate: 1.55"), std::string::npos) << r.output;
    // Three steps down from the held 1.50 give 1.35; a rate that had run on to 1.70 would give
    // 1.55.
    EXPECT_NE(r.output.find("next run's rate: 1.35"), std::string::npos) << r.output;
    // This shows the outdated best was tried and passed over; the next check shows that a run then
    // opened the song's play screen.
    EXPECT_NE(r.output.find("has changed since this replay was made; skipped"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("screen: " + song.play_screen), std::string::npos) << r.output;
}

}  // namespace
}  // namespace lanefall::e2e
