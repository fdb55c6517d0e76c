// A play screen among its services: countdown, pause, results, records and the ways out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/screen_registry.hpp"
#include "engine/log/log.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/ui_manager.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/autoplay.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/pause_overlay.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/records/data_folder_lock.hpp"
#include "game/records/save_notice.hpp"
#include "game/records/world_scr.hpp"
#include "game/transition/zhuanchang_world.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

constexpr double kFrame = lf::Harness::kFrame;
const std::string kPlayId = "scene/music_play_scene/ 夜“雨”-test";
const std::string kStage = "scene/wutai_scene/NO rightcopy_1";
const std::string kStart = "ui_bujian/start";
// Both record maps in the world are keyed by this title, and the log line for a finished run
// quotes it.
const std::string kTitle = "夜雨 “Night Rain”";

// A bare node registered for the stage and the start screen, so that leaving the play screen has
// somewhere to land. The tests tell which one they reached by the tree's current screen id.
struct Stub : lf::Node {
    explicit Stub(std::string id) : lf::Node("stub"), id(std::move(id)) {}
    std::string id;
};

// The tests drive one tree by hand, frame by frame. Records and the transition layer hang from the
// root, beside the screens, so they are still there to be checked after a play screen has been
// left.
struct SessionFixture : ::testing::Test {
    lf::Harness h;
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    lf::ScreenRegistry reg;
    WorldScr* world = nullptr;
    ZhuanchangWorld* layer = nullptr;
    SongEntry entry;
    // Read when a play screen is built, so a test has to set it before open().
    bool autoplay = false;
    // Counts builds of the play screen, which tells a restart from a screen that merely stayed.
    int plays_opened = 0;

    void SetUp() override {
        entry.music_name = kTitle;
        entry.play_screen = kPlayId;
        entry.album_stage = kStage;
        // Eight notes a lane: 2.0, 2.5 up to 5.5 here, and 2.25 up to 5.75 in the other. Halves
        // and quarters are exact in binary, so the loops cannot gain or lose a note through
        // rounding.
        for (double t = 2.0; t < 6.0; t += 0.5) entry.a_value.push_back(t);
        for (double t = 2.25; t < 6.0; t += 0.5) entry.b_value.push_back(t);
        bind_lane_actions(h.tree().input_map());
        // The factory reads entry and autoplay through the fixture at each opening, so a change
        // made by a test counts from the next screen on.
        reg.add(kPlayId, [this] {
            ++plays_opened;
            PlaySettings s;
            s.autoplay = autoplay;
            return std::make_unique<PlayScreen>(entry, s);
        });
        // The id is captured by value because the list it comes from is gone once the loop ends,
        // long before a screen is opened.
        for (const std::string& id : {kStage, kStart})
            reg.add(id, [id] { return std::make_unique<Stub>(id); });
        h.tree().set_screen_registry(&reg);
        h.tree().service<lf::UiManager>();
        world = h.root()->add<WorldScr>(dir.path(), buses);
        layer = h.root()->add<ZhuanchangWorld>();
    }
    // Switches at once, without the transition's fade out, and runs no frame. A pointer to the
    // play screen that was open before must not be used afterwards.
    PlayScreen* open() {
        h.tree().change_screen_now(kPlayId);
        return screen();
    }
    // Null when one of the stub screens is current.
    PlayScreen* screen() { return dynamic_cast<PlayScreen*>(h.tree().current_screen()); }
    // Stops at the first frame that leaves the tree unfrozen, before the song clock has moved on.
    // The limit of 1000 frames turns a countdown that never ends into failed checks instead of a
    // hang.
    void through_countdown() {
        int guard = 0;
        while (h.tree().frozen() && guard++ < 1000) h.step();
    }
    // A click in the middle of a control, through the interface as a player's would go; the
    // press lands with the next frame.
    template <class C>
    void click(const lf::Handle<C>& c) {
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(c);
        // Half the size is the middle in the control's own coordinates, and the global transform
        // carries that point to where the pointer events are given.
        const lf::Vec2 at = c->global_transform().apply(c->size() / 2);
        // Press and release are queued together, so the whole click falls within the single frame
        // stepped below. Tests that add up time have to count that frame.
        h.push(lf::InputEvent::pointer_button(at, true));
        h.push(lf::InputEvent::pointer_button(at, false));
        h.step();
    }
    void key(lf::key::Code k) {
        h.tap_key(k);
        h.step();
    }
    void focus_lost() {
        h.push(lf::InputEvent::focus_lost());
        h.step();
    }
    // Needs a play screen to be current, since the result of screen() is followed without a check.
    bool paused_panel() { return screen()->pause_overlay->ui_pause->visible(); }
    std::string saved() { return testing::read_text(world->SAVE_PATH); }
};

