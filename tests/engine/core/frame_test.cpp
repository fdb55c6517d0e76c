// The frame order, fixed steps, the freeze flag, deferred work and screen switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "engine/core/screen_registry.hpp"
#include "engine/core/timer.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

// Logs each callback as "name:callback", so one shared log shows the order across several nodes.
struct Recorder : Node {
    Recorder(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
    void input(InputEvent& e) override {
        if (e.is_action_pressed("go")) log->push_back(name() + ":input");
    }
    void fixed_update(double) override { log->push_back(name() + ":fixed"); }
    void update(double) override {
        log->push_back(name() + ":update");
        // Queues one deferred call per node, however many updates follow, so the log holds a
        // single deferred entry for each.
        if (!deferred_once) {
            deferred_once = true;
            tree()->call_deferred(this, [this] { log->push_back(name() + ":deferred"); });
        }
    }
    std::vector<std::string>* log;
    bool deferred_once = false;
};

// Input reaches the child before its parent, while fixed and plain updates go from parent to
// child. Deferred calls run in the order they were queued, so p comes first because its update ran
// first.
TEST(Frame, RunsInputThenFixedThenUpdateThenDeferred) {
    Harness h;
    std::vector<std::string> log;
    h.tree().input_map().bind_key("go", key::A);
    auto* parent = h.root()->add<Recorder>("p", &log);
    parent->add<Recorder>("c", &log);
    // A tap is a press and a release. Only the press counts as an action press, so each node logs
    // input once.
    h.tap_key(key::A);
    // One sixtieth of a second is exactly one fixed step, so "fixed" appears once for each node.
    h.step(1.0 / 60.0);
    const std::vector<std::string> want = {"c:input",  "p:input",  "p:fixed",    "c:fixed",
                                           "p:update", "c:update", "p:deferred", "c:deferred"};
    EXPECT_EQ(log, want);
}

// The number of steps depends on the total time, not on the number of frames: 60 frames of 1/120 s
// make half a second, so 30 steps. A frame of 1 s would need 60 steps but gets 8.
TEST(Frame, FixedStepsFollowAccumulatedTimeUpToEight) {
    struct Counter : Node {
        int steps = 0;
        double last = 0;
        void fixed_update(double s) override {
            ++steps;
            last = s;
        }
    };
    const struct {
        double dt;
        int frames;
        int want;
    } cases[] = {
        {1.0 / 60.0, 60, 60},   // one a frame
        {1.0 / 120.0, 60, 30},  // every other frame
        {1.0 / 30.0, 10, 20},   // two a frame
        {1.0, 1, 8},            // a long frame is capped
    };
    for (const auto& c : cases) {
        // A fresh harness for each case keeps time left in the accumulator from leaking into the
        // next count.
        Harness h;
        auto* n = h.root()->add<Counter>();
        h.step(c.dt, c.frames);
        EXPECT_EQ(n->steps, c.want) << "dt " << c.dt;
        // The step handed to fixed_update stays 1/60 s whatever the frame's dt, even in the capped
        // case.
        EXPECT_DOUBLE_EQ(n->last, 1.0 / 60.0);
    }
}

// Freezing works down the tree: a node follows its parent unless it sets its own mode. The overlay
// is exempt under a frozen screen, and the node inside it is spared without setting anything.
TEST(Frame, FreezeStopsFreezableNodesAndSparesExemptOnes) {
    struct Ticker : Node {
        using Node::Node;
        int updates = 0, inputs = 0;
        void update(double) override { ++updates; }
        void input(InputEvent& e) override {
            if (e.is_action_pressed("a")) ++inputs;
        }
    };
    Harness h;
    h.tree().input_map().bind_key("a", key::A);
    auto* screen = h.root()->add<Ticker>("screen");
    auto* inherits = screen->add<Ticker>("inherits");
    auto* overlay = screen->add<Ticker>("overlay");
    overlay->set_freeze_mode(FreezeMode::Exempt);
    auto* inside_overlay = overlay->add<Ticker>("inside");

    h.tree().set_frozen(true);
    h.tap_key(key::A);
    h.step();
    EXPECT_EQ(screen->updates + inherits->updates, 0);
    EXPECT_EQ(screen->inputs + inherits->inputs, 0);
    EXPECT_EQ(overlay->updates, 1);
    EXPECT_EQ(inside_overlay->updates, 1);
    // The tap's release arrives too, but is not an action press, hence one and not two.
    EXPECT_EQ(overlay->inputs, 1);

    h.tree().set_frozen(false);
    h.step();
    // One update, not two: the frozen frame is not made up for after the thaw.
    EXPECT_EQ(screen->updates, 1);
    EXPECT_EQ(inherits->updates, 1);
}

// Among siblings the one added last gets input first, so "above" can keep events from "below".
TEST(Frame, InputStopsAtTheFirstReceiverThatHandlesIt) {
    struct Taker : Node {
        using Node::Node;
        int seen = 0;
        bool take = false;
        void input(InputEvent& e) override {
            ++seen;
            if (take) e.handled = true;
        }
    };
    Harness h;
    auto* below = h.root()->add<Taker>("below");
    auto* above = h.root()->add<Taker>("above");
    above->take = true;
    h.tap_key(key::A);
    h.step();
    EXPECT_EQ(above->seen, 2);  // press and release
    EXPECT_EQ(below->seen, 0);
}

// Ids are matched exactly, and a queued switch takes effect at the end of the frame. The old
// screen is destroyed with its children.
TEST(Frame, ScreenSwitchIsQueuedAndReplacesTheScreenWithAllItOwns) {
    Harness h;
    ScreenRegistry reg;
    std::vector<std::string> entered;
    struct Screen : Node {
        Screen(std::string n, std::vector<std::string>* log) : Node(std::move(n)), log(log) {}
        void on_enter() override { log->push_back(name()); }
        std::vector<std::string>* log;
    };
    const std::string stage = "scene/wutai_scene/NO rightcopy_1";
    const std::string album = "scene/专辑";
    reg.add(stage, [&] { return std::make_unique<Screen>("stage", &entered); });
    reg.add(album, [&] { return std::make_unique<Screen>("album", &entered); });
    h.tree().set_screen_registry(&reg);
    std::vector<std::string> announced;
    h.tree().screen_changed.connect([&](const std::string& id) { announced.push_back(id); });

    // Switches at once, without a step, so there is a current screen to take handles from below.
    ASSERT_TRUE(h.tree().change_screen_now(album));
    // Handles, not pointers, since both nodes are destroyed later and the test must still be able
    // to ask about them.
    Handle<Node> first = h.tree().current_screen()->handle();
    Handle<Node> owned = first->add<Node>("owned")->handle();

    EXPECT_FALSE(h.tree().change_screen("scene/wutai_scene/NO rightcopy_1 "));  // not trimmed
    EXPECT_TRUE(h.tree().change_screen(stage));
    EXPECT_TRUE(first);  // nothing happens before the frame ends
    // Set before the step, so this also shows that a frozen tree still carries out a queued
    // switch.
    h.tree().set_frozen(true);
    h.step();
    EXPECT_FALSE(first);
    EXPECT_FALSE(owned);
    EXPECT_EQ(h.tree().current_screen_id(), stage);
    EXPECT_TRUE(h.tree().frozen());  // the flag outlives the switch
    EXPECT_EQ(entered, (std::vector<std::string>{"album", "stage"}));
    // Announced once each, after the new screen has entered; a refused id announces nothing.
    EXPECT_EQ(announced, (std::vector<std::string>{album, stage}));
}

// Deferred calls run before queued nodes are destroyed, so a node already marked by queue_free
// still gets its calls in that frame, even one queued after the mark.
TEST(Frame, DeferredCallIsDroppedWhenItsNodeIsGone) {
    Harness h;
    auto* n = h.root()->add<Node>("n");
    int calls = 0;
    h.tree().call_deferred(n, [&] { ++calls; });
    n->queue_free();
    h.tree().call_deferred(n, [&] { ++calls; });
    h.step();
    h.tree().call_deferred(nullptr, [&] { ++calls; });  // bound to nothing alive: dropped
    h.step();
    EXPECT_EQ(calls, 2);  // both ran in the first frame, before destruction
}

// Follows one timer through its modes; "fired" keeps counting across the sections, so each
// expected value builds on the one before.
TEST(Timer, OneShotRepeatingRestartAndFreeze) {
    Harness h;
    auto* t = h.root()->add<Timer>("t", 0.5, true);
    int fired = 0;
    t->timeout.connect([&] { ++fired; });
    t->start();
    h.run_for(0.4);
    EXPECT_EQ(fired, 0);
    // Without the restart the timer would fire during the next run, as 0.4 + 0.4 passes 0.5. With
    // it, firing needs 0.5 s from here, reached by 0.4 + 0.11.
    t->start();  // restarts the full delay
    h.run_for(0.4);
    EXPECT_EQ(fired, 0);
    h.run_for(0.11);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(t->is_stopped());
    h.run_for(1.0);
    EXPECT_EQ(fired, 1);

    // Frozen: keeps its remaining time.
    t->start(1.0);
    // Leaves 1.0 - 0.75 = 0.25 s. The 5 s spent frozen take nothing from it, so 0.26 s after the
    // thaw is enough to fire.
    h.run_for(0.75);
    h.tree().set_frozen(true);
    h.run_for(5.0);
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(t->time_left(), 0.25, 1e-9);
    h.tree().set_frozen(false);
    h.run_for(0.26);
    EXPECT_EQ(fired, 2);

    t->set_one_shot(false);
    t->start(0.25);
    // Four periods of 0.25 s fit in 1 s, taking the count from 2 to 6. The extra microsecond keeps
    // rounding from pushing the last one out of the run.
    h.run_for(1.0 + 1e-6);
    EXPECT_EQ(fired, 6);
    EXPECT_FALSE(t->is_stopped());
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

// A service that brings another to life while the tree runs the services.
struct Late : TreeService {
    explicit Late(SceneTree&) {}
    int updates = 0;
    void update(double) override { ++updates; }
};
// Asks for Late from both callbacks. The first request creates it while the tree is going through
// its services, and later ones return the same instance.
struct Spawning : TreeService {
    explicit Spawning(SceneTree& t) : tree(t) {}
    SceneTree& tree;
    void route_input(InputEvent&) override { tree.service<Late>(); }
    void update(double) override { tree.service<Late>(); }
};

// The tap makes route_input run, so Late is created there, before any update. Two frames and a
// lower bound leave open whether a newcomer is already updated in the frame that created it.
TEST(Frame, ServiceCreatedByAnotherServiceJoinsSafely) {
    Harness h;
    h.tree().service<Spawning>();
    h.tap_key(key::A);
    h.step();
    h.step();
    EXPECT_GE(h.tree().service<Late>().updates, 1);
}

}  // namespace
}  // namespace lf
