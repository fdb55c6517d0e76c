// The real program and its data folder: who may write there while two games run, and what a
// closed terminal does to the results on screen. Games run side by side and are signalled when
// they print what the test waits for; nothing sleeps.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_stream.hpp"
#include "game/catalogue/catalogue.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kContent = LANEFALL_TEST_CONTENT_DIR;

std::string sh_quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The song that ends soonest: the runs that reach its results are the shortest.
const SongEntry& shortest_song() {
    static const Catalogue cat = load_catalogue(kContent / content::catalogue);
    static const SongEntry* song = [] {
        const SongEntry* best = nullptr;
        double length = 1e9;
        for (const SongEntry& s : cat.songs) {
            auto stream = lf::VorbisStream::load(kContent / s.music);
            if (stream && stream->length_seconds() < length)
                length = stream->length_seconds(), best = &s;
        }
        return best;
    }();
    return *song;
}

// A game that stays on the options screen until it is told to end.
std::string options_game(const fs::path& data) {
    return "--verbose --mute --step-dt 0.05 --screen scene/options --data-dir " + sh_quoted(data);
}

// A whole song played without a key pressed, then the results wait until the game is told to
// end.
std::string song_game(const fs::path& data) {
    return "--verbose --mute --step-dt 0.25 --screen " + sh_quoted(shortest_song().play_screen) +
           " --data-dir " + sh_quoted(data);
}

std::string titles_in(const fs::path& save) {
    std::string out;
    const auto doc = nlohmann::json::parse(bytes_of(save), nullptr, false);
    if (doc.is_discarded() || !doc.contains("max_score")) return "(no records)";
    for (const auto& [title, value] : doc["max_score"].items())
        out += title + "=" + value.get<std::string>() + ";";
    return out;
}

// A lock file that cannot be opened for writing still locks (opened for reading); where none can
// be opened at all, the game says so and writes nothing. Each case: a first game holds the folder
// (when it can), a second moves the master volume, which saves config.ini at once.
TEST(SharedFolder, ALockThatCannotBeOpenedForWritingStillKeepsASecondGameOut) {
    struct Case {
        const char* name;
        void (*spoil)(const fs::path& lock);
        const char* says;
    };
    const Case cases[] = {
        {"lock_is_a_folder", [](const fs::path& l) { fs::create_directory(l); },
         "another Lanefall is using"},
        {"lock_is_read_only",
         [](const fs::path& l) {
             std::ofstream(l) << "";
             fs::permissions(l, fs::perms::owner_read | fs::perms::group_read);
         },
         "another Lanefall is using"},
        {"lock_is_a_dangling_link",
         [](const fs::path& l) {
             // Into a folder that exists: the game must not make the file it points at.
             fs::create_symlink(l.parent_path().parent_path() / "made-through-the-link", l);
         },
         "cannot lock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = scratch_dir(std::string("lock_") + c.name);
        const auto data = dir / "data";
        fs::create_directories(data);
        c.spoil(data / "lanefall.lock");
        Running first(options_game(data));
        ASSERT_TRUE(first.wait_for("screen: scene/options")) << first.output();

        // The second moves a volume and presses F12: neither writes into the folder.
        Running second(options_game(data) + " --frames 12 " +
                       input_script(dir, "6 key Right\n8 key F12\n"));
        const Result r = second.finish();
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("no screenshot: "), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(data / "config.ini")) << r.output;
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename(), "lanefall.lock") << e.path();
        EXPECT_FALSE(fs::exists(dir / "made-through-the-link"));
        first.signal(SIGTERM);
        EXPECT_EQ(first.finish().status, 0);
    }
}

// A closed terminal sends SIGHUP: while the results show, the run's records are stored as when
// the window is closed.
TEST(SharedFolder, AHangUpWhileTheResultsShowKeepsTheRun) {
    const auto dir = scratch_dir("hangup");
    Running game(song_game(dir));
    ASSERT_TRUE(game.wait_for("run finished")) << game.output();
    game.signal(SIGHUP);
    const Result r = game.finish();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(titles_in(dir / "data.sav").find(shortest_song().music_name + "="), std::string::npos)
        << r.output;
}

// A second game saves nothing while the first runs, but takes the folder over at its next save
// once the first has quit, keeping what the first saved meanwhile.
TEST(SharedFolder, ASecondGameTakesTheFolderOverOnceTheFirstQuits) {
    const auto dir = scratch_dir("takeover");
    Running first(options_game(dir));
    ASSERT_TRUE(first.wait_for("screen: scene/options")) << first.output();
    Running second(song_game(dir));
    ASSERT_TRUE(second.wait_for("another Lanefall is using")) << second.output();
    // What the first game saves while the second plays.
    std::ofstream(dir / "data.sav")
        << R"({"high_hited": {"Another song": "12"}, "max_score": {"Another song": "4321"}})";
    ASSERT_TRUE(second.wait_for("run finished")) << second.output();
    first.signal(SIGTERM);
    ASSERT_EQ(first.finish().status, 0);

    second.signal(SIGTERM);  // on the results: stored as 确定 would
    const Result r = second.finish();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("is free again"), std::string::npos) << r.output;
    const std::string titles = titles_in(dir / "data.sav");
    EXPECT_NE(titles.find("Another song=4321;"), std::string::npos) << titles;
    EXPECT_NE(titles.find(shortest_song().music_name + "="), std::string::npos) << titles;
}

}  // namespace
}  // namespace lanefall::e2e
