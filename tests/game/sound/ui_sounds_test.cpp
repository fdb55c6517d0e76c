// setup_ui_sounds: which controls get which interface sounds.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/testing/harness.hpp"
#include "game/sound/sound_manager.hpp"
#include "tests/engine/audio/signals.hpp"

namespace lanefall {
namespace {

// Stand-ins with the events the walk uses: a captioned button, an image button, a slider.
struct PressButton : lf::Node {
    using lf::Node::Node;
    lf::Signal<> pressed{this};
};
struct CaptionButton : PressButton {
    using PressButton::PressButton;
};
struct ImageButton : PressButton {
    using PressButton::PressButton;
};
struct Slider : lf::Node {
    using lf::Node::Node;
    lf::Signal<double> value_changed{this};
    lf::Signal<> focus_entered{this};
    lf::Signal<> pointer_entered{this};
    bool focused = false;
    void grab_focus() {
        if (focused) return;
        focused = true;
        focus_entered.emit();
    }
};

UiSoundHooks stand_in_hooks() {
    UiSoundHooks h;
    h.standard_button_press = [](lf::Node* n) -> lf::Signal<>* {
        auto* b = dynamic_cast<CaptionButton*>(n);
        return b ? &b->pressed : nullptr;
    };
    h.slider = [](lf::Node* n) -> std::optional<UiSoundHooks::SliderEvents> {
        auto* s = dynamic_cast<Slider*>(n);
        if (!s) return std::nullopt;
        return UiSoundHooks::SliderEvents{&s->value_changed, &s->focus_entered, &s->pointer_entered,
                                          [s] { s->grab_focus(); }};
    };
    return h;
}

class UiSoundsTest : public ::testing::Test {
  protected:
    UiSoundsTest() : audio(lf::test::pulled_engine()) {
        h.tree().service<lf::AudioService>().attach(audio.engine);
        sm = h.root()->add<SoundManager>(UiSoundLoader{}, stand_in_hooks());
        press = sm->find_as<lf::StreamPlayer>("SFX/UIPress");
        focus = sm->find_as<lf::StreamPlayer>("SFX/UIFocus");
        screen = h.root()->add<lf::Node>("screen");
        start = screen->add<CaptionButton>("start");
        picture = screen->add<ImageButton>("picture");
        auto* panel = screen->add<lf::Node>("panel");
        volume = panel->add<Slider>("volume");
        back = panel->add<lf::Node>("row")->add<CaptionButton>("back");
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
    CaptionButton* start = nullptr;
    ImageButton* picture = nullptr;
    Slider* volume = nullptr;
    CaptionButton* back = nullptr;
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
    EXPECT_TRUE(volume->focused);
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
