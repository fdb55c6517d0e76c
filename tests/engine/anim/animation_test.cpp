// The keyframed animation player and tweens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/anim/handle_setter.hpp"
#include "engine/anim/tween.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

// Checks keyframed animations, easing curves and tweens by stepping a Harness through chosen
// amounts of time and comparing values with ones worked out by hand. The fixture's "fade" runs for
// one second and writes ten times its position into `value`, while call keys at the middle and the
// end count how often they fire. `h` is declared before `player` because the player is created in
// its tree. Tween tests use a bare node with one number, and the last test animates a node through
// a handle.
struct AnimFixture : ::testing::Test {
    Harness h;
    AnimationPlayer* player = h.root()->add<AnimationPlayer>("player");
    // Starts outside the track's 0 to 10, so a test can tell that a key was written.
    double value = -1;
    int end_calls = 0;
    int mid_calls = 0;
    std::vector<std::string> finished;

    void SetUp() override {
        Animation a("fade", 1.0);
        a.track<double>([this](const double& v) { value = v; }, {{0.0, 0.0}, {1.0, 10.0}});
        a.call(0.5, [this] { ++mid_calls; });
        a.call(1.0, [this] { ++end_calls; });
        player->add(std::move(a));
        player->finished.connect([this](const std::string& n) { finished.push_back(n); });
    }
};

TEST_F(AnimFixture, PlayAppliesTheFirstKeyAtOnceAndInterpolates) {
    player->play("fade");
    EXPECT_DOUBLE_EQ(value, 0.0);
    h.step(0.25);
    EXPECT_DOUBLE_EQ(value, 2.5);
    EXPECT_DOUBLE_EQ(player->position(), 0.25);
    EXPECT_TRUE(player->is_playing());
}

TEST_F(AnimFixture, CallKeyAtTheEndFiresOnceWhenAFrameOvershootsIt) {
    player->play("fade");
    h.step(0.9);
    EXPECT_EQ(end_calls, 0);
    // The position would be 1.4, past the last key at 1.0. That key must still fire and the value
    // stop at 10; the further step shows that neither key fires again.
    h.step(0.5);  // overshoots the end
    h.step(0.5);
    EXPECT_EQ(end_calls, 1);
    EXPECT_EQ(mid_calls, 1);
    EXPECT_DOUBLE_EQ(value, 10.0);
    EXPECT_FALSE(player->is_playing());
    EXPECT_EQ(finished, std::vector<std::string>{"fade"});
}

TEST_F(AnimFixture, PlayingTheRunningAnimationRunsOnAndStopThenPlayRestarts) {
    player->play("fade");
    h.step(0.6);
    // Playing what already runs changes nothing, so the middle key is not passed again. Only after
    // stop() does play() go back to 0, and the count then reaches 2.
    player->play("fade");
    EXPECT_DOUBLE_EQ(player->position(), 0.6);
    EXPECT_EQ(mid_calls, 1);
    player->stop();
    h.step(0.2);
    EXPECT_DOUBLE_EQ(player->position(), 0.6);  // stopped where it stood
    player->play("fade");
    EXPECT_DOUBLE_EQ(player->position(), 0.0);
    EXPECT_DOUBLE_EQ(value, 0.0);
    h.step(0.6);
    EXPECT_EQ(mid_calls, 2);
}

TEST_F(AnimFixture, FinishedAnimationPlaysAgainFromTheStart) {
    player->play("fade");
    h.step(2.0);
    player->play("fade");
    EXPECT_TRUE(player->is_playing());
    h.step(2.0);
    EXPECT_EQ(end_calls, 2);
}

TEST_F(AnimFixture, ACallbackThatRestartsThePlayerEndsTheOldRun) {
    Animation b("b", 1.0);
    int b_keys = 0;
    b.call(0.1, [&] { ++b_keys; });
    b.call(0.2, [&] { ++b_keys; });
    player->add(std::move(b));
    Animation c("c", 1.0);
    c.call(0.1, [&] { player->play("b"); });
    c.call(0.5, [&] { ADD_FAILURE() << "the replaced run must not go on"; });
    player->add(std::move(c));
    player->play("c");
    // One step covers c's keys at 0.1 and 0.5. The first switches to b, so the second must be
    // dropped, and the 0.5 seconds left of the step are not handed to b.
    h.step(0.6);
    EXPECT_EQ(player->current(), "b");
    EXPECT_EQ(b_keys, 0);  // b starts from its beginning on the next frame
    h.step(0.3);
    EXPECT_EQ(b_keys, 2);
}

TEST_F(AnimFixture, FrozenPlayerStandsStill) {
    player->play("fade");
    h.step(0.5);
    h.tree().set_frozen(true);
    h.step(3.0);
    EXPECT_DOUBLE_EQ(player->position(), 0.5);
    h.tree().set_frozen(false);
    h.step(0.25);
    EXPECT_DOUBLE_EQ(value, 7.5);
}

TEST(AnimationTracks, StepAndEasedKeys) {
    Harness h;
    auto* p = h.root()->add<AnimationPlayer>();
    std::string text;
    double eased = 0;
    Animation a("a", 2.0);
    a.track<std::string>([&](const std::string& s) { text = s; },
                         {{0.0, "3"}, {1.0, "2"}, {2.0, "1"}});
    // The ease set on a key shapes the stretch up to the next one. With keys 2 seconds apart, 0.5
    // seconds is a quarter of the way and 1.1 seconds is 0.55 of it.
    a.track<double>([&](const double& v) { eased = v; }, {{0.0, 0.0, Ease::SineInOut}, {2.0, 1.0}});
    p->add(std::move(a));
    p->play("a");
    h.step(0.5);
    EXPECT_EQ(text, "3");
    EXPECT_NEAR(eased, ease(Ease::SineInOut, 0.25), 1e-12);
    h.step(0.6);
    EXPECT_EQ(text, "2");
    EXPECT_NEAR(eased, ease(Ease::SineInOut, 0.55), 1e-12);
}