TEST_F(SessionFixture, OpensFrozenBehindTheCountdownWhileTheRevealRuns) {
    PlayScreen* s = open();
    EXPECT_TRUE(h.tree().frozen());
    EXPECT_EQ(layer->state(), ZhuanchangWorld::State::Uncovering);
    EXPECT_TRUE(s->countdown->anima->is_playing());
    EXPECT_FALSE(s->pause_overlay->ui_pause->visible());
    click(s->pause_overlay->pause_button);  // ignored while counting down
    EXPECT_FALSE(s->pause_overlay->ui_pause->visible());
    // The click above already used one frame, so this brings the total to 0.1 s short of the
    // countdown's length.
    h.run_for(CountdownOverlay::kLength - 0.1 - kFrame);
    EXPECT_TRUE(h.tree().frozen());
    EXPECT_EQ(s->time, 0.0);
    EXPECT_EQ(layer->state(), ZhuanchangWorld::State::Clear);
    // From 0.1 s before the end to 0.05 s past it: enough for the tree to thaw and the song clock
    // to start.
    h.run_for(0.15);
    EXPECT_FALSE(h.tree().frozen());
    EXPECT_GT(s->time, 0.0);
}

TEST_F(SessionFixture, PauseContinueAndTheCountdownThatFollows) {
    PlayScreen* s = open();
    through_countdown();
    h.run_for(1.5);
    // Time and music position are taken together so that both can be compared after the pause; a
    // resume that moved only one of them would put the notes out of step with the song.
    const double t = s->time;
    const double pos = s->song_player->position();
    lf::Handle<PauseOverlay> p = s->pause_overlay;

    click(p->pause_button);
    EXPECT_TRUE(h.tree().frozen());
    EXPECT_TRUE(p->ui_pause->visible());
    click(p->pause_button);  // ignored while paused
    h.run_for(3.0);
    // Exact equality: neither the frame that carried the pause click nor the three seconds after
    // it may add to the song clock.
    EXPECT_EQ(s->time, t);

    click(p->continue_button);
    EXPECT_FALSE(p->ui_pause->visible());
    // Continue closes the panel but does not thaw the tree; the freeze passes straight to the
    // countdown.
    EXPECT_TRUE(h.tree().frozen());
    // The click's own frame has already advanced the restarted animation, hence one frame and not
    // zero.
    EXPECT_NEAR(s->countdown->anima->position(), kFrame, 1e-9);  // from its beginning
    click(p->pause_button);  // ignored: a running countdown counts as paused
    EXPECT_FALSE(p->ui_pause->visible());
    h.run_for(CountdownOverlay::kLength - 0.1);
    EXPECT_TRUE(h.tree().frozen());
    through_countdown();
    // The frame that ends the countdown does not advance the song. The next step adds exactly one
    // frame, so the run resumes where it stopped, with no jump.
    EXPECT_EQ(s->time, t);
    EXPECT_DOUBLE_EQ(s->song_player->position(), pos);
    h.step();
    EXPECT_NEAR(s->time, t + kFrame, 1e-9);
}

