// Lanes, notes, judgement and scoring on the real play layout, stepped frame by frame.
#include <gtest/gtest.h>

#include "engine/canvas/particles.hpp"
#include "engine/canvas/text.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_layout.hpp"

namespace lanefall {
namespace {

using geometry::kNoteSpeed;

// Holds one real scene in a headless harness. A test drops notes with left_hit or right_hit, steps
// a fixed number of frames, presses, then reads the scene's public fields. Frame counts run from
// the spawn: by 74 a note is in its zone, by 88 it has left, at 89 it still exists, and by 99 the
// kill zone has removed it.
struct SceneFixture : ::testing::Test {
    lf::Harness h;
    basic_scene* scene = nullptr;

    // The layout is built before the scene joins the tree. add_child takes ownership, so `scene`
    // is a borrowed pointer, good only while the harness's tree keeps the node.
    void SetUp() override {
        h.tree().service<lf::UiManager>();
        bind_lane_actions(h.tree().input_map());
        auto s = std::make_unique<basic_scene>();
        build_play_layout(*s, {});
        scene = static_cast<basic_scene*>(h.root()->add_child(std::move(s)));
    }
    // Frames until a note spawned now lies inside its zone (600 units of fall and a little).
    void fall_into_zone() { h.step(lf::Harness::kFrame, 74); }
    // Goes through the key binding, unlike hit_left_run, and spends one frame, during which notes
    // keep falling unless the tree is frozen.
    void press_left() {
        h.tap_key(lf::key::A);
        h.step();
    }
    const std::string& label_text() { return scene->ongoing_label->text(); }
    // Both halves matter: current() alone names an animation without saying that it is still
    // running.
    bool playing(lf::AnimationPlayer* p, const char* name) {
        return p->is_playing() && p->current() == name;
    }
    bool playing(const lf::Handle<lf::AnimationPlayer>& p, const char* name) {
        return playing(p.get(), name);
    }
    // Spawns `n` left notes one frame apart and hits each as it arrives.
    void hit_left_run(int n) {
        int spawned = 0, hits = 0;
        // The guard ends the loop if notes stop arriving. For n = 1 it allows 210 frames, well
        // over the 74 or so that a fall takes.
        for (int guard = 0; hits < n && guard < 10 * n + 200; ++guard) {
            if (spawned < n) {
                scene->left_hit();
                ++spawned;
            }
            // Pressing only when the zone holds an entry makes each press count. As many notes are
            // hit as were spawned, so the zone list ends empty and runs add up: 4 and then 1 give
            // a combo of 5.
            if (!scene->left_hited.empty()) {
                scene->left_hited_press();
                ++hits;
            }
            h.step();
        }
        ASSERT_EQ(hits, n);
    }
};

TEST_F(SceneFixture, PressWithAnEmptyZoneChangesNothing) {
    press_left();
    EXPECT_EQ(scene->score, 0);
    EXPECT_EQ(scene->ongoing_num, 0);
    EXPECT_EQ(scene->ongoing_reward, 10);
    EXPECT_EQ(scene->score_label->text(), "得分:0");
    EXPECT_FALSE(scene->ongoing_label->visible());
    EXPECT_FALSE(scene->hit_left_anima->is_playing());
}

TEST_F(SceneFixture, APressHitsTheOldestNoteOnlyAndASecondPressFindsNothing) {
    scene->left_hit();
    h.step(lf::Harness::kFrame, 3);
    scene->left_hit();
    h.step(lf::Harness::kFrame, 74);
    ASSERT_EQ(scene->left_hited.size(), 2u);
    // Taken before the press, which drops the older note's entry from the list while the note
    // itself lives on.
    Note* older = scene->left_hited[0].get();
    Note* newer = scene->left_hited[1].get();
    press_left();
    EXPECT_EQ(scene->score, 10);
    EXPECT_EQ(scene->ongoing_num, 1);
    EXPECT_TRUE(playing(scene->hit_left_anima, "GOOD"));
    EXPECT_TRUE(playing(older->animation_player, "hited"));
    ASSERT_EQ(scene->left_hited.size(), 1u);
    EXPECT_TRUE(scene->left_hited[0].refers_to(newer));
    // Either sign will do: the burst may have stopped emitting while its particles are still
    // alive.
    EXPECT_TRUE(scene->left_particles->emitting() || scene->left_particles->alive_count() > 0);

    press_left();
    press_left();  // nothing left in the zone
    EXPECT_EQ(scene->score, 20);
    EXPECT_EQ(scene->ongoing_num, 2);
}

TEST_F(SceneFixture, FifthHitShowsTheComboLabel) {
    hit_left_run(4);
    EXPECT_FALSE(scene->ongoing_label->visible());
    EXPECT_EQ(label_text(), "连击");
    hit_left_run(1);
    EXPECT_EQ(label_text(), "连击5");
    EXPECT_TRUE(scene->ongoing_label->visible());
}

TEST_F(SceneFixture, UnbrokenRunOfAHundredAndTierBoundaries) {
    struct Step {
        int hits_before;
        std::int64_t pays;
    };
    // Each hit is paid at the tier of the combo before it.
    for (Step s :
         {Step{49, 10}, Step{50, 15}, Step{69, 15}, Step{70, 25}, Step{99, 25}, Step{100, 30}}) {
        // A bare scene, with no layout and no tree, so set_ongoing_num has to work without them.
        // The count climbs one by one as in play: after 49 calls the 50th hit still pays 10, after
        // 50 the 51st pays 15.
        basic_scene probe;
        for (int i = 1; i <= s.hits_before; ++i) probe.set_ongoing_num(i);
        EXPECT_EQ(probe.ongoing_reward, s.pays) << "hit " << s.hits_before + 1;
    }
    hit_left_run(100);
    // 50 hits at 10, 20 at 15 and 30 at 25: 500 + 300 + 750 = 1550. The 30 tier, reached at combo
    // 100, pays only from the next hit.
    EXPECT_EQ(scene->score, 1550);
    EXPECT_EQ(scene->ongoing_num, 100);
    EXPECT_EQ(scene->high_hited, 100);
    EXPECT_EQ(scene->ongoing_reward, 30);
    EXPECT_EQ(scene->score_label->text(), "得分:1550");
}

TEST_F(SceneFixture, MissAfter120HitsInTheRightLane) {
    // The combo is shared by both lanes, so a miss on the right must end a run made on the left.
    // Every left note was hit, which leaves the right note as the only possible miss.
    hit_left_run(120);
    const std::int64_t score = scene->score;
    scene->right_hit();
    h.step(lf::Harness::kFrame, 74);
    ASSERT_EQ(scene->right_hited.size(), 1u);
    Note* missed = scene->right_hited[0].get();
    h.step(lf::Harness::kFrame, 14);  // through the zone unpressed
    EXPECT_TRUE(scene->right_hited.empty());
    EXPECT_EQ(scene->ongoing_num, 0);
    EXPECT_EQ(scene->ongoing_reward, 10);
    EXPECT_EQ(scene->high_hited, 120);
    EXPECT_EQ(scene->score, score);
    EXPECT_FALSE(scene->ongoing_label->visible());
    EXPECT_TRUE(playing(scene->hit_right_anima, "MISS"));
    EXPECT_FALSE(missed->animation_player->is_playing());  // no "easer" on the right
}

// With no combo to break, the miss still shows: the lane plays MISS and the note its own "easer",
// while the numbers stay as they were.
TEST_F(SceneFixture, LeftMissAtComboZeroPlaysEaserAndChangesNoCount) {
    scene->left_hit();
    h.step(lf::Harness::kFrame, 74);
    Note* n = scene->left_hited.at(0).get();
    h.step(lf::Harness::kFrame, 14);
    EXPECT_TRUE(playing(scene->hit_left_anima, "MISS"));
    EXPECT_TRUE(playing(n->animation_player, "easer"));
    EXPECT_EQ(scene->score, 0);
    EXPECT_EQ(scene->high_hited, 0);
    EXPECT_EQ(scene->ongoing_reward, 10);
}

TEST_F(SceneFixture, HitNoteLeavesTheZoneQuietlyAndDiesInTheKillZone) {
    scene->left_hit();
    h.step(lf::Harness::kFrame, 74);
    // A handle, not a raw pointer, because the test outlives the note: it turns false once the
    // note is destroyed.
    lf::Handle<Note> n = scene->left_hited.at(0);
    press_left();
    h.step(lf::Harness::kFrame, 12);  // leaves the zone
    EXPECT_EQ(scene->ongoing_num, 1);
    // GOOD may have run out by now, so a stopped player is accepted too; the next check rules out
    // a MISS that has already finished.
    EXPECT_TRUE(playing(scene->hit_left_anima, "GOOD") || !scene->hit_left_anima->is_playing());
    EXPECT_NE(scene->hit_left_anima->current(), "MISS");
    EXPECT_TRUE(n);
    h.step(lf::Harness::kFrame, 12);
    EXPECT_FALSE(n);  // the kill zone took it
}

TEST_F(SceneFixture, HeadEntryWhoseNoteIsGoneSpendsOnePress) {
    scene->left_hit();
    h.step(lf::Harness::kFrame, 4);
    scene->left_hit();
    h.step(lf::Harness::kFrame, 74);
    ASSERT_EQ(scene->left_hited.size(), 2u);
    // Freeing a note does not remove its entry from the list. The dead entry stays at the head,
    // and the first press uses it up without scoring or reaching the live note behind it.
    scene->left_hited[0]->queue_free();
    h.step();
    press_left();
    EXPECT_EQ(scene->score, 0);
    EXPECT_EQ(scene->left_hited.size(), 1u);
    EXPECT_FALSE(scene->hit_left_anima->is_playing());
    press_left();
    EXPECT_EQ(scene->score, 10);
}

TEST_F(SceneFixture, FrozenSceneIgnoresPressesAndNotesStandStill) {
    scene->left_hit();
    h.step(lf::Harness::kFrame, 74);
    ASSERT_EQ(scene->left_hited.size(), 1u);
    const double y = scene->left_hited[0]->position().y;
    h.tree().set_frozen(true);
    press_left();
    // Unfrozen, these 60 frames would carry the note far past the zone. It must not move at all,
    // which is why the press after thawing still finds it.
    h.step(lf::Harness::kFrame, 60);
    EXPECT_EQ(scene->score, 0);
    EXPECT_EQ(scene->left_hited[0]->position().y, y);
    h.tree().set_frozen(false);
    press_left();
    EXPECT_EQ(scene->score, 10);
}

TEST_F(SceneFixture, EveryLaneInputPressesItsLane) {
    struct Case {
        lf::InputEvent press;
        Lane lane;
    };
    using lf::InputEvent;
    const Lane L = Lane::left, R = Lane::right;
    const lf::Vec2 left_pad{geometry::kLeftLaneX, geometry::kHitLineY + 40};
    const lf::Vec2 right_pad{geometry::kRightLaneX, geometry::kHitLineY + 40};
    const Case cases[] = {
        {InputEvent::key_press(lf::key::A), L},
        {InputEvent::key_press(lf::key::F), L},
        {InputEvent::key_press(lf::key::Left), L},
        {InputEvent::gamepad_button(lf::pad::LeftShoulder, true), L},
        {InputEvent::gamepad_button(lf::pad::DpadLeft, true), L},
        {InputEvent::key_press(lf::key::D), R},
        {InputEvent::key_press(lf::key::J), R},
        {InputEvent::key_press(lf::key::Right), R},
        {InputEvent::gamepad_button(lf::pad::RightShoulder, true), R},
        {InputEvent::gamepad_button(lf::pad::DpadRight, true), R},
        {InputEvent::pointer_button(left_pad, true), L},
        {InputEvent::pointer_button(right_pad, true), R},
    };
    for (const Case& c : cases) {
        if (c.lane == L)
            scene->left_hit();
        else
            scene->right_hit();
        h.step(lf::Harness::kFrame, 78);
        const std::int64_t before = scene->ongoing_num;
        h.push(c.press);
        // The pointer is released at the same spot within the frame; otherwise the left pad's
        // press would still be held when the right pad's case begins.
        if (c.press.type == lf::InputType::PointerButton)
            h.push(lf::InputEvent::pointer_button(c.press.pos, false));
        h.step();
        EXPECT_EQ(scene->ongoing_num, before + 1)
            << "key " << c.press.key << " button " << c.press.button;
        // 78 + 1 + 30 = 109 frames since the spawn, past the kill zone, so the next case starts
        // with an empty field.
        h.step(lf::Harness::kFrame, 30);  // the note clears the field
    }
}

TEST_F(SceneFixture, NotesFallAtTheirSpeedInScreenUnits) {
    scene->right_hit();
    auto* n = dynamic_cast<Note*>(scene->right_spawn->child(0));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->position().y, 0.0);  // starts at the spawn point
    h.step(lf::Harness::kFrame, 60);
    // Positions are relative to the spawn point, and 60 frames make one second, so the distance
    // fallen equals the speed.
    EXPECT_NEAR(n->position().y, kNoteSpeed, 1e-6);
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

// A hit note's picture settles on its line and flashes there, early or late, while its body falls
// on to the kill zone: nothing slides over the key boxes.
TEST_F(SceneFixture, AHitNoteEndsOnItsLineWhileItsBodyFallsOn) {
    for (int early : {74, 78, 82}) {
        scene->left_hit();
        h.step(lf::Harness::kFrame, early);
        lf::Handle<Note> n = scene->left_hited.at(0);
        // Where the body will be once press_left has run its own frame, hence the one extra frame
        // of fall.
        const double hit_at = n->position().y + kNoteSpeed * lf::Harness::kFrame;
        press_left();
        for (int f = 0; f < 6; ++f) {  // the settle takes 0.08 s
            h.step(lf::Harness::kFrame, 1);
            ASSERT_TRUE(n);
            const lf::CanvasItem* picture = n->find_as<lf::CanvasItem>("look");
            // The picture is a child of the note, so its offset is added to the body's position;
            // without a "look" child the body's position stands for it.
            const double shown = n->position().y + (picture ? picture->position().y : 0.0);
            EXPECT_NEAR(shown, n->shown_y(), 1e-9);
            // An early hit may still sink to the line, so the line is its limit. A late one starts
            // below the line and may only come back up from where it was hit.
            EXPECT_LE(shown, std::max(hit_at, geometry::kHitDistance) + 1e-6) << "frame " << f;
        }
        EXPECT_NEAR(n->shown_y(), geometry::kHitDistance, 1e-6);
        EXPECT_GT(n->position().y, geometry::kHitDistance + 20);  // the body fell on
        h.step(lf::Harness::kFrame, 20);
        EXPECT_FALSE(n);  // and the kill zone took it
    }
}

}  // namespace
}  // namespace lanefall
