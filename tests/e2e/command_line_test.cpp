// The command line: bad flags and unknown screens are one clear line and a failing status.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>

#include "game/app/routes.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

// One clear line naming the fault, and the usage status.
void check(const std::string& args, const std::string& says, const Result& r) {
    // Status 2 is for a command line the game refuses; content that fails to load ends with 1, as
    // MissingContentNamesTheFile expects. The arguments are printed with a failure because the
    // same checks serve every row of the tables below.
    EXPECT_EQ(r.status, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find(says), std::string::npos) << args << "\n" << r.output;
    // Counting newlines catches both a second message and a line left without its end.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << "\n" << r.output;
    // With a start position of 0, rfind can match only at index 0, so this is a "starts with"
    // test.
    EXPECT_EQ(r.output.rfind("lanefall: ", 0), 0u) << r.output;
}

TEST(CommandLine, BadInputIsOneClearLineAndAFailingStatus) {
    const auto dir = scratch_dir("cli");
    const std::string data = "--data-dir " + dir.string();
    const std::string bad_script = input_script(dir, "0 key a\n\n7 jump\n");
    // The arguments are shell text, so '' passes an empty screen id and ' ui_bujian/start' keeps
    // its leading space. The expected text is matched as a substring, so a row may stop before the
    // part that quotes the given value.
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--bogus", "--bogus"},
        // Ranges as a player reads them, with what was given.
        {"--frames 0",
         "--frames: expected a whole number of frames from 1 to 1000000000, got \"0\""},
        {"--frames many", "--frames: expected a whole number of frames from 1 to 1000000000"},
        {"--frames 99999999999999999999999", "got \"99999999999999999999999\""},
        {"--frames 2.5", "--frames: expected a whole number"},
        {"--step-dt -1", "--step-dt: expected seconds above 0 and at most 1"},
        {"--step-dt 5", "--step-dt: expected seconds above 0 and at most 1"},
        {"--step-dt nan", "--step-dt: expected seconds"},
        {"--audio-offset 900",
         "--audio-offset: expected milliseconds from -500 to 500, got \"900\""},
        {"--audio-offset -500.5", "--audio-offset: expected milliseconds from -500 to 500"},
        {"--audio-offset inf", "--audio-offset: expected milliseconds"},
        {"--fps 29",
         "--fps: expected a whole number of frames a second from 30 to 1000, got \"29\""},
        {"--fps 1001", "--fps: expected a whole number of frames a second from 30 to 1000"},
        {"--fps 60.5", "--fps: expected a whole number of frames a second from 30 to 1000"},
        {"--screen '' " + data, "--screen: the screen id is empty; --list-screens prints every id"},
        {"--window 12x", "--window"},
        {"--window 100x100", "--window"},
        {"--screen nowhere " + data,
         "no screen with id \"nowhere\"; --list-screens prints every id"},
        {"--screen ' ui_bujian/start' " + data, "no screen with id \" ui_bujian/start\""},
        {"--assets /nonexistent/lanefall " + data, "/nonexistent/lanefall"},
        {"--screenshot /nonexistent/dir/shot.png", "/nonexistent/dir"},
        {"--data-dir /proc/lanefall", "/proc/lanefall"},
        {bad_script + " " + data, "input.txt:3: unknown action \"jump\""},
        {"--input-script /nonexistent/run.txt " + data, "/nonexistent/run.txt"},
    };
    // The checks are EXPECTs, so one failing row does not hide the rows after it.
    for (const Case& c : cases) {
        const Result r = run_game(c.args, false);
        check(c.args, c.says, r);
    }
}

