// The results' figures from what happened to each note.
#include <gtest/gtest.h>

#include "game/gameplay/run_log.hpp"

namespace lanefall {
namespace {

TEST(RunFigures, CountsAndAccuracyFromKnownRuns) {
    auto hit = [](double ms) { return RunEvent{1.0, ms, false}; };
    const RunEvent miss{2.0, 0.0, true};
    const struct {
        const char* name;
        std::vector<RunEvent> events;
        std::int64_t notes;
        std::int64_t hits, misses, early, on_time, late;
        const char* accuracy;
    } cases[] = {
        {"perfect", {hit(0), hit(1), hit(-2)}, 3, 3, 0, 0, 3, 0, "100.0%"},
        // The on-time band is ±5 ms inclusive; early and late lie beyond it.
        {"band edges", {hit(-5), hit(5), hit(-5.1), hit(5.1)}, 4, 4, 0, 1, 2, 1, "100.0%"},
        {"a miss among", {hit(-30), miss, hit(40), hit(0)}, 4, 3, 1, 1, 1, 1, "75.0%"},
        // Notes never reached count against the run.
        {"left early", {hit(0), hit(0)}, 8, 2, 0, 0, 2, 0, "25.0%"},
        // One decimal, truncated: 299 of 300 is not 100 %.
        {"all but one", std::vector<RunEvent>(299, hit(0)), 300, 299, 0, 0, 299, 0, "99.6%"},
        {"nothing", {}, 0, 0, 0, 0, 0, 0, "0.0%"},
    };
    for (const auto& c : cases) {
        std::vector<RunEvent> events = c.events;
        if (std::string(c.name) == "all but one") events.push_back(miss);
        const RunFigures f = run_figures(events, c.notes);
        EXPECT_EQ(f.hits, c.hits) << c.name;
        EXPECT_EQ(f.early + f.on_time + f.late, f.hits) << c.name;
        EXPECT_EQ(f.early, c.early) << c.name;
        EXPECT_EQ(f.on_time, c.on_time) << c.name;
        EXPECT_EQ(f.late, c.late) << c.name;
        EXPECT_EQ(accuracy_text(f), c.accuracy) << c.name;
    }
    const RunFigures f = run_figures({hit(-30), miss, hit(40), hit(0)}, 4);
    EXPECT_EQ(f.misses, 1);
    EXPECT_NEAR(f.mean_ms, 10.0 / 3, 1e-9);
}

}  // namespace
}  // namespace lanefall
