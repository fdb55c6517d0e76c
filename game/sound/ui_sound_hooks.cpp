// Binds the interface-sound walk to engine/ui's buttons and sliders.
#include "game/sound/ui_sound_hooks.hpp"

// Built before the interface controls existed; until they are in the tree, there is nothing to
// hook.
#if __has_include("engine/ui/button.hpp") && __has_include("engine/ui/slider.hpp")
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#define LANEFALL_HAVE_UI 1
#endif

namespace lanefall {

UiSoundHooks engine_ui_sound_hooks() {
    UiSoundHooks hooks;
#ifdef LANEFALL_HAVE_UI
    hooks.standard_button_press = [](lf::Node* n) -> lf::Signal<>* {
        auto* b = dynamic_cast<lf::Button*>(n);
        return b ? &b->pressed : nullptr;
    };
    hooks.slider = [](lf::Node* n) -> std::optional<UiSoundHooks::SliderEvents> {
        auto* s = dynamic_cast<lf::Slider*>(n);
        if (!s) return std::nullopt;
        return UiSoundHooks::SliderEvents{&s->value_changed, &s->focus_entered, &s->pointer_entered,
                                          [h = s->handle<lf::Slider>()] {
                                              if (lf::Slider* live = h.get()) live->grab_focus();
                                          }};
    };
#endif
    return hooks;
}

}  // namespace lanefall