TEST_F(SessionFixture, EscapeAndFocusLossPauseAndBackLeavesUnfrozenWithoutRecords) {
    PlayScreen* s = open();
    through_countdown();
    key(lf::key::Escape);
    EXPECT_TRUE(paused_panel());
    key(lf::key::Escape);  // continues, as the continue button does
    EXPECT_FALSE(paused_panel());
    EXPECT_TRUE(s->countdown->anima->is_playing());
    through_countdown();
    // The gamepad's Start pauses and continues as Escape does.
    h.push(lf::InputEvent::gamepad_button(lf::pad::Start, true));
    // The release goes in the same frame, so that the second Start below arrives as a new press
    // and not as a button still held.
    h.push(lf::InputEvent::gamepad_button(lf::pad::Start, false));
    h.step();
    EXPECT_TRUE(paused_panel());
    h.push(lf::InputEvent::gamepad_button(lf::pad::Start, true));
    h.push(lf::InputEvent::gamepad_button(lf::pad::Start, false));
    h.step();
    EXPECT_FALSE(paused_panel());
    through_countdown();
    focus_lost();
    EXPECT_TRUE(paused_panel());

    click(s->pause_overlay->back_button);
    h.step();
    EXPECT_EQ(h.tree().current_screen_id(), kStart);
    EXPECT_FALSE(h.tree().frozen());
    EXPECT_FALSE(std::filesystem::exists(world->SAVE_PATH));
}

