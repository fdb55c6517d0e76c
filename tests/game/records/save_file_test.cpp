// data.sav: what loads, what leaves the records alone, what the writer writes, and safe replacing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <nlohmann/json.hpp>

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
// rejected bytes as data.sav.bad before writing a good file.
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
    };
    for (const char* bad : bad_files) {
        SCOPED_TRACE(std::string("file: ") + bad);
        write_text(world.SAVE_PATH, bad);
        seed_memory();
        world.load_game();
        EXPECT_EQ(world.max_score, (RecordMap{{"In memory", "5"}}));
        EXPECT_EQ(world.high_hited, (RecordMap{{"In memory", "3"}}));

        world.save_game();
        EXPECT_EQ(read_text(world.bad_save_path()), bad);
        WorldScr reread(dir.path(), buses);
        reread.load_game();
        EXPECT_EQ(reread.max_score, world.max_score);

        // A second save replaces a good file and leaves the kept copy alone.
        world.max_score["In memory"] = "6";
        world.save_game();
        EXPECT_EQ(read_text(world.bad_save_path()), bad);
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"data.sav", "data.sav.bad"}));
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
    EXPECT_FALSE(std::filesystem::exists(world.bad_save_path()));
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
    write_text(world.SAVE_PATH, R"({"high_hited": {"N": 9, "Neg": -4, "F": 2.5, "B": true},
                                    "max_score": {"S": "abc", "Big": "99999999999999999999"}})");
    world.load_game();
    EXPECT_EQ(world.high_hited, (RecordMap{{"N", "9"}, {"Neg", "0"}, {"F", "0"}, {"B", "0"}}));
    EXPECT_EQ(count_from_text(world.max_score.at("S")), 0);
    EXPECT_EQ(count_from_text(world.max_score.at("Big")), 0);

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
    EXPECT_EQ(doc["max_score"]["Big"], "99999999999999999999");
    EXPECT_EQ(doc["max_score"]["Raised"], "12");
}

TEST_F(SaveFile, ALaterBadFileReplacesTheEarlierCopy) {
    write_text(world.SAVE_PATH, "first bad");
    world.save_game();
    write_text(world.SAVE_PATH, "second bad");
    world.save_game();
    EXPECT_EQ(read_text(world.bad_save_path()), "second bad");
}

TEST_F(SaveFile, AnUnreadableSaveIsMovedAsideNotOverwritten) {
    std::filesystem::create_directory(world.SAVE_PATH);
    write_text(world.SAVE_PATH / "note", "kept");
    seed_memory();
    world.load_game();
    EXPECT_EQ(world.max_score, (RecordMap{{"In memory", "5"}}));
    world.save_game();
    EXPECT_EQ(read_text(world.bad_save_path() / "note"), "kept");
    WorldScr again(dir.path(), buses);
    again.load_game();
    EXPECT_EQ(again.max_score, world.max_score);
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

}  // namespace
}  // namespace lanefall
