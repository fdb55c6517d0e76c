// setup_ui_sounds: which controls get which interface sounds, driven by real pointer input.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/sound/sound_manager.hpp"
#include "tests/support/signals.hpp"
#include "tests/support/ui_sound_probe.hpp"

namespace lanefall {
namespace {

// Checks which controls setup_ui_sounds hooks up, how far down the tree it goes and what happens
// when it runs again or a control is freed. The fixture nests one button two levels below the
// screen, so the walk has to descend to find it. Sounds are observed through a probe on the
// SoundManager, and signal connection counts show what listening alone cannot.
class UiSoundsTest : public ::testing::Test {
  protected:
    // The tree is screen/start, screen/picture, screen/panel/volume and screen/panel/row/back.
    // Clicks at (200, 130), (500, 200) and (800, 130) land in the middle of start, picture and
    // back.
    UiSoundsTest() : audio(lf::test::pulled_engine()) {
        h.tree().service<lf::AudioService>().attach(audio.engine);
        h.tree().service<lf::UiManager>();
        sm = h.root()->add<SoundManager>();
        // The probe takes the manager by reference, so it is built here and not with the other
        // members. That is why it is held in an optional.
        probe.emplace(*sm);
        screen = h.root()->add<lf::CanvasLayer>("screen", 1);
        start = screen->add<lf::Button>("start", "Start");
        start->set_rect({{100, 100}, {200, 60}});
        picture = screen->add<lf::ImageButton>("picture");
        picture->set_rect({{400, 100}, {200, 200}});
        auto* panel = screen->add<lf::Node>("panel");
        volume = panel->add<lf::HSlider>("volume");
        volume->set_rect({{100, 400}, {300, 40}});
        back = panel->add<lf::Node>("row")->add<lf::Button>("back", "Back");
        back->set_rect({{700, 100}, {200, 60}});
    }
    std::string heard() { return probe->heard(); }
    void click(lf::Vec2 p) {
        h.push(lf::InputEvent::pointer_motion(p));
        h.push(lf::InputEvent::pointer_button(p, true));
        h.push(lf::InputEvent::pointer_button(p, false));
        h.step();
    }

    lf::Harness h;
    lf::test::PulledEngine audio;
    SoundManager* sm = nullptr;
    std::optional<testing::UiSoundProbe> probe;
    lf::Node* screen = nullptr;
    lf::Button* start = nullptr;
    lf::ImageButton* picture = nullptr;
    lf::HSlider* volume = nullptr;
    lf::Button* back = nullptr;
};

TEST_F(UiSoundsTest, ButtonsClickImageButtonsDoNotAndSlidersClickOnEveryChange) {
    sm->setup_ui_sounds(screen);
    click({200, 130});
    EXPECT_EQ(heard(), "press");
    click({800, 130});  // nested deep: the walk reaches it
    EXPECT_EQ(heard(), "press");
    click({500, 200});  // image buttons make no press sound
    EXPECT_EQ(heard(), "none");
    volume->set_value(0.3);
    EXPECT_EQ(heard(), "press");
    volume->set_value(0.4);
    EXPECT_EQ(heard(), "press");
    EXPECT_EQ(start->pressed.connection_count(), 1u);
    // No connection at all: the walk passes the image button over, rather than hooking it up to
    // something silent.
    EXPECT_EQ(picture->pressed.connection_count(), 0u);
}

TEST_F(UiSoundsTest, PointerOntoASliderTakesTheFocusWhichSoundsOnce) {
    sm->setup_ui_sounds(screen);
    h.push(lf::InputEvent::pointer_motion({250, 420}));
    h.step();
    // The pointer only moved here, no button went down, so entering the slider is enough to give
    // it the focus.
    EXPECT_TRUE(volume->has_focus());
    EXPECT_EQ(heard(), "focus");
    h.push(lf::InputEvent::pointer_motion({260, 420}));  // still over it: no second focus sound
    h.step();
    EXPECT_EQ(heard(), "none");
}

// Two hooks on one signal would start the same player twice and could sound like one, so the
// connections are counted instead of the sounds.
TEST_F(UiSoundsTest, WalkingTwiceAddsNoSecondSound) {
    sm->setup_ui_sounds(screen);
    sm->setup_ui_sounds(screen);
    EXPECT_EQ(start->pressed.connection_count(), 1u);
    EXPECT_EQ(volume->value_changed.connection_count(), 1u);
    EXPECT_EQ(volume->pointer_entered.connection_count(), 1u);
}

TEST_F(UiSoundsTest, OnlyTheWalkedSubtreeGetsSounds) {
    click({200, 130});
    EXPECT_EQ(heard(), "none");  // screens that do not run the walk make no interface sounds
    // The parent of back is the row, so start and the slider lie outside the walked part and stay
    // silent.
    sm->setup_ui_sounds(back->parent());
    click({200, 130});
    EXPECT_EQ(heard(), "none");
    click({800, 130});
    EXPECT_EQ(heard(), "press");
}

TEST_F(UiSoundsTest, HooksEndWithTheirControls) {
    sm->setup_ui_sounds(screen);
    // The button is freed during the next step, after which start must not be used. The click on
    // back then shows that the remaining hooks still work.
    start->queue_free();
    h.step();
    click({800, 130});
    EXPECT_EQ(heard(), "press");
}

}  // namespace
}  // namespace lanefall
