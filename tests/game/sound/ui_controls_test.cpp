// setup_ui_sounds over the engine's real controls, driven by pointer input.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/sound/sound_manager.hpp"
#include "tests/engine/audio/signals.hpp"

namespace lanefall {
namespace {

// Drives a button, an image button and a slider with pointer events and checks which interface
// sound each one starts. A test calls setup_ui_sounds on the layer, sends input, steps the tree
// and then asks heard(). That call also stops both players, so each answer covers just what
// started since the one before.
class UiControlsSoundTest : public ::testing::Test {
  protected:
    // The rectangles are position and size and do not overlap: the button covers x 100 to 300, y
    // 100 to 160, so a click at (200, 130) hits its middle. Moving one means changing the points
    // used in the tests.
    UiControlsSoundTest() : audio(lf::test::pulled_engine()) {
        h.tree().service<lf::AudioService>().attach(audio.engine);
        h.tree().service<lf::UiManager>();
        sm = h.root()->add<SoundManager>();
        press = sm->find_as<lf::StreamPlayer>("SFX/UIPress");
        focus = sm->find_as<lf::StreamPlayer>("SFX/UIFocus");
        auto* layer = h.root()->add<lf::CanvasLayer>("screen", 1);
        button = layer->add<lf::Button>("start", "Start");
        button->set_rect({{100, 100}, {200, 60}});
        image = layer->add<lf::ImageButton>("card");
        image->set_rect({{400, 100}, {200, 200}});
        slider = layer->add<lf::HSlider>("volume");
        slider->set_rect({{100, 400}, {300, 40}});
        screen = layer;
    }
    // Nothing here pulls audio, so a started sound is still playing when asked. Both together give
    // "press+focus".
    std::string heard() {
        std::string out;
        if (press->is_playing()) out += "press";
        if (focus->is_playing()) out += out.empty() ? "focus" : "+focus";
        press->stop();
        focus->stop();
        return out.empty() ? "none" : out;
    }
    // The motion comes first so that the pointer is over the control before the button goes down.
    void click(lf::Vec2 p) {
        h.push(lf::InputEvent::pointer_motion(p));
        h.push(lf::InputEvent::pointer_button(p, true));
        h.push(lf::InputEvent::pointer_button(p, false));
        h.step();
    }

    lf::Harness h;
    lf::test::PulledEngine audio;
    SoundManager* sm = nullptr;
    lf::StreamPlayer* press = nullptr;
    lf::StreamPlayer* focus = nullptr;
    lf::Node* screen = nullptr;
    lf::Button* button = nullptr;
    lf::ImageButton* image = nullptr;
    lf::Slider* slider = nullptr;
};

TEST_F(UiControlsSoundTest, ButtonsClickImageButtonsDoNot) {
    sm->setup_ui_sounds(screen);
    click({200, 130});
    EXPECT_EQ(heard(), "press");
    click({500, 200});
    EXPECT_EQ(heard(), "none");
}

TEST_F(UiControlsSoundTest, PointerOntoASliderFocusesItAndItsChangesClick) {
    sm->setup_ui_sounds(screen);
    h.push(lf::InputEvent::pointer_motion({250, 420}));
    h.step();
    EXPECT_TRUE(slider->has_focus());
    EXPECT_EQ(heard(), "focus");
    h.push(lf::InputEvent::pointer_motion({260, 420}));  // still over it: no second focus sound
    h.step();
    EXPECT_EQ(heard(), "none");
    // The middle of the range, whatever its ends are. The value is set from code, so the click
    // comes from the change itself and not from the pointer.
    slider->set_value(slider->min_value() + (slider->max_value() - slider->min_value()) / 2);
    EXPECT_EQ(heard(), "press");
}

// The same input as above without setup_ui_sounds, which shows that the controls have no sounds of
// their own.
TEST_F(UiControlsSoundTest, WithoutTheWalkControlsAreSilent) {
    click({200, 130});
    h.push(lf::InputEvent::pointer_motion({250, 420}));
    h.step();
    EXPECT_EQ(heard(), "none");
}

}  // namespace
}  // namespace lanefall
