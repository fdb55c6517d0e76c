// The replay format read back, the files it refuses, and the replays folder's limit.
#include <gtest/gtest.h>

#include <fstream>

#include "game/replay/replay_store.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

// Exercises the replay text format and the folder that holds saved replays, with one sample replay
// feeding every test. The format tests turn it into JSON and either read it back or damage the
// text first and look for the reason given. The folder tests save it through a ReplayStore over a
// scratch directory and then look at the files on disk. Reading reports failure by an empty result
// plus a message in `why`.
Replay sample() {
    Replay r;
    r.song = "夜雨 “Night Rain”";
    r.chart_hash = "00112233aabbccdd";
    r.rate = 0.75;
    r.offset_ms = -12.5;
    r.score = 1550;
    r.combo = 100;
    // The two equal presses at 20000 show that repeated times are legal; only a step back in time
    // is refused. In the text a press becomes a pair such as [1,20000], the spelling the refusal
    // cases search for.
    r.presses = {{false, 19999}, {true, 20000}, {true, 20000}, {false, 123456789}};
    return r;
}

TEST(ReplayFormat, WhatIsWrittenReadsBackExactly) {
    const Replay r = sample();
    std::string why;
    const auto back = replay_from_json(replay_to_json(r), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->song, r.song);
    EXPECT_EQ(back->chart_hash, r.chart_hash);
    EXPECT_DOUBLE_EQ(back->rate, r.rate);
    EXPECT_DOUBLE_EQ(back->offset_ms, r.offset_ms);
    EXPECT_EQ(back->score, r.score);
    EXPECT_EQ(back->combo, r.combo);
    EXPECT_EQ(back->presses, r.presses);
    // A tenth of a millisecond survives the trip through seconds.
    for (std::int64_t t : {0LL, 1LL, 19999LL, 123456789LL})
        EXPECT_EQ(Replay::ticks(Replay::seconds(t)), t);
}

TEST(ReplayFormat, AFileThatCannotBePlayedWhollyIsRefusedWithItsReason) {
    const std::string good = replay_to_json(sample());
    // Swaps the first match only. `from` must occur in the good text, since replace throws
    // std::out_of_range when find returns npos, so these cases also pin the writer's exact spacing
    // and key names.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        std::string text, says;
    } cases[] = {
        {"", "cut short"},
        {good.substr(0, good.size() - 10), "cut short"},
        {"[1, 2, 3]", "not a replay"},
        {"{\"presses\": []}", "not a replay"},
        {"{\"lanefall_replay\": 1,,}", "does not parse"},
        {with("\"lanefall_replay\":1", "\"lanefall_replay\":2"), "newer version"},
        {with("\"press_count\":4", "\"press_count\":5"), "cut short (4 of 5 presses)"},
        {with("\"song\":", "\"title\":"), "\"song\" is missing"},
        {with("\"rate\":0.75", "\"rate\":\"fast\""), "\"rate\" is missing or wrong"},
        {with("[0,123456789]", "[0,5]"), "out of order"},
        {with("[1,20000],[1,20000]", "[2,20000],[1,20000]"), "malformed"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the one before cannot satisfy the search.
        std::string why;
        EXPECT_FALSE(replay_from_json(c.text, why)) << c.text;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << "\n" << why;
    }
}

TEST(ReplayFolder, KeepsEverySongsBestAndTheNewestRunsUpToItsLimit) {
    testing::ScratchDir dir;
    ReplayStore store(dir.path(), 2);
    Replay a = sample(), b = sample();
    b.song = "Other";
    ASSERT_TRUE(store.save(a, true));
    std::vector<std::filesystem::path> runs;
    // Even turns save `a` and odd ones `b`. The limit of 2 counts runs of both songs together: of
    // a, b, a, b only runs[2] and runs[3] stay. A limit per song would have kept all four.
    for (int i = 0; i < 4; ++i) {
        a.score = i;
        auto f = store.save(i % 2 ? b : a, false);
        ASSERT_TRUE(f);
        runs.push_back(*f);
    }
    // The two oldest runs went; the best stays whatever the limit.
    EXPECT_FALSE(std::filesystem::exists(runs[0]));
    EXPECT_FALSE(std::filesystem::exists(runs[1]));
    const auto kept = store.of_song(a.song);
    ASSERT_EQ(kept.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test; the best is
    // listed ahead of the ordinary runs.
    EXPECT_EQ(kept[0].filename().string().rfind("best-", 0), 0u);
    EXPECT_EQ(kept[1], runs[2]);
    EXPECT_EQ(store.of_song(b.song), std::vector<std::filesystem::path>{runs[3]});
    // A new best replaces the old one in place.
    a.score = 9999;
    ASSERT_TRUE(store.save(a, true));
    std::string why;
    // Loads through the path listed before the second save, so it sees 9999 only if the new best
    // took over the same file name.
    EXPECT_EQ(ReplayStore::load(kept[0], why)->score, 9999);
    // File names never carry the title itself.
    for (const auto& e : std::filesystem::directory_iterator(store.folder()))
        EXPECT_EQ(e.path().filename().string().find("Night"), std::string::npos);
}

TEST(ReplayFolder, AFolderThatCannotBeWrittenLosesTheReplayAndNothingElse) {
    testing::ScratchDir dir;
    // The temporary stream closes at the end of this statement, so the plain file already holds
    // the name when the store is made.
    std::ofstream(dir.path() / "replays") << "a file where the folder should be";
    ReplayStore store(dir.path());
    EXPECT_FALSE(store.save(sample(), false));
    EXPECT_FALSE(store.save(sample(), true));
    EXPECT_TRUE(store.of_song(sample().song).empty());
    std::string why;
    EXPECT_FALSE(ReplayStore::load(dir.path() / "replays" / "x.json", why));
}

}  // namespace
}  // namespace lanefall
