// The transition layer's states and the ways a fade-out, a reveal and a direct switch interact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/screen_registry.hpp"
#include "engine/testing/harness.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {
namespace {

using State = ZhuanchangWorld::State;

// Screens that record their entry and, like the real ones, may ask for the reveal.
struct FakeScreen : lf::Node {
    // The node is named "screen" whatever its id, so tests tell screens apart by the logged id.
    // The log is not owned and must outlive the screen's entry.
    FakeScreen(std::string id, bool reveal, std::vector<std::string>* log)
        : lf::Node("screen"), id(std::move(id)), reveal(reveal), log(log) {}
    // The id is logged before the reveal is asked for. The transition layer is looked up under the
    // root, so it must have been added before a revealing screen enters.
    void on_enter() override {
        log->push_back(id);
        if (reveal) tree()->root()->find_as<ZhuanchangWorld>(ZhuanchangWorld::kName)->play_show();
    }
    std::string id;
    bool reveal;
    std::vector<std::string>* log;
};

struct TransitionFixture : ::testing::Test {
    lf::Harness h;
    lf::ScreenRegistry reg;
    std::vector<std::string> entered;
    ZhuanchangWorld* world = nullptr;
    static constexpr double kFade = ZhuanchangWorld::kFadeSeconds;

    void SetUp() override {
        for (auto [id, reveal] : {std::pair{"ui_bujian/start", false},
                                  {"scene/options", true},
                                  {"scene/thanks", true},
                                  {"scene/专辑", true},
                                  {"scene/wutai_scene/NO rightcopy_1", true},
                                  {"scene/music_play_scene/ song", true}}) {
            // A copy for the factory to capture by value, since it runs long after this loop has
            // ended.
            std::string sid = id;
            reg.add(sid, [this, sid, reveal] {
                return std::make_unique<FakeScreen>(sid, reveal, &entered);
            });
        }
        h.tree().set_screen_registry(&reg);
        // The layer goes in before the first screen. That screen does not ask for a reveal, so
        // each test starts in Clear, with "ui_bujian/start" already first in the log.
        world = h.root()->add<ZhuanchangWorld>();
        h.tree().change_screen_now("ui_bujian/start");
    }
    const std::string& screen() { return h.tree().current_screen_id(); }
};

TEST_F(TransitionFixture, FadeOutSwitchesAtItsEndAndTheNewScreenUncoversItself) {
    EXPECT_EQ(world->state(), State::Clear);
    EXPECT_EQ(world->cover(), 0.0);
    world->play_bleak("scene/options");
    EXPECT_EQ(world->state(), State::Covering);
    h.run_for(kFade / 2);
    EXPECT_GT(world->cover(), 0.2);
    EXPECT_LT(world->cover(), 0.8);
    EXPECT_EQ(screen(), "ui_bujian/start");
    // The extra microsecond carries the clock past the end of the fade, so that rounding in the
    // summed steps cannot leave it just short.
    h.run_for(kFade / 2 + 1e-6);
    EXPECT_EQ(screen(), "scene/options");
    // The new screen called play_show while it was being entered, so Covered has already been
    // passed. The cover is still full because the reveal has only begun.
    EXPECT_EQ(world->state(), State::Uncovering);
    EXPECT_DOUBLE_EQ(world->cover(), 1.0);
    h.run_for(kFade + 0.02);
    EXPECT_EQ(world->state(), State::Clear);
    EXPECT_EQ(world->cover(), 0.0);
    EXPECT_EQ(entered, (std::vector<std::string>{"ui_bujian/start", "scene/options"}));
}

// A second request replaces the target but not the clock: the switch comes one kFade after the
// first call, not one and a half. The log shows that the first target was never entered.
TEST_F(TransitionFixture, TwoFadeOutsInARowSwitchOnceToTheSecondTarget) {
    world->play_bleak("scene/options");
    h.run_for(kFade / 2);
    world->play_bleak("scene/thanks");
    h.run_for(kFade / 2 + 1e-6);  // the first request's timing holds
    EXPECT_EQ(screen(), "scene/thanks");
    h.run_for(2.0);
    EXPECT_EQ(entered, (std::vector<std::string>{"ui_bujian/start", "scene/thanks"}));
}

TEST_F(TransitionFixture, DirectSwitchDuringAFadeOutDoesNotCancelIt) {
    world->play_bleak("scene/wutai_scene/NO rightcopy_1");
    h.run_for(kFade / 4);
    h.tree().change_screen("ui_bujian/start");
    // The direct switch is carried out in this step. The start screen asks for no reveal, so the
    // fade-out goes on beneath it.
    h.step();
    EXPECT_EQ(world->state(), State::Covering);
    h.run_for(kFade);
    EXPECT_EQ(screen(), "scene/wutai_scene/NO rightcopy_1");
    // The start screen from SetUp, the start screen again from the direct switch, then the
    // fade-out's target.
    EXPECT_EQ(entered.size(), 3u);
}

// Unlike the start screen in the test before, this one calls play_show on entry. That turns the
// layer to Uncovering and the pending target is forgotten: even after two seconds the album screen
// has not been entered.
TEST_F(TransitionFixture, RevealDuringAFadeOutCancelsTheSwitch) {
    world->play_bleak("scene/专辑");
    h.run_for(kFade / 2);
    h.tree().change_screen("scene/music_play_scene/ song");  // reveals on entry
    h.step();
    EXPECT_EQ(world->state(), State::Uncovering);
    h.run_for(2.0);
    EXPECT_EQ(screen(), "scene/music_play_scene/ song");
    EXPECT_EQ(world->state(), State::Clear);
}

TEST_F(TransitionFixture, StateTableRows) {
    // Clear + reveal covers at once, then uncovers.
    world->play_show();
    EXPECT_EQ(world->state(), State::Uncovering);
    EXPECT_DOUBLE_EQ(world->cover(), 1.0);
    h.run_for(kFade / 2);
    const double half = world->cover();
    world->play_show();  // runs on
    // A second reveal that started over would put the cover back to 1.
    EXPECT_DOUBLE_EQ(world->cover(), half);
    // Uncovering + fade-out: the reveal is abandoned, the fade-out starts from its beginning.
    world->play_bleak("scene/thanks");
    EXPECT_EQ(world->state(), State::Covering);
    // The cover drops from about half to 0 at once, since a fade-out does not pick up from where
    // the reveal had got to.
    EXPECT_DOUBLE_EQ(world->cover(), 0.0);
    // Covered: the switch was made and nobody asked for the reveal yet.
    world->play_bleak("ui_bujian/start");
    // No time has passed since the request for "scene/thanks", so the new target simply replaces
    // it. The start screen never calls play_show, which is what leaves the layer resting in
    // Covered.
    h.run_for(kFade + 1e-6);
    EXPECT_EQ(world->state(), State::Covered);
    EXPECT_DOUBLE_EQ(world->cover(), 1.0);
    world->play_show();
    EXPECT_EQ(world->state(), State::Uncovering);
}

// Both halves are run: if the freeze held the layer back after the switch, the screen would stay
// black.
TEST_F(TransitionFixture, RunsWhileTheTreeIsFrozen) {
    h.tree().set_frozen(true);
    world->play_bleak("scene/thanks");
    h.run_for(kFade + 1e-6);
    EXPECT_EQ(screen(), "scene/thanks");
    h.run_for(kFade + 0.02);
    EXPECT_EQ(world->state(), State::Clear);
}

TEST_F(TransitionFixture, UnknownTargetUncoversInsteadOfStayingBlack) {
    world->play_bleak("scene/nowhere");
    h.run_for(kFade + 1e-6);
    // No screen was entered, so nobody could ask for the reveal. The layer has to start it on its
    // own.
    EXPECT_EQ(screen(), "ui_bujian/start");
    h.run_for(kFade + 0.02);
    EXPECT_EQ(world->state(), State::Clear);
}

// What a route prepares: which target it was made for, and whether it still lives.
struct Made {
    // The list is not owned and must outlive the object, because the destructor still writes to
    // it.
    Made(std::string id, std::vector<std::string>* gone) : id(std::move(id)), gone(gone) {}
    std::string id;
    std::vector<std::string>* gone;
    // Runs when the last shared_ptr goes, so an entry in the list means that neither the registry
    // nor a builder still holds the preparation.
    ~Made() { gone->push_back(id); }
};

struct PreparedFixture : TransitionFixture {
    std::vector<std::string> prepared, dropped, built_with;