// What is no input script is refused at once, naming what it is, never waited on or read
// without end; and a data folder that is a link to nothing says so.
TEST(CommandLine, AnInputScriptThatIsNoFileIsRefusedAtOnce) {
    const auto dir = scratch_dir("cli_files");
    const std::string data = "--data-dir " + (dir / "data").string();
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // here does. A game that opened it that way before looking at its type would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink("/nonexistent/lanefall-data", dir / "dangling");
    {
        // The inner scope closes the stream, so the whole file is on disk before a game reads it.
        std::ofstream big(dir / "big.txt");
        // 1023 characters and a newline make 1024 bytes; 5 * 1024 such lines come to 5,242,880
        // bytes, or 5 MiB. The row checks "larger than" without the limit itself.
        const std::string line(1023, '#');
        for (int i = 0; i < 5 * 1024; ++i) big << line << "\n";
    }
    struct Case {
        std::string args;
        std::string says;
    } cases[] = {
        {"--input-script " + (dir / "fifo").string(),
         "fifo: cannot read the input script: not a regular file"},
        {"--input-script /dev/zero", "/dev/zero: cannot read the input script: not a regular file"},
        {"--input-script " + (dir / "folder").string(),
         "folder: cannot read the input script: it is a folder"},
        {"--input-script " + (dir / "big.txt").string(),
         "big.txt: cannot read the input script: larger than"},
        {"--data-dir " + (dir / "dangling").string(),
         "it is a link to /nonexistent/lanefall-data, which does not exist"},
    };
    for (Case& c : cases) {
        // Script rows get a usable data folder, so the script is their only fault. The
        // dangling-link row brings its own --data-dir and must not be given a second one.
        if (c.args.find("--data-dir") == std::string::npos) c.args += " " + data;
        // A game stuck on the pipe or on /dev/zero is killed after 30 seconds and fails the status
        // check instead of stalling the suite. Two frames bound a run that wrongly accepts its
        // input, and the dummy drivers need no display or sound device.
        const Result r =
            run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 30 '" +
                        std::string(LANEFALL_BIN) + "' --mute --frames 2 " + c.args);
        check(c.args, c.says, r);
    }
}

TEST(CommandLine, ListScreensPrintsEveryIdExactlyAsTheGameUsesIt) {
    // Standard error is dropped so that a log line cannot be taken for a screen id.
    const Result r = run_command(std::string("'") + LANEFALL_BIN + "' --list-screens 2>/dev/null");
    EXPECT_EQ(r.status, 0);
    std::set<std::string> listed;
    // For "a\nb\n" the first newline is at 1, giving "a", and the next search starts at 2, giving
    // "b". Text after the last newline is not taken as an id.
    for (std::size_t at = 0, nl; (nl = r.output.find('\n', at)) != std::string::npos; at = nl + 1)
        listed.insert(r.output.substr(at, nl - at));
    const Catalogue cat =
        load_catalogue(std::filesystem::path(LANEFALL_TEST_CONTENT_DIR) / content::catalogue);
    // The route table's own screens, then the catalogue's: the same list the game checks against.
    std::set<std::string> want(fixed_screen_ids().begin(), fixed_screen_ids().end());
    for (const AlbumEntry& a : cat.albums) want.insert(a.stage);
    for (const SongEntry& s : cat.songs) want.insert(s.play_screen);
    // Equality fails on a missing id as well as on an extra one; the order of printing plays no
    // part.
    EXPECT_EQ(listed, want);
    // Nothing trimmed: an id that starts with a space is listed with it, and opens as listed.
    const auto spaced = std::find_if(listed.begin(), listed.end(), [](const std::string& id) {
        return id.find("/ ") != id.npos;
    });
    // The iterator is dereferenced below, so the test must stop here if the content has no id with
    // a space after its slash.
    ASSERT_NE(spaced, listed.end()) << r.output;
    // The single quotes carry the space through the shell. One frame is enough, since an unknown
    // id is refused with a failing status.
    const Result opened = run_game("--mute --frames 1 --screen '" + *spaced + "' --data-dir '" +
                                       scratch_dir("list_screens").string() + "'",
                                   false);
    EXPECT_EQ(opened.status, 0) << opened.output;
}

