// SoundManager: the global sound service. Bus volumes as linear factors, and the interface sounds.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "game/records/bus_volumes.hpp"
#include "game/sound/placeholder_sounds.hpp"

namespace lf {
class AudioEngine;
}

namespace lanefall {

// What the interface-sound walk needs to know of a control, so that any control library can be
// plugged in: a standard button's activation, or a slider's value, focus and pointer events.
struct UiSoundHooks {
    struct SliderEvents {
        lf::Signal<double>* value_changed = nullptr;
        lf::Signal<>* focus_entered = nullptr;
        lf::Signal<>* pointer_entered = nullptr;
        std::function<void()> grab_focus;
    };
    // The press (activation) of a standard button; null for anything else, image buttons included.
    std::function<lf::Signal<>*(lf::Node*)> standard_button_press;
    // The events of a slider of either orientation; nothing for anything else.
    std::function<std::optional<SliderEvents>(lf::Node*)> slider;
};

class SoundManager : public lf::Node, public BusVolumes {
  public:
    enum Bus { MASTER = 0, SFX = 1, BGM = 2 };

    static constexpr const char* kName = "SoundManager";
    // The interface sound group and its players.
    static constexpr const char* kGroup = "SFX";
    static constexpr const char* kPress = "UIPress";
    static constexpr const char* kFocus = "UIFocus";

    // `loader` gives the sound data of "UIPress" and "UIFocus"; where it gives none, a built-in
    // click stands in. `hooks` tells the walk which nodes are buttons and sliders; by default the
    // engine's own controls.
    explicit SoundManager(UiSoundLoader loader = {},
                          std::optional<UiSoundHooks> hooks = std::nullopt);

    // The bus's volume as a linear factor: 10^(dB / 20); a silenced bus reads 0.
    double get_volume(int bus_index) const override;
    // Sets the bus to 20·log10(v) dB; 0 (or less) silences it. Factors above 1 amplify.
    void set_volume(int bus_index, double v) override;

    // Starts the interface sound called `name` from its beginning, if the group has such a player.
    void play_sfx(const std::string& name);
    // Installs the interface sounds on `node` and every node below it, depth first.
    void setup_ui_sounds(lf::Node* node);

    void set_ui_sound_hooks(UiSoundHooks hooks) { hooks_ = std::move(hooks); }

    // Finds its interface sound group.
    void on_enter() override;

    // The service in the tree `any` belongs to; null when there is none.
    static SoundManager* of(const lf::Node* any);

  private:
    lf::AudioEngine* engine() const;

    UiSoundHooks hooks_;
    lf::Handle<lf::Node> group_;
    // Volumes set before the service is in a tree, applied when it enters.
    std::optional<double> early_db_[3];
};

}  // namespace lanefall
