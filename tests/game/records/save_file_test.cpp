// data.sav: what loads, what leaves the records alone, what the writer writes, and safe replacing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "game/records/data_folder_lock.hpp"
#include "game/records/safe_file.hpp"
#include "game/records/world_scr.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

using testing::FakeBuses;
using testing::names_in;
using testing::read_text;
using testing::ScratchDir;
using testing::write_text;

// The copies save_game kept of rejected files, oldest name first.
std::vector<std::filesystem::path> kept_copies(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& name : names_in(dir))
        if (name.rfind("data.sav.bad-", 0) == 0) out.push_back(dir / name);
    // By time, then "-2", "-3"... after the first copy of the same second.
    auto key = [](const std::filesystem::path& p) {
        const std::string n = p.filename().string();
        const std::size_t stamp_end = n.find('Z') + 1;
        const int seq = stamp_end < n.size() ? std::stoi(n.substr(stamp_end + 1)) : 1;
        return std::make_pair(n.substr(0, stamp_end), seq);
    };
    std::sort(out.begin(), out.end(),
              [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return out;
}

class SaveFile : public ::testing::Test {
  protected:
    ScratchDir dir;
    FakeBuses buses;
    WorldScr world{dir.path(), buses};

    void seed_memory() {
        world.max_score = {{"In memory", "5"}};
        world.high_hited = {{"In memory", "3"}};
    }
};

TEST_F(SaveFile, MissingFileLeavesTheRecordsAsTheyWere) {
    seed_memory();
    world.load_game();
    EXPECT_EQ(world.max_score, (RecordMap{{"In memory", "5"}}));
    EXPECT_EQ(world.high_hited, (RecordMap{{"In memory", "3"}}));

    // The first save writes what memory holds, unplayed titles with "0" included.
    bootstrap_record(world.max_score, "Unplayed");
    bootstrap_record(world.high_hited, "Unplayed");
    world.save_game();
    WorldScr again(dir.path(), buses);
    again.load_game();
    EXPECT_EQ(again.max_score, (RecordMap{{"In memory", "5"}, {"Unplayed", "0"}}));
    EXPECT_EQ(again.high_hited, (RecordMap{{"In memory", "3"}, {"Unplayed", "0"}}));
}

// Every file the loader must reject: the records stay as they were, and the next save keeps the
// rejected bytes aside, each file under a name of its own, before writing a good file.
TEST_F(SaveFile, RejectedFilesLeaveTheRecordsAndAreKeptAsideOnSave) {
    const char* bad_files[] = {
        "",
        "   \n",
        "not json",
        "[]",
        R"([{"high_hited": {}, "max_score": {}}])",
        R"("high_hited")",
        "null",
        R"({"high_hited": {}, "max_score": {}} trailing)",
        R"({"high_hited": {}, "max_score": {}}{})",
        R"({"high_hited": {"A": "1"}})",
        R"({"max_score": {"A": "1"}})",
        R"({"high_hited": [], "max_score": {}})",
        R"({"high_hited": {}, "max_score": "0"})",
        R"({"high_hited": {"A": "1"}, "max_score": {"A": "10"})",  // cut short
        "{\"high_hited\": {\"\xff\": \"1\"}, \"max_score\": {}}",  // not UTF-8
        R"({"high_hited": {"\ud800": "1"}, "max_score": {}})",     // a lone surrogate
        R"({"high_hited": {}, "max_score": {}, "x": 1e400})",      // beyond a double
    };
    std::vector<std::string> kept;
    for (const char* bad : bad_files) {
        SCOPED_TRACE(std::string("file: ") + bad);
        write_text(world.SAVE_PATH, bad);
        seed_memory();
        world.load_game();
        EXPECT_EQ(world.max_score, (RecordMap{{"In memory", "5"}}));
        EXPECT_EQ(world.high_hited, (RecordMap{{"In memory", "3"}}));

        world.save_game();
        kept.push_back(bad);
        // Every earlier copy is still there, byte for byte; the newest holds this file.
        const auto copies = kept_copies(dir.path());
        ASSERT_EQ(copies.size(), kept.size());
        for (std::size_t i = 0; i < copies.size(); ++i) EXPECT_EQ(read_text(copies[i]), kept[i]);
        WorldScr reread(dir.path(), buses);
        reread.load_game();
        EXPECT_EQ(reread.max_score, world.max_score);

        // A second save replaces a good file and keeps nothing more.
        world.max_score["In memory"] = "6";
        world.save_game();
        EXPECT_EQ(kept_copies(dir.path()).size(), kept.size());
    }
}

TEST_F(SaveFile, ValidFilesReplaceBothMapsWhateverTheirLayout) {
    const char* good_files[] = {
        // written member order
        R"({"high_hited": {"Song": "7"}, "max_score": {"Song": "1200"}})",
        // other order, other members, no white space
        R"({"version":3,"max_score":{"Song":"1200"},"extra":[1,2],"high_hited":{"Song":"7"}})",
        // escapes instead of raw characters, a byte order mark, odd white space
        "\xef\xbb\xbf\n\t{ \"max_score\" : { \"\\u0053ong\" : \"1200\" } ,\r\n"
        " \"high_hited\" : { \"S\\u006fng\" : \"7\" } }\n\n",
    };
    for (const char* good : good_files) {
        SCOPED_TRACE(good);
        write_text(world.SAVE_PATH, good);
        seed_memory();
        world.load_game();
        // Replaced, not merged: the entry only memory held is gone.
        EXPECT_EQ(world.max_score, (RecordMap{{"Song", "1200"}}));
        EXPECT_EQ(world.high_hited, (RecordMap{{"Song", "7"}}));
    }
}

TEST_F(SaveFile, ExtraMembersAreGoneAfterTheNextSave) {
    write_text(world.SAVE_PATH,
               R"({"version": 3, "high_hited": {"A": "1"}, "max_score": {"A": "2"}, "x": {}})");
    world.load_game();
    world.save_game();
    const auto doc = nlohmann::json::parse(read_text(world.SAVE_PATH));
    EXPECT_EQ(doc, nlohmann::json::parse(R"({"high_hited": {"A": "1"}, "max_score": {"A": "2"}})"));
    EXPECT_TRUE(kept_copies(dir.path()).empty());
}

TEST_F(SaveFile, TitlesComeBackUnchanged) {
    const std::vector<std::string> titles = {
        "夜航星",      "春日影（Live）", "「光」·第二版", "Don't stop!", "a\"b\\c/d", "tab\there",
        "line\nbreak", "控制\x01字符",   "Case",          "case",        "🎵 ♪",       "",
    };
    std::int64_t n = 0;
    for (const auto& t : titles) {
        world.max_score[t] = count_to_text(1000 + n);
        world.high_hited[t] = count_to_text(n++);
    }
    world.save_game();
    WorldScr again(dir.path(), buses);
    again.load_game();
    EXPECT_EQ(again.max_score, world.max_score);
    EXPECT_EQ(again.high_hited, world.high_hited);
    // Raw UTF-8 in the file, readable by hand.
    EXPECT_NE(read_text(world.SAVE_PATH).find("春日影（Live）"), std::string::npos);
}

TEST_F(SaveFile, WritesExactlyTwoMembersWithDigitStringsOnly) {
    // A hand-edited file: numbers and other kinds where texts belong.
    const std::string huge(100000, '7');
    write_text(world.SAVE_PATH, R"({"high_hited": {"N": 9, "Neg": -4, "F": 2.5, "B": true},
                                    "max_score": {"S": "abc", "Big": "99999999999999999999",
                                                  "Max": "9223372036854775807", "Huge": ")" +
                                    huge + "\"}}");
    world.load_game();
    EXPECT_EQ(world.high_hited, (RecordMap{{"N", "9"}, {"Neg", "0"}, {"F", "0"}, {"B", "0"}}));
    EXPECT_EQ(count_from_text(world.max_score.at("S")), 0);
    // Longer than any count: read as "0", so nothing shows a hundred thousand digits.
    EXPECT_EQ(world.max_score.at("Big"), "0");
    EXPECT_EQ(world.max_score.at("Huge"), "0");
    EXPECT_EQ(count_from_text(world.max_score.at("Max")), 9223372036854775807);

    world.max_score["Raised"] = "12";
    world.max_score["Broken \xff title"] = "1";  // not UTF-8: written with a replacement character
    world.save_game();
    const auto doc = nlohmann::json::parse(read_text(world.SAVE_PATH));
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc.size(), 2u);
    for (const char* member : {"high_hited", "max_score"}) {
        ASSERT_TRUE(doc.at(member).is_object()) << member;
        for (const auto& [title, value] : doc.at(member).items()) {
            ASSERT_TRUE(value.is_string()) << title;
            EXPECT_TRUE(is_digit_text(value.get<std::string>())) << title << " " << value;
        }
    }
    EXPECT_EQ(doc["max_score"]["S"], "0");
    EXPECT_EQ(doc["max_score"]["Big"], "0");
    EXPECT_EQ(doc["max_score"]["Max"], "9223372036854775807");
    EXPECT_EQ(doc["max_score"]["Raised"], "12");
}

TEST_F(SaveFile, ALaterBadFileNeverReplacesAnEarlierCopy) {
    // Within one second, so the copies share their time and take "-2", "-3".
    for (const char* bad : {"first bad", "second bad", "third bad"}) {
        write_text(world.SAVE_PATH, bad);
        world.save_game();
    }
    const auto copies = kept_copies(dir.path());
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(read_text(copies[0]), "first bad");
    EXPECT_EQ(read_text(copies[1]), "second bad");
    EXPECT_EQ(read_text(copies[2]), "third bad");
    const std::string name = copies[0].filename().string();
    EXPECT_EQ(name.size(), std::string("data.sav.bad-20260101T000000Z").size()) << name;
}

// Whatever data.sav is when it is no regular file of reasonable size, loading neither blocks nor
// reads without end, the records stay, and the next save moves it aside untouched.
TEST_F(SaveFile, WhatIsNoRegularFileIsNeverReadAndIsMovedAside) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"folder",
         [](const auto& p) {
             std::filesystem::create_directory(p);
             write_text(p / "note", "kept");
         }},
        {"fifo", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to an endless device",
         [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"oversized file",
         [](const auto& p) { write_text(p, std::string(kMaxDataFileBytes + 1, ' ') + "{}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& k : kept_copies(dir.path())) std::filesystem::remove_all(k);
        std::filesystem::remove(world.SAVE_PATH);
        c.make(world.SAVE_PATH);
        const auto before = std::filesystem::symlink_status(world.SAVE_PATH).type();
        seed_memory();
        world.load_game();
        EXPECT_EQ(world.max_score, (RecordMap{{"In memory", "5"}}));
        world.save_game();
        const auto copies = kept_copies(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(std::filesystem::symlink_status(copies[0]).type(), before);
        WorldScr again(dir.path(), buses);
        again.load_game();
        EXPECT_EQ(again.max_score, world.max_score);
    }
}

TEST_F(SaveFile, AReadOnlyServiceWritesNothing) {
    write_text(world.SAVE_PATH, "bad");
    world.set_read_only(true);
    world.max_score["T"] = "1";
    world.save_game();
    world.save_config();
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"data.sav"}));
    EXPECT_EQ(read_text(world.SAVE_PATH), "bad");
}