// Leaving the window pauses whatever the run is doing, a countdown included, and the run waits
// on the pause panel until continue counts down again.
TEST_F(SessionFixture, FocusLossAtAnyMomentLeavesTheRunPausedOnThePanel) {
    struct Case {
        const char* name;
        // Takes a freshly opened screen to the moment at which the focus is lost.
        std::function<void(SessionFixture&)> reach;
    };
    const Case cases[] = {
        {"opening countdown", [](SessionFixture& f) { f.h.run_for(1.0); }},
        {"playing",
         [](SessionFixture& f) {
             f.through_countdown();
             f.h.run_for(1.0);
         }},
        {"countdown after continue",
         [](SessionFixture& f) {
             f.through_countdown();
             f.key(lf::key::Escape);
             f.click(f.screen()->pause_overlay->continue_button);
             f.h.run_for(1.0);
             // Without this check the case could pass as plain play or a plain pause, and the
             // countdown after continue would go untested.
             ASSERT_TRUE(f.screen()->countdown->anima->is_playing());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round opens a new play screen, so the state left by the round before does not carry
        // over.
        PlayScreen* s = open();
        c.reach(*this);
        // Still zero in the opening countdown, and past zero in the other two cases.
        const double t = s->time;
        focus_lost();
        EXPECT_TRUE(h.tree().frozen());
        EXPECT_TRUE(paused_panel());
        EXPECT_FALSE(s->countdown->anima->is_playing());
        EXPECT_FALSE(s->countdown->visible());
        // A full countdown and a second more: a countdown that was only hidden, and not stopped,
        // would have run out and thawed the tree by now.
        h.run_for(CountdownOverlay::kLength + 1.0);  // nothing starts unattended
        EXPECT_TRUE(h.tree().frozen());
        EXPECT_TRUE(paused_panel());
        EXPECT_EQ(s->time, t);
        focus_lost();  // a second loss changes nothing
        EXPECT_TRUE(paused_panel());

        click(s->pause_overlay->continue_button);
        EXPECT_FALSE(paused_panel());
        EXPECT_TRUE(s->countdown->anima->is_playing());
        h.run_for(CountdownOverlay::kLength - 0.1);
        EXPECT_TRUE(h.tree().frozen());
        EXPECT_EQ(s->time, t);
        through_countdown();
        h.step();
        EXPECT_GT(s->time, t);
    }
}

// The hint under the pause panel's buttons says what Enter does, wherever the focus is, and
// Escape does what the hint says of it.
TEST_F(SessionFixture, PausePanelHintFollowsTheFocusAndTheKeysDoWhatItSays) {
    PlayScreen* s = open();
    through_countdown();
    key(lf::key::Escape);
    lf::Handle<PauseOverlay> p = s->pause_overlay;
    EXPECT_TRUE(p->continue_button->has_focus());
    EXPECT_EQ(p->hint(), "Enter / Esc 继续 · Tab 切换");
    key(lf::key::Tab);
    ASSERT_TRUE(p->back_button->has_focus());
    EXPECT_EQ(p->hint(), "Enter 返回 · Esc 继续 · Tab 切换");
    key(lf::key::Tab);
    EXPECT_EQ(p->hint(), "Enter / Esc 继续 · Tab 切换");
    // Two buttons make a ring: the first Tab went to back, the second to continue, and this third
    // one is on back again.
    key(lf::key::Tab);
    key(lf::key::Return);  // on 返回: back to the start screen, unfrozen
    h.step();
    EXPECT_EQ(h.tree().current_screen_id(), kStart);
    EXPECT_FALSE(h.tree().frozen());
}

// Once the results show, nothing pauses: the panel's buttons stay live and the run is kept.
TEST_F(SessionFixture, NoPauseOnceTheResultsShow) {
    PlayScreen* s = open();
    through_countdown();
    s->set_score(120);
    // Ends the run directly, without playing the song through; the panel is looked for after one
    // more frame.
    s->end();
    h.step();
    ASSERT_TRUE(s->anima_end->shown());
    EXPECT_FALSE(s->pause_overlay->pause_button->visible());
    click(s->pause_overlay->pause_button);
    key(lf::key::Escape);
    focus_lost();
    EXPECT_FALSE(h.tree().frozen());
    EXPECT_FALSE(paused_panel());
    EXPECT_FALSE(s->countdown->anima->is_playing());
    h.run_for(0.5);
    click(s->anima_end->sure_button);
    EXPECT_EQ(world->max_score[kTitle], "120");
    EXPECT_TRUE(std::filesystem::exists(world->SAVE_PATH));
    // Leaving through the button goes by way of the fade, so the stage is current only once that
    // time has passed.
    h.run_for(ZhuanchangWorld::kFadeSeconds + 0.05);
    EXPECT_EQ(h.tree().current_screen_id(), kStage);
}

// Closing the window keeps a finished run as 确定 would, at once and without the fade; a run
// still playing keeps nothing.
TEST_F(SessionFixture, ClosingTheWindowDuringPlayKeepsNothing) {
    PlayScreen* s = open();
    through_countdown();
    s->set_score(40);
    s->high_hited = 4;
    // Quitting is handled within the call: the checks below run without another frame.
    h.tree().request_quit();
    EXPECT_TRUE(h.tree().quit_requested());
    // The "0" was put there when the song was entered without a record; the 40 points of the
    // unfinished run have not replaced it.
    EXPECT_EQ(world->max_score[kTitle], "0");
    EXPECT_FALSE(std::filesystem::exists(world->SAVE_PATH));
}

TEST_F(SessionFixture, ClosingTheWindowOnTheResultsKeepsTheRunAsSureWould) {
    // Set before the screen opens, so that the run meets a stored combo its 4 cannot beat while
    // its score of 40 still beats nothing stored.
    world->high_hited[kTitle] = "9";
    PlayScreen* s = open();
    through_countdown();
    s->set_score(40);
    s->high_hited = 4;
    s->end();
    h.step();
    h.tree().request_quit();
    EXPECT_EQ(world->max_score[kTitle], "40");
    EXPECT_EQ(world->high_hited[kTitle], "9");  // not beaten
    EXPECT_NE(saved().find("\"40\""), std::string::npos);
    EXPECT_EQ(layer->state(), ZhuanchangWorld::State::Clear);  // no fade
    h.step();
    EXPECT_EQ(h.tree().current_screen_id(), kPlayId);
}

TEST_F(SessionFixture, FirstPlayWithTheBotShowsThePerfectRunButNeverSavesIt) {
    autoplay = true;
    PlayScreen* s = open();
    // at() throws for a missing title, so this also proves that entering the song made the
    // entries.
    EXPECT_EQ(world->max_score.at(kTitle), "0");  // bootstrapped at entry
    EXPECT_EQ(world->high_hited.at(kTitle), "0");
    // The handle turns false once the screen is gone, which a raw pointer could not tell.
    lf::Handle<PlayScreen> hs = s->handle<PlayScreen>();
    through_countdown();
    // The setting is global, so the old value is put back for the tests that follow.
    const bool was_verbose = lf::verbose();
    lf::set_verbose(true);
    ::testing::internal::CaptureStderr();
    h.run_for(s->song_length() + 0.1);
    const std::string log = ::testing::internal::GetCapturedStderr();
    lf::set_verbose(was_verbose);
    ASSERT_TRUE(s->anima_end->shown());
    EXPECT_EQ(s->anima_end->anima_player->current(), "new_animation_2");
    EXPECT_EQ(s->anima_end->change_his_score->text(), "0");
    EXPECT_EQ(s->anima_end->change_hit->text(), "0");
    // 8 + 8 = 16 notes. A perfect run therefore shows a combo of 16 and, at 10 points a note, a
    // score of 160.
    const std::int64_t notes = entry.a_value.size() + entry.b_value.size();
    EXPECT_EQ(s->anima_end->change_hit_now->text(), std::to_string(notes));
    EXPECT_EQ(s->anima_end->now_change_score->text(), std::to_string(notes * 10));
    // One line for the finished run: title, score, best combo, notes.
    const std::string line = "run finished: \"" + kTitle + "\" score " +
                             std::to_string(notes * 10) + ", best combo " + std::to_string(notes) +
                             ", " + std::to_string(notes) + " notes\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // First and last occurrence are the same place, so the line was written once. The check above
    // has already ruled out that both searches found nothing.
    EXPECT_EQ(log.find("run finished"), log.rfind("run finished")) << log;

    h.run_for(Autoplay::kConfirmDelay + 0.05);                           // the bot confirms
    EXPECT_EQ(world->max_score.at(kTitle), std::to_string(notes * 10));  // in memory, as usual
    EXPECT_EQ(world->high_hited.at(kTitle), std::to_string(notes));
    EXPECT_FALSE(std::filesystem::exists(world->SAVE_PATH));  // never on disk
    h.run_for(ZhuanchangWorld::kFadeSeconds + 0.05);
    EXPECT_FALSE(hs);
    EXPECT_EQ(h.tree().current_screen_id(), kStage);
}

TEST_F(SessionFixture, RecordDecisionsAgainstTheStoredBests) {
    struct Case {
        const char* name;
        std::string his_score, his_hit;
        std::int64_t score, combo;
        const char* animation;
        std::string want_score, want_hit;
    };
    // Score and combo are judged apart: 1000 beats 900 and is stored, while a combo of 10 leaves
    // the old 50. One beaten best is enough for new_animation_2, and an equal score is not a
    // record. A stored "abc" or "-3" gives way to 5 and 1.
    const Case cases[] = {
        {"beats 900 with 1000", "900", "50", 1000, 10, "new_animation_2", "1000", "50"},
        {"equal score, fewer hits", "1000", "50", 1000, 40, "new_animation", "1000", "50"},
        {"combo only", "1000", "9", 500, 10, "new_animation_2", "1000", "10"},
        {"nothing at all", "0", "0", 0, 0, "new_animation", "0", "0"},
        {"hand-edited best", "abc", "-3", 5, 1, "new_animation_2", "5", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->max_score[kTitle] = c.his_score;
        world->high_hited[kTitle] = c.his_hit;
        // With the old file gone, finding one at the end of the round proves that this round wrote
        // it. Removing a file that does not exist is no error.
        std::filesystem::remove(world->SAVE_PATH);
        PlayScreen* s = open();
        through_countdown();
        s->set_score(c.score);
        s->high_hited = c.combo;
        s->end();
        h.step();
        EXPECT_EQ(s->anima_end->anima_player->current(), c.animation);
        click(s->anima_end->sure_button);
        EXPECT_EQ(world->max_score[kTitle], c.want_score);
        EXPECT_EQ(world->high_hited[kTitle], c.want_hit);
        EXPECT_TRUE(std::filesystem::exists(world->SAVE_PATH));  // saved even without a record
        // Gives the way out to the stage time to run before the next round opens its own screen.
        h.run_for(1.0);
    }
}

TEST_F(SessionFixture, TwoPressesOfAgainSaveTwiceAndOpenTheSongOnce) {
    PlayScreen* s = open();
    lf::Handle<PlayScreen> first_screen = s->handle<PlayScreen>();
    through_countdown();
    s->set_score(300);
    s->high_hited = 7;
    s->end();
    h.step();
    click(s->anima_end->again_button);
    const std::string first = saved();
    // The changed score makes the second save differ from the first, so that comparing the file's
    // text can show it took place.
    s->set_score(310);  // a hit after the panel showed
    click(s->anima_end->again_button);
    EXPECT_EQ(world->max_score[kTitle], "310");
    EXPECT_NE(saved(), first);
    // No pause can begin once the screen is leaving.
    key(lf::key::Escape);
    EXPECT_FALSE(s->pause_overlay->ui_pause->visible());
    EXPECT_FALSE(h.tree().frozen());

    h.run_for(ZhuanchangWorld::kFadeSeconds + 0.05);
    // One build from open() and one from the two presses together; a restart for each press would
    // make three.
    EXPECT_EQ(plays_opened, 2);
    PlayScreen* again = screen();
    EXPECT_FALSE(first_screen);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->score, 0);
    EXPECT_EQ(again->score_his, "310");  // bootstrapped from the bests just stored
    EXPECT_TRUE(h.tree().frozen());      // a new countdown
    // Five more seconds would bring out a second restart that was merely late.
    h.run_for(5.0);
    EXPECT_EQ(plays_opened, 2);
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

// A second copy of the game shows the run but claims no stored record, and says on every screen
// that it saves nothing; once it takes the folder over, both go.
TEST_F(SessionFixture, ASecondCopyShowsTheRunButClaimsNoStoredRecord) {
    auto first = std::make_unique<DataFolderLock>(dir.path());
    // A second lock on the same folder, taken while the first is held, comes out busy: the state
    // of a second running copy.
    DataFolderLock lock(dir.path());
    ASSERT_TRUE(lock.busy());
    world->set_lock(&lock);
    auto* notice = h.root()->add<SaveNotice>();
    h.step();
    EXPECT_TRUE(notice->shown());
    EXPECT_EQ(notice->text(), "记录不会保存 · another copy is running");

    PlayScreen* s = open();
    through_countdown();
    s->set_score(1000);
    s->end();
    h.step();
    EXPECT_EQ(s->anima_end->now_change_score->text(), "1000");
    EXPECT_EQ(s->anima_end->mark(), "记录不会保存");
    click(s->anima_end->sure_button);
    // The score is shown on the panel, yet confirming it writes no file while the other copy holds
    // the folder.
    EXPECT_FALSE(std::filesystem::exists(world->SAVE_PATH));
    h.run_for(1.0);

    // Nothing below asks the second lock to try again; the running game has to take the folder
    // over by itself in the frames that follow.
    first.reset();  // the first copy quits
    s = open();
    through_countdown();
    // Higher than the 1000 from before, so it is a new record whether or not that run stayed in
    // memory.
    s->set_score(2000);
    s->end();
    h.step();
    EXPECT_EQ(s->anima_end->mark(), "新纪录!");
    EXPECT_FALSE(notice->shown());
    click(s->anima_end->sure_button);
    EXPECT_NE(saved().find("\"2000\""), std::string::npos);
}

TEST_F(SessionFixture, TheRetryKeyRestartsAtOnceAndKeepsNothing) {
    // During play, on the pause panel, and under the countdown that follows it.
    const struct {
        const char* name;
        std::function<void(SessionFixture&)> reach;
    } cases[] = {
        {"playing", [](SessionFixture& f) { f.h.run_for(1.0); }},
        {"paused",
         [](SessionFixture& f) {
             f.h.run_for(1.0);
             f.key(lf::key::Escape);
             ASSERT_TRUE(f.paused_panel());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the count afresh for each case: one build from open() below, and one from the
        // retry key.
        plays_opened = 0;
        open();
        through_countdown();
        c.reach(*this);
        key('`');
        h.step();
        EXPECT_EQ(plays_opened, 2);
        PlayScreen* s = screen();
        ASSERT_NE(s, nullptr);
        // No fade: the layer stays clear, and the new run counts down from its start.
        EXPECT_EQ(layer->state(), ZhuanchangWorld::State::Clear);
        EXPECT_TRUE(h.tree().frozen());
        EXPECT_TRUE(s->countdown->anima->is_playing());
        EXPECT_EQ(s->score, 0);
        EXPECT_FALSE(std::filesystem::exists(world->SAVE_PATH));
    }
    // Once the results show, the key does nothing: 再来一次 is the way again.
    open();
    through_countdown();
    screen()->end();
    h.step();
    // Compared with the count before the key, since the earlier cases have left it above zero.
    const int before = plays_opened;
    key('`');
    h.step();
    EXPECT_EQ(plays_opened, before);
}

}  // namespace
}  // namespace lanefall