    // The base comes first: it sets up the registry, the layer and the start screen. These two
    // routes are added afterwards and have two steps, one that prepares and one that builds the
    // screen from the result.
    void SetUp() override {
        TransitionFixture::SetUp();
        for (const char* id : {"scene/music_play_scene/a", "scene/music_play_scene/b"}) {
            const std::string sid = id;
            reg.add<Made>(
                sid,
                [this, sid](const lf::SceneTree&) {
                    prepared.push_back(sid);
                    return std::make_shared<Made>(sid, &dropped);
                },
                [this, sid](std::shared_ptr<Made> made) {
                    // The builder must cope with a null pointer, which it gets when the screen is
                    // switched to without a preparation. The log then says "nothing".
                    built_with.push_back(made ? made->id : "nothing");
                    return std::make_unique<FakeScreen>(sid, true, &entered);
                });
        }
    }
};

TEST_F(PreparedFixture, TheFadeOutPreparesItsTargetAtOnceAndTheScreenIsBuiltWithIt) {
    world->play_bleak("scene/music_play_scene/a");
    // No time has run yet, so the preparation was started by play_bleak itself and has the whole
    // fade to finish in.
    EXPECT_EQ(prepared, (std::vector<std::string>{"scene/music_play_scene/a"}));
    EXPECT_TRUE(reg.prepared("scene/music_play_scene/a"));
    // Asked again for the same target, the running preparation is kept.
    world->play_bleak("scene/music_play_scene/a");
    EXPECT_EQ(prepared.size(), 1u);
    h.run_for(kFade + 1e-6);
    EXPECT_EQ(screen(), "scene/music_play_scene/a");
    EXPECT_EQ(built_with, (std::vector<std::string>{"scene/music_play_scene/a"}));
    // Building the screen took the preparation out of the registry, so a later visit cannot get a
    // used one.
    EXPECT_FALSE(reg.prepared("scene/music_play_scene/a"));
}

TEST_F(PreparedFixture, AChangedTargetDropsTheUnusedPreparation) {
    world->play_bleak("scene/music_play_scene/a");
    h.run_for(kFade / 2);
    world->play_bleak("scene/music_play_scene/b");
    // Dropped in the second call itself, not at the switch: half the fade is still to come.
    EXPECT_EQ(dropped, (std::vector<std::string>{"scene/music_play_scene/a"}));
    h.run_for(kFade / 2 + 1e-6);
    EXPECT_EQ(screen(), "scene/music_play_scene/b");
    EXPECT_EQ(built_with, (std::vector<std::string>{"scene/music_play_scene/b"}));

    // A target without a preparation drops one too, and so does a switch elsewhere.
    world->play_bleak("scene/music_play_scene/a");
    world->play_bleak("scene/options");
    EXPECT_EQ(dropped.back(), "scene/music_play_scene/a");
    world->play_bleak("scene/music_play_scene/b");
    // A direct switch to a while b is prepared. The preparation for b is dropped, and a is built
    // with "nothing" because its own was dropped when the target changed to the options.
    h.tree().change_screen("scene/music_play_scene/a");
    h.step();
    EXPECT_EQ(dropped.back(), "scene/music_play_scene/b");
    EXPECT_EQ(built_with.back(), "nothing");
}

// Preparing belongs to the fade-out. change_screen_now goes straight to the builder, and the
// prepare step is not run even though the route has one.
TEST_F(PreparedFixture, ADirectSwitchBuildsWithoutPreparation) {
    h.tree().change_screen_now("scene/music_play_scene/b");
    EXPECT_EQ(built_with, (std::vector<std::string>{"nothing"}));
    EXPECT_TRUE(prepared.empty());
}

}  // namespace
}  // namespace lanefall