TEST_F(SaveFile, CreatesAMissingDataFolder) {
    WorldScr nested(dir.path() / "a" / "b", buses);
    nested.max_score["T"] = "1";
    nested.save_game();
    WorldScr again(dir.path() / "a" / "b", buses);
    again.load_game();
    EXPECT_EQ(again.max_score, (RecordMap{{"T", "1"}}));
}

// A write that fails after the file was opened (a full disk) must leave the old file whole.
TEST_F(SaveFile, AFailedWriteKeepsTheOldFileWhole) {
    world.max_score = {{"Old", "1"}};
    world.save_game();
    const std::string before = read_text(world.SAVE_PATH);

    for (int i = 0; i < 200; ++i) world.max_score["Song " + std::to_string(i)] = "123456";
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 256;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    world.save_game();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(read_text(world.SAVE_PATH), before);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"data.sav"}));  // no temp left
}

TEST(SafeFile, FailureLeavesTheTargetAndNoTemporaryFile) {
    ScratchDir dir;
    // The target is a folder that is not empty: the rename fails.
    std::filesystem::create_directory(dir.path() / "target");
    write_text(dir.path() / "target" / "inside", "x");
    EXPECT_FALSE(replace_file_atomically(dir.path() / "target", "new"));
    EXPECT_EQ(read_text(dir.path() / "target" / "inside"), "x");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"target"}));

    // The folder does not exist.
    EXPECT_FALSE(replace_file_atomically(dir.path() / "nowhere" / "f", "new"));

    EXPECT_TRUE(replace_file_atomically(dir.path() / "f", "new"));
    EXPECT_EQ(read_text(dir.path() / "f"), "new");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"f", "target"}));
}

