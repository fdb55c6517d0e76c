// The early/late meter: what it counts, and that it changes no score.
#include <gtest/gtest.h>

#include "engine/testing/harness.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/timing_meter.hpp"

namespace lanefall {
namespace {

TEST(TimingMeter, CountsEarlyAndLateAroundTheLine) {
    // The spread is the root of the mean squared distance from the mean, divided by the count
    // itself. In the last case the mean is 40 / 4 = 10, the distances are -40, -30, 30 and 40, and
    // the spread is the root of 5000 / 4, about 35.4.
    const struct {
        std::vector<double> hits;
        int early, late;
        double mean, spread;
    } cases[] = {
        {{}, 0, 0, 0, 0},
        {{0, 5, -5}, 0, 0, 0, std::sqrt(50.0 / 3)},  // within 5 ms is on time
        {{-30, -20, 40, 50}, 2, 2, 10, std::sqrt((1600 + 900 + 900 + 1600) / 4.0)},
    };
    for (const auto& c : cases) {
        TimingMeter m;
        for (double h : c.hits) m.record(h, Lane::left);
        const TimingFigures f = m.figures();
        EXPECT_EQ(f.hits, static_cast<int>(c.hits.size()));
        EXPECT_EQ(f.early, c.early);
        EXPECT_EQ(f.late, c.late);
        EXPECT_NEAR(f.mean_ms, c.mean, 1e-9);
        EXPECT_NEAR(f.spread_ms, c.spread, 1e-9);
    }
}

TEST(TimingMeter, TheBotsPlannedHitsSitOnTheLineAndScoreAsBefore) {
    lf::Harness h;
    SongEntry e;
    e.music_name = "meter";
    // Five notes, at 1.5, 2.0, 2.5, 3.0 and 3.5. Halves are exact in binary, so 4.0 is surely left
    // out.
    for (double t = 1.5; t < 4.0; t += 0.5) e.a_value.push_back(t);
    PlaySettings s;
    s.autoplay = true;
    auto* screen =
        static_cast<PlayScreen*>(h.root()->add_child(std::make_unique<PlayScreen>(e, s)));
    h.run_for(3.0 + 4.5);
    const auto* meter = screen->find_as<TimingMeter>("stage/field/timing_meter");
    ASSERT_NE(meter, nullptr);
    const TimingFigures f = meter->figures();
    EXPECT_EQ(f.hits, 5);
    EXPECT_NEAR(f.mean_ms, 0.0, 1e-6);
    // Five hits at 10 points each, with the meter in the scene.
    EXPECT_EQ(screen->score, 50);
}

}  // namespace
}  // namespace lanefall
