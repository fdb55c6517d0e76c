// setup_ui_sounds: which controls get which interface sounds.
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

class UiSoundsTest : public ::testing::Test {
  protected:
    UiSoundsTest() : audio(lf::test::pulled_engine()) {
        h.tree().service<lf::AudioService>().attach(audio.engine);
        h.tree().service<lf::UiManager>();
        sm = h.root()->add<SoundManager>();
        press = sm->find_as<lf::StreamPlayer>("SFX/UIPress");
        focus = sm->find_as<lf::StreamPlayer>("SFX/UIFocus");
        screen = h.root()->add<lf::Node>("screen");
        start = screen->add<lf::Button>("start", "Start");
        picture = screen->add<lf::ImageButton>("picture");
        auto* panel = screen->add<lf::Node>("panel");
        volume = panel->add<lf::HSlider>("volume");
        back = panel->add<lf::Node>("row")->add<lf::Button>("back", "Back");
    }
    // Which interface sounds started since the last call ("press", "focus", both or none).
    std::string heard() {
        std::string out;
        if (press->is_playing()) out += "press";
        if (focus->is_playing()) out += out.empty() ? "focus" : "+focus";
        press->stop();
        focus->stop();
        return out.empty() ? "none" : out;
    }

    lf::Harness h;
    lf::test::PulledEngine audio;
    SoundManager* sm = nullptr;
    lf::StreamPlayer* press = nullptr;
    lf::StreamPlayer* focus = nullptr;
    lf::Node* screen = nullptr;
    lf::Button* start = nullptr;
    lf::ImageButton* picture = nullptr;
    lf::HSlider* volume = nullptr;
    lf::Button* back = nullptr;
};

TEST_F(UiSoundsTest, HooksExactlyTheRightControls) {
    sm->setup_ui_sounds(screen);
    start->pressed.emit();
    EXPECT_EQ(heard(), "press");
    back->pressed.emit();  // nested deep: the walk reaches it
    EXPECT_EQ(heard(), "press");
    picture->pressed.emit();  // image buttons make no press sound
    EXPECT_EQ(heard(), "none");
    volume->value_changed.emit(0.3);
    EXPECT_EQ(heard(), "press");
    volume->value_changed.emit(0.4);
    EXPECT_EQ(heard(), "press");
    EXPECT_EQ(start->pressed.connection_count(), 1u);
    EXPECT_EQ(picture->pressed.connection_count(), 0u);
}

TEST_F(UiSoundsTest, PointerOnASliderTakesTheFocusWhichSoundsOnce) {
    sm->setup_ui_sounds(screen);
    volume->pointer_entered.emit();
    EXPECT_TRUE(volume->has_focus());
    EXPECT_EQ(heard(), "focus");
    volume->pointer_entered.emit();  // already focused: no second focus sound
    EXPECT_EQ(heard(), "none");
}

TEST_F(UiSoundsTest, WalkingTwiceAddsNoSecondSound) {
    sm->setup_ui_sounds(screen);
    sm->setup_ui_sounds(screen);
    EXPECT_EQ(start->pressed.connection_count(), 1u);
    EXPECT_EQ(volume->value_changed.connection_count(), 1u);
    EXPECT_EQ(volume->pointer_entered.connection_count(), 1u);
}

TEST_F(UiSoundsTest, OnlyTheWalkedSubtreeGetsSounds) {
    sm->setup_ui_sounds(back->parent());
    start->pressed.emit();
    EXPECT_EQ(heard(), "none");  // screens that do not run the walk make no interface sounds
    back->pressed.emit();
    EXPECT_EQ(heard(), "press");
}

TEST_F(UiSoundsTest, HooksEndWithTheirControls) {
    sm->setup_ui_sounds(screen);
    start->queue_free();
    h.step();
    back->pressed.emit();
    EXPECT_EQ(heard(), "press");
}

}  // namespace
}  // namespace lanefall
