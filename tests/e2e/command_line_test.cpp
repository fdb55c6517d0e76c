// The command line: bad flags and unknown screens are one clear line and a failing status.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

TEST(CommandLine, BadInputIsOneClearLineAndAFailingStatus) {
    const auto dir = scratch_dir("cli");
    const std::string data = "--data-dir " + dir.string();
    const std::string bad_script = input_script(dir, "0 key a\n\n7 jump\n");
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--bogus", "--bogus"},
        {"--frames 0", "--frames"},
        {"--frames many", "--frames"},
        {"--step-dt -1", "--step-dt"},
        {"--step-dt 5", "--step-dt"},
        {"--window 12x", "--window"},
        {"--window 100x100", "--window"},
        {"--screen nowhere " + data, "no screen with id \"nowhere\""},
        {"--assets /nonexistent/lanefall " + data, "/nonexistent/lanefall"},
        {"--screenshot /nonexistent/dir/shot.png", "/nonexistent/dir"},
        {"--data-dir /proc/lanefall", "/proc/lanefall"},
        {bad_script + " " + data, "input.txt:3: unknown action \"jump\""},
        {"--input-script /nonexistent/run.txt " + data, "/nonexistent/run.txt"},
    };
    for (const Case& c : cases) {
        const Result r = run_game(c.args, false);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.args << "\n"
                                                                         << r.output;
        EXPECT_EQ(r.output.rfind("lanefall: ", 0), 0u) << r.output;
    }
}

TEST(CommandLine, MissingContentNamesTheFile) {
    // A content folder with its catalogue but without one song's recording.
    const auto assets = scratch_dir("missing_content");
    const std::filesystem::path content = LANEFALL_TEST_CONTENT_DIR;
    for (const auto& e : std::filesystem::recursive_directory_iterator(content)) {
        const auto to = assets / std::filesystem::relative(e.path(), content);
        if (e.is_directory())
            std::filesystem::create_directories(to);
        else
            std::filesystem::create_symlink(e.path(), to);
    }
    std::filesystem::remove(assets / "music" / "05_starlight_runner.ogg");
    const Result r = run_game("--mute --frames 1 --assets '" + assets.string() + "' --data-dir '" +
                                  (assets / "data").string() + "'",
                              false);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("05_starlight_runner.ogg"), std::string::npos) << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;

    // A catalogue that does not parse is named too.
    std::filesystem::remove(assets / "catalogue.json");
    { std::ofstream(assets / "catalogue.json") << "{ not json"; }
    const Result bad = run_game("--mute --frames 1 --assets '" + assets.string() + "'", false);
    EXPECT_EQ(bad.status, 1) << bad.output;
    EXPECT_NE(bad.output.find("catalogue.json"), std::string::npos) << bad.output;
}

TEST(CommandLine, HelpListsEveryFlagAndVersionNamesTheGame) {
    const Result help = run_game("--help", false);
    EXPECT_EQ(help.status, 0);
    for (const char* flag : {"--data-dir", "--screen", "--step-dt", "--frames", "--screenshot",
                             "--window", "--fullscreen", "--mute", "--assets", "--verbose",
                             "--autoplay", "--audio-offset", "--help", "--version"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    const Result version = run_game("--version", false);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("lanefall ", 0), 0u) << version.output;
}

}  // namespace
}  // namespace lanefall::e2e