// One game per data folder: a second one cannot take the lock while the first holds it, and a
// lock-holder removes only the temporary files it writes itself, by their exact names.
TEST(DataFolder, OneHolderAtATimeAndOnlyStaleTemporariesGo) {
    ScratchDir dir;
    const std::vector<std::string> own = {".data.sav.tmp-a1B2c3", ".config.ini.tmp-XyZ789",
                                          ".lanefall-20261230-101010.png.tmp-0a9Zq1",
                                          ".lanefall-20261230-101010-12.png.tmp-000042"};
    // Look-alikes a player may keep there, and a temporary name in a folder inside.
    const std::vector<std::string> theirs = {"data.sav",
                                             ".data.sav.tmp-short",
                                             "notes.tmp-abcdef",
                                             "data.sav.bad-x",
                                             ".notes.tmp-abcdef",
                                             ".my-backup-of-data.sav.tmp-backup",
                                             ".data.sav.tmp-ab$de",
                                             ".lanefall-notes.png.tmp-abcdef",
                                             "sub"};
    for (const auto& name : own) write_text(dir.path() / name, "x");
    for (const auto& name : theirs)
        if (name != "sub") write_text(dir.path() / name, "x");
    std::filesystem::create_directory(dir.path() / "sub");
    write_text(dir.path() / "sub" / ".data.sav.tmp-a1B2c3", "x");
    {
        DataFolderLock first(dir.path());
        ASSERT_TRUE(first.held());
        EXPECT_EQ(first.removed_temporaries(), static_cast<int>(own.size()));
        write_text(dir.path() / ".data.sav.tmp-Q1w2E3", "being written by the first game");
        DataFolderLock second(dir.path());
        EXPECT_FALSE(second.held());
        EXPECT_TRUE(second.busy());
        EXPECT_TRUE(std::filesystem::exists(dir.path() / ".data.sav.tmp-Q1w2E3"));
    }
    DataFolderLock later(dir.path());
    EXPECT_TRUE(later.held());
    EXPECT_FALSE(later.busy());
    std::vector<std::string> left = theirs;
    left.push_back(DataFolderLock::kFileName);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names_in(dir.path()), left);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "sub" / ".data.sav.tmp-a1B2c3"));
}