TEST(CommandLine, MissingContentNamesTheFile) {
    // A content folder with its catalogue but without one song's recording.
    const auto assets = scratch_dir("missing_content");
    // This path has to be absolute: a relative link target would be resolved from the link's own
    // folder.
    const std::filesystem::path content = LANEFALL_TEST_CONTENT_DIR;
    // A folder is visited before what it holds, so each link's parent already exists.
    for (const auto& e : std::filesystem::recursive_directory_iterator(content)) {
        const auto to = assets / std::filesystem::relative(e.path(), content);
        if (e.is_directory())
            std::filesystem::create_directories(to);
        else
            std::filesystem::create_symlink(e.path(), to);
    }
    // This removes the link and leaves the shared recording alone. The catalogue's link must
    // likewise be removed before the broken one is written, or the write would go through it into
    // the real content.
    std::filesystem::remove(assets / "music" / "05_starlight_runner.ogg");
    const Result r = run_game("--mute --frames 1 --assets '" + assets.string() + "' --data-dir '" +
                                  (assets / "data").string() + "'",
                              false);
    // The flags are valid here, so the failure is 1 and not the usage status 2.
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
    for (const char* flag :
         {"--data-dir", "--screen", "--step-dt", "--frames", "--screenshot", "--window",
          "--fullscreen", "--mute", "--assets", "--verbose", "--list-screens", "--input-script",
          "--autoplay", "--audio-offset", "--fps", "--help", "--version"})
        EXPECT_NE(help.output.find(flag), std::string::npos) << flag;
    const Result version = run_game("--version", false);
    EXPECT_EQ(version.status, 0);
    // The program's name must open the output, with a space before whatever follows.
    EXPECT_EQ(version.output.rfind("lanefall ", 0), 0u) << version.output;
}

// Every long option `--help` names, and no other, is in the man page as `man` shows it: the page's
// list is made from the same table.
TEST(CommandLine, TheManPageAndHelpListTheSameOptions) {
    // The pattern ends on a letter, so "--step-dt," yields "--step-dt" and a bare "--" yields
    // nothing. The set folds repeated mentions into one.
    const auto options_in = [](const std::string& text) {
        std::set<std::string> out;
        static const std::regex flag(R"(--[a-z][a-z-]*[a-z])");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), flag);
             it != std::sregex_iterator(); ++it)
            out.insert(it->str());
        return out;
    };
    const Result help = run_game("--help", false);
    ASSERT_EQ(help.status, 0);
    std::string page;
    {
        // The C locale keeps option hyphens as plain ASCII, which the pattern needs, and the wide
        // page makes it unlikely that a flag is split at a line end. With cat as the pager, man
        // does not wait for a key.
        const std::string cmd = std::string("LC_ALL=C MANWIDTH=200 man -l -P cat '") +
                                LANEFALL_MAN_PAGE + "' 2>/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) page.append(buf, n);
        // The pipe is read to its end first; pclose then waits for the command and returns its
        // status, so a page that failed to render stops the test here.
        ASSERT_EQ(pclose(p), 0) << cmd;
    }
    const std::set<std::string> from_help = options_in(help.output);
    // The man page names a flag or two in running text too; its OPTIONS section is the list.
    const auto options_at = page.find("OPTIONS"), files_at = page.find("FILES");
    // Both headings must be found before the cut: substr throws when its start is npos.
    ASSERT_NE(options_at, std::string::npos) << page;
    ASSERT_NE(files_at, std::string::npos) << page;
    // With OPTIONS at 400 and FILES at 2400, this takes 2000 characters from 400. FILES must come
    // after OPTIONS, or the unsigned difference wraps and the cut runs to the end of the page.
    const std::set<std::string> from_man =
        options_in(page.substr(options_at, files_at - options_at));
    EXPECT_EQ(from_man, from_help) << page;
    // Two empty sets would be equal too, so a few known flags show that the pattern really found
    // options.
    for (const char* f : {"--renderer", "--print-first-frame", "--audio-offset"})
        EXPECT_TRUE(from_man.count(f)) << f;
    EXPECT_NE(page.find("[calibration]"), std::string::npos);
    EXPECT_NE(page.find("offset_ms"), std::string::npos);
}

}  // namespace
}  // namespace lanefall::e2e
