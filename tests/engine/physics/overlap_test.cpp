// Overlap areas: enter and exit reports after each fixed step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/overlap_area.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

// Falls 60 units a second: one unit a fixed step.
struct Faller : OverlapArea {
    using OverlapArea::OverlapArea;
    // 60 units a second times a step of 1/60 s moves it by 1.
    void fixed_update(double step) override { set_position(position() + Vec2{0, 60.0 * step}); }
};

struct OverlapFixture : ::testing::Test {
    Harness h;
    // Covers y from 10 to 20. The harness is declared first because this initializer already uses
    // it.
    OverlapArea* zone = h.root()->add<OverlapArea>("zone", Rect{{0, 10}, {20, 10}});
    std::vector<std::string> log;
    void SetUp() override {
        zone->area_entered.connect([this](OverlapArea* a) { log.push_back("enter " + a->name()); });
        zone->area_exited.connect([this](OverlapArea* a) { log.push_back("exit " + a->name()); });
    }
};

TEST_F(OverlapFixture, FallingAreaEntersOnceAndExitsOnce) {
    auto* note = h.root()->add<Faller>("note", Rect{{0, 0}, {20, 4}});
    note->add_to_group("hited");
    // The note starts with its bottom at 4, so six steps bring it to 10, the zone's top edge. The
    // seventh makes it 11 and the areas overlap.
    h.step(1.0 / 60.0, 6);  // bottom edge at 10: touching is not overlapping
    EXPECT_TRUE(log.empty());
    h.step();
    EXPECT_EQ(log, std::vector<std::string>{"enter note"});
    h.step(1.0 / 60.0, 12);  // top at 19: still inside
    EXPECT_EQ(log.size(), 1u);
    // The top passes the zone's bottom edge at 20 on the first of these steps; the other 19 must
    // add no second exit.
    h.step(1.0 / 60.0, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"enter note", "exit note"}));
}

TEST_F(OverlapFixture, LongFrameReportsAfterEachFixedStep) {
    // Passes through the zone inside one long frame of 8 steps: both reports, in order.
    auto* note = h.root()->add<Faller>("note", Rect{{0, 0}, {20, 1}});
    note->set_position({0, 8});
    // Eight steps take the top from 8 to 16, still inside; the next eight take it to 24, past the
    // zone.
    h.step(8.0 / 60.0);
    h.step(8.0 / 60.0);
    EXPECT_EQ(log, (std::vector<std::string>{"enter note", "exit note"}));
}

TEST_F(OverlapFixture, DestroyedAreaProducesNoReport) {
    auto* note = h.root()->add<OverlapArea>("note", Rect{{0, 12}, {5, 5}});
    h.step();
    ASSERT_EQ(log, std::vector<std::string>{"enter note"});
    // The note never leaves the zone by moving, so an exit here could only come from its
    // destruction.
    note->queue_free();
    h.step(1.0 / 60.0, 3);
    EXPECT_EQ(log, std::vector<std::string>{"enter note"});
}

// Overlaps are checked after the fixed updates of a step, so an area added by one of them is
// already found.
TEST_F(OverlapFixture, AreaCreatedDuringAStepIsSeenInThatStepsPass) {
    struct Spawner : Node {
        bool done = false;
        void fixed_update(double) override {
            // Without this guard every fixed step would add another area and another report.
            if (done) return;
            done = true;
            parent()->add<OverlapArea>("spawned", Rect{{0, 12}, {5, 5}});
        }
    };
    h.root()->add<Spawner>();
    h.step();
    EXPECT_EQ(log, std::vector<std::string>{"enter spawned"});
}

// Overlaps that begin while frozen are reported after the thaw, in the order the areas were added.
TEST_F(OverlapFixture, StableOrderAndFrozenMonitorsKeepQuiet) {
    h.root()->add<OverlapArea>("first", Rect{{0, 12}, {5, 5}});
    h.root()->add<OverlapArea>("second", Rect{{5, 12}, {5, 5}});
    h.tree().set_frozen(true);
    h.step();
    EXPECT_TRUE(log.empty());
    h.tree().set_frozen(false);
    h.step();
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "enter second"}));
}

TEST(OverlapGeometry, GlobalRectFollowsParentsTransform) {
    Harness h;
    auto* parent = h.root()->add<CanvasItem>("p");
    parent->set_position({100, 50});
    parent->set_scale({2, 2});
    auto* a = parent->add<OverlapArea>("a", Rect{{0, 0}, {10, 5}});
    a->set_position({5, 5});
    // The parent's scale applies to the child's offset and size: x is 100 + 2 * 5 = 110, y is 50 +
    // 2 * 5 = 60, and 10 by 5 becomes 20 by 10. No step is needed first.
    const Rect r = a->global_rect();
    EXPECT_DOUBLE_EQ(r.pos.x, 110);
    EXPECT_DOUBLE_EQ(r.pos.y, 60);
    EXPECT_DOUBLE_EQ(r.size.x, 20);
    EXPECT_DOUBLE_EQ(r.size.y, 10);
}

}  // namespace
}  // namespace lf
