// The gameplay page: binding keys, refusing the ones it must, choices kept at once.
#include <gtest/gtest.h>

#include "game/records/world_scr.hpp"
#include "game/screens/gameplay_screen.hpp"
#include "game/screens/menu_button.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/game/screens/game_fixture.hpp"

namespace lanefall {
namespace {

// Drives the gameplay page through real key and pad events and checks three places after a change:
// the settings in memory, the text of the config file, and where it matters the live input map.
// Each test starts on the page, opened by SetUp over a fresh data folder. To bind, a test opens a
// slot, which then listens, and the next key or pad button goes to that slot.
struct GameplayPage : testing::GameFixture {
    void SetUp() override {
        // Must come first, as it builds the game that tree() reaches through. It calls the
        // fixture's own open(), which the slot version below hides only inside this struct.
        GameFixture::SetUp();
        ASSERT_TRUE(tree().change_screen_now(screen_id::gameplay));
        run(0.2);
    }
    // The cast is unchecked, so call this only while the gameplay screen is current, not after
    // Escape has led back to the options.
    GameplayScreen& page() { return *static_cast<GameplayScreen*>(tree().current_screen()); }
    WorldScr& world() { return game->world(); }
    void pad(int button) {
        tree().push_input(lf::InputEvent::gamepad_button(button, true));
        tree().push_input(lf::InputEvent::gamepad_button(button, false));
        tree().step(lf::Harness::kFrame);
    }
    // Focuses a slot and opens it with Enter, as a player would.
    void open(PageButton* slot) {
        // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
        ASSERT_NE(slot, nullptr);
        slot->grab_focus();
        key(lf::key::Return);
        ASSERT_TRUE(slot->listening);
    }
};

TEST_F(GameplayPage, APressedKeyBindsTheSlotAndIsKeptAtOnce) {
    open(page().slot(Binding::left, false, 1));
    key('s');
    // Index 1 is the middle key, so s takes that place while A and Left keep theirs.
    EXPECT_EQ(world().settings.controls.left,
              (std::vector<lf::key::Code>{lf::key::A, 's', lf::key::Left}));
    EXPECT_NE(testing::read_text(world().CONFIG_PATH).find("left = a, s, Left\n"),
              std::string::npos);
    EXPECT_EQ(page().slot(Binding::left, false, 1)->caption(), "S");
    // The game's own input map follows at once: s plays the left lane, f nothing.
    lf::InputEvent e = lf::InputEvent::key_press('s');
    // Resolving fills in the event's actions from the current bindings, with no step or screen
    // change needed first.
    tree().input_map().resolve(e);
    EXPECT_TRUE(e.has_action(kLeftLane));
    lf::InputEvent f = lf::InputEvent::key_press('f');
    tree().input_map().resolve(f);
    EXPECT_TRUE(f.actions.empty());

    open(page().slot(Binding::right, true, 0));
    pad(lf::pad::A);
    EXPECT_EQ(world().settings.controls.pad_right,
              (std::vector<int>{lf::pad::A, lf::pad::DpadRight}));
}

TEST_F(GameplayPage, AKeyInUseOrReservedIsRefusedNamingWhy) {
    // A copy, so it can be compared after the page has been used.
    const ControlSettings before = world().settings.controls;
    const struct {
        lf::key::Code key;
        const char* says;
    } cases[] = {
        {'j', "右轨"}, {'`', "重试"}, {lf::key::F11, "不能绑定"}, {lf::key::F12, "不能绑定"}};
    for (const auto& c : cases) {
        open(page().slot(Binding::left, false, 0));
        key(c.key);
        EXPECT_NE(page().message().find(c.says), std::string::npos) << page().message();
        EXPECT_FALSE(page().slot(Binding::left, false, 0)->listening);
    }
    // Escape gives the slot up and stays on the page.
    open(page().slot(Binding::left, false, 0));
    // While a slot listens, Escape ends the listening and goes no further; the same key later,
    // with no slot open, leaves the page.
    key(lf::key::Escape);
    EXPECT_EQ(screen(), screen_id::gameplay);
    EXPECT_EQ(world().settings.controls, before);
    // A lane keeps a key: its last one cannot be cleared.
    open(page().slot(Binding::retry, false, 0));
    key(lf::key::Backspace);
    EXPECT_EQ(world().settings.controls.retry, before.retry);
    // Reset brings the defaults back.
    open(page().slot(Binding::right, false, 2));
    key(lf::key::Backspace);
    // Clearing the third key shortens the list to two, allowed because other keys remain for the
    // lane.
    EXPECT_EQ(world().settings.controls.right.size(), 2u);
    press("reset_button");
    EXPECT_EQ(world().settings.controls, ControlSettings{});
    // Escape on the page is back to the options.
    key(lf::key::Escape);
    run(0.1);
    EXPECT_EQ(screen(), screen_id::options);
}

TEST_F(GameplayPage, ChoicesStepByArrowsAndAreKept) {
    PageButton* speed = page().choice("note_time");
    speed->grab_focus();
    key(lf::key::Left);
    EXPECT_DOUBLE_EQ(world().settings.play.note_time_s, 1.25);
    // More presses than the range has steps, to show the value holds at 2.0 instead of running
    // past it.
    for (int i = 0; i < 40; ++i) key(lf::key::Right);
    EXPECT_DOUBLE_EQ(world().settings.play.note_time_s, 2.0);  // stops at its end
    page().choice("judgement")->grab_focus();
    key(lf::key::Return);
    EXPECT_EQ(world().settings.play.judgement, Judgement::strict);
    page().choice("frame_rate")->grab_focus();
    key(lf::key::Right);
    key(lf::key::Right);
    // One choice drives two settings: two steps right end with vsync off and the rate at 60.
    EXPECT_FALSE(world().settings.display.vsync);
    EXPECT_EQ(world().settings.display.fps, 60);
    const std::string text = testing::read_text(world().CONFIG_PATH);
    EXPECT_NE(text.find("note_time_s = 2.00\n"), std::string::npos);
    EXPECT_NE(text.find("judgement = strict\n"), std::string::npos);
    EXPECT_NE(text.find("vsync = false\nfps = 60\n"), std::string::npos);
}

TEST_F(GameplayPage, TheOptionsScreenLeadsHere) {
    // Leaves the page SetUp opened, so the last check can pass only if the button leads back to
    // it.
    ASSERT_TRUE(tree().change_screen_now(screen_id::options));
    run(0.1);
    press("gameplay_button");
    run(0.1);
    EXPECT_EQ(screen(), screen_id::gameplay);
}

}  // namespace
}  // namespace lanefall