// A second game that found the folder held takes it at its next save once the first has gone,
// and merges what the first saved meanwhile: the higher best of each song stays.
TEST(DataFolder, ASecondServiceTakesOverAtItsNextSave) {
    ScratchDir dir;
    FakeBuses buses;
    auto first = std::make_unique<DataFolderLock>(dir.path());
    DataFolderLock second_lock(dir.path());
    ASSERT_TRUE(second_lock.busy());
    WorldScr second(dir.path(), buses);
    second.set_lock(&second_lock);
    EXPECT_TRUE(second.read_only());
    second.max_score = {{"Both", "50"}, {"Second only", "7"}};
    second.save_game();
    EXPECT_FALSE(std::filesystem::exists(second.SAVE_PATH));

    write_text(second.SAVE_PATH,
               R"({"high_hited": {}, "max_score": {"Both": "60", "First only": "3"}})");
    first.reset();
    EXPECT_TRUE(second.read_only()) << "only a save tries again";
    second.max_score["Both"] = "55";
    second.save_game();
    EXPECT_FALSE(second.read_only());
    WorldScr reader(dir.path(), buses);
    reader.load_game();
    EXPECT_EQ(reader.max_score,
              (RecordMap{{"Both", "60"}, {"First only", "3"}, {"Second only", "7"}}));
}

// Under a file-size limit, a save that does not fit fails like any other write instead of the
// process dying of SIGXFSZ; the game ignores that signal at start.
TEST(SafeFile, AWritePastTheFileSizeLimitFailsInsteadOfKilling) {
    ScratchDir dir;
    ASSERT_TRUE(replace_file_atomically(dir.path() / "f", "old"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ignore_file_size_signal();
        rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(replace_file_atomically(dir.path() / "f", std::string(100000, 'x')) ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(dir.path() / "f"), "old");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"f"}));
}

}  // namespace
}  // namespace lanefall