TEST(Easing, Curves) {
    EXPECT_DOUBLE_EQ(ease(Ease::Linear, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(ease(Ease::SineInOut, 0.0), 0.0);
    EXPECT_NEAR(ease(Ease::SineInOut, 0.5), 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(ease(Ease::SineInOut, 1.0), 1.0);
    EXPECT_LT(ease(Ease::SineInOut, 0.1), 0.1);  // slow start
    // Progress past the end is held at 1, so an overshooting frame cannot carry a value beyond its
    // target.
    EXPECT_DOUBLE_EQ(ease(Ease::Linear, 2.0), 1.0);
}

struct Scaled : Node {
    double s = 1.0;
};

TEST(Tween, StepsRunInOrderFromTheValueAtTheirStart) {
    Harness h;
    auto* n = h.root()->add<Scaled>();
    auto get = [n] { return n->s; };
    auto set = [n](const double& v) { n->s = v; };
    create_tween(n)->property<double>(get, set, 0.9, 0.06).property<double>(get, set, 1.1, 0.12);
    h.step(0.03);
    EXPECT_NEAR(n->s, 0.95, 1e-9);
    n->s = 0.5;  // someone else moves it; the second step starts from where it is then
    h.step(0.03);
    EXPECT_NEAR(n->s, 0.9, 1e-9);
    // The first step ended on its own target of 0.9 despite the 0.5 written in between. Half of
    // the second step's 0.12 seconds then lies midway from 0.9 to 1.1.
    h.step(0.06);
    EXPECT_NEAR(n->s, 1.0, 1e-9);
    h.step(0.1);
    EXPECT_NEAR(n->s, 1.1, 1e-9);
    EXPECT_EQ(h.tree().service<TweenRunner>().active_count(), 0u);
}

TEST(Tween, SeveralOnOnePropertyAndDeathWithTheNode) {
    Harness h;
    auto* n = h.root()->add<Scaled>();
    auto get = [n] { return n->s; };
    auto set = [n](const double& v) { n->s = v; };
    // The later tween writes last each frame; when it ends, the longer one still runs.
    create_tween(n)->property<double>(get, set, 0.0, 0.2, Ease::SineInOut);
    // Both tweens start from 1.0. At 0.1 seconds this one has written its 2.0 over the other's
    // value; at 0.2 the first lands on 0.0, since it works from its own start.
    create_tween(n)->property<double>(get, set, 2.0, 0.1);
    h.step(0.1);
    EXPECT_NEAR(n->s, 2.0, 1e-9);
    h.step(0.1);
    EXPECT_NEAR(n->s, 0.0, 1e-9);

    int calls = 0;
    create_tween(n)->interval(0.5).callback([&] { ++calls; });
    // The getters and setters above hold `n` as a plain pointer, so a tween must not outlive its
    // node. The second step passes the 0.5 second interval, and the callback must still stay
    // silent.
    n->queue_free();
    h.step(0.1);
    h.step(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(h.tree().service<TweenRunner>().active_count(), 0u);
}

TEST(Tween, FreezesWithItsNode) {
    Harness h;
    auto* n = h.root()->add<Scaled>();
    create_tween(n)->property<double>([n] { return n->s; }, [n](const double& v) { n->s = v; }, 0.0,
                                      1.0);
    h.step(0.5);
    h.tree().set_frozen(true);
    h.step(1.0);
    // Had the frozen second counted, the tween would already be at 0.0.
    EXPECT_NEAR(n->s, 0.5, 1e-9);
    h.tree().set_frozen(false);
    h.step(0.5);
    EXPECT_NEAR(n->s, 0.0, 1e-9);
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

// A track that reaches its element through a handle drives it while it lives and touches
// nothing once it has gone, whatever order the two are torn down in.
TEST(SetVia, DrivesTheElementWhileItLivesAndNothingAfter) {
    struct Target : Node {
        double x = -1, y = -1;
        void set_x(double v) { x = v; }
    };
    Harness h;
    auto* target = h.root()->add<Target>();
    auto* player = h.root()->add<AnimationPlayer>("player");
    Animation a("move", 1.0);
    // The player outlives the target here, so the track holds a handle; a plain pointer would
    // dangle once the target is freed.
    a.track<double>(set_via(target->handle<Target>(), &Target::set_x), {{0.0, 0.0}, {1.0, 10.0}});
    a.track<double>(
        set_via<double>(target->handle<Target>(), [](Target& t, const double& v) { t.y = 2 * v; }),
        {{0.0, 0.0}, {1.0, 1.0}});
    player->add(std::move(a));
    player->play("move");
    h.run_for(0.5);
    EXPECT_NEAR(target->x, 5.0, 1e-9);
    EXPECT_NEAR(target->y, 1.0, 1e-9);
    // Freed halfway through the run. The next 0.6 seconds pass the animation's end at 1.0, so the
    // player has to finish with both tracks' target gone.
    target->queue_free();
    h.run_for(0.6);  // the sanitizers see any touch of the freed element
    EXPECT_FALSE(player->is_playing());
}

}  // namespace
}  // namespace lf
