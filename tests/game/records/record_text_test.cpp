// Decimal texts of records: reading, writing and the bootstrap rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/records/record_text.hpp"

namespace lanefall {
namespace {

TEST(RecordText, ReadsDecimalsAndTreatsAnythingElseAsZero) {
    const struct {
        const char* text;
        std::int64_t count;
    } cases[] = {
        {"0", 0},
        {"9", 9},
        {"10", 10},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        // hand-edited or damaged values
        {"", 0},
        {"abc", 0},
        {"12abc", 0},
        {"-5", 0},
        {"+5", 0},
        {" 9", 0},
        {"9 ", 0},
        {"1.5", 0},
        {"1e3", 0},
        {"\xd9\xa3", 0},  // an Arabic-Indic digit is not an ASCII digit
        {"9223372036854775808", 0},
        {"99999999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(count_from_text(c.text), c.count) << '"' << c.text << '"';
    }
}

TEST(RecordText, ComparesAsWholeNumbersNotAsText) {
    // "9" sorts after "10" as text; a stored 9 is still below a run of 10.
    EXPECT_GT(std::string("9"), std::string("10"));
    EXPECT_LT(count_from_text("9"), 10);
    EXPECT_EQ(count_to_text(10), "10");
}

TEST(RecordText, WritesPlainDecimals) {
    EXPECT_EQ(count_to_text(0), "0");
    EXPECT_EQ(count_to_text(1000), "1000");
    EXPECT_EQ(count_to_text(std::numeric_limits<std::int64_t>::max()), "9223372036854775807");
    EXPECT_EQ(count_to_text(-3), "0");
}

TEST(RecordBootstrap, StoresTheDefaultOnlyForAMissingTitle) {
    RecordMap map{{"Known", "42"}, {"Zero", "0"}};

    EXPECT_EQ(bootstrap_record(map, "New", "0"), "0");
    EXPECT_EQ(map.at("New"), "0");

    EXPECT_EQ(bootstrap_record(map, "Known", "0"), "42");
    EXPECT_EQ(map.at("Known"), "42");

    // Keys are matched exactly, case and every character included.
    EXPECT_EQ(bootstrap_record(map, "known", "0"), "0");
    EXPECT_EQ(map.at("Known"), "42");
    EXPECT_EQ(map.size(), 4u);
}

TEST(RecordBootstrap, TestsKeysNeverValues) {
    RecordMap map{{"A", "B"}};
    EXPECT_EQ(bootstrap_record(map, "B", "0"), "0");
    EXPECT_EQ(map.at("B"), "0");
    EXPECT_EQ(map.at("A"), "B");
}

}  // namespace
}  // namespace lanefall
