// Reward tiers and the spawn rule on their own.
#include <gtest/gtest.h>

#include "game/gameplay/chart_feed.hpp"
#include "game/gameplay/combo_rules.hpp"

namespace lanefall {
namespace {

TEST(ComboRules, RewardTiers) {
    const struct {
        std::int64_t combo, before, after;
    } cases[] = {
        {0, 30, 10},  {1, 10, 10},   {4, 30, 30},    {5, 10, 10},  {9, 25, 25},
        {10, 10, 10}, {49, 10, 10},  {50, 10, 15},   {69, 15, 15}, {70, 15, 25},
        {99, 25, 25}, {100, 25, 30}, {1000, 30, 30},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reward_after_combo(c.combo, c.before), c.after) << "combo " << c.combo;
}

TEST(ComboRules, UnbrokenRunScore) {
    EXPECT_EQ(unbroken_run_score(0), 0);
    EXPECT_EQ(unbroken_run_score(50), 500);
    EXPECT_EQ(unbroken_run_score(51), 515);
    EXPECT_EQ(unbroken_run_score(70), 800);
    EXPECT_EQ(unbroken_run_score(71), 825);
    EXPECT_EQ(unbroken_run_score(100), 1550);
    EXPECT_EQ(unbroken_run_score(101), 1580);
    // Same as paying each hit at the tier of the combo before it.
    std::int64_t reward = 10, score = 0;
    for (std::int64_t hit = 1; hit <= 463; ++hit) {
        score += reward;
        reward = reward_after_combo(hit, reward);
        ASSERT_EQ(unbroken_run_score(hit), score) << hit;
    }
}

TEST(ChartFeed, StrictComparisonOneEntryPerCallInOrder) {
    ChartFeed feed({0.99, 2.0, 2.0, 2.5});
    EXPECT_TRUE(feed.take_due(1e-9));  // 0.99 - 1.3 < a clock just above zero
    EXPECT_FALSE(feed.take_due(0.7));  // 2.0 - 1.3 = 0.7: not yet, strictly
    EXPECT_TRUE(feed.take_due(0.7000001));
    EXPECT_TRUE(feed.take_due(0.7000001));  // the duplicate, one call later
    EXPECT_FALSE(feed.take_due(0.7000001));
    EXPECT_TRUE(feed.take_due(5.0));
    EXPECT_TRUE(feed.empty());
    EXPECT_FALSE(feed.take_due(100.0));
}

TEST(ChartFeed, OffsetDelaysTheLane) {
    ChartFeed feed({2.0});
    EXPECT_FALSE(feed.take_due(0.75, 0.05));
    EXPECT_TRUE(feed.take_due(0.7501, 0.05));
}

}  // namespace
}  // namespace lanefall
