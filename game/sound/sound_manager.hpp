// SoundManager: the global sound service. Bus volumes as linear factors, and the interface sounds.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/handle.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "game/sound/bus_volumes.hpp"
#include "game/sound/placeholder_sounds.hpp"

namespace lf {
class AudioEngine;
}

namespace lanefall {

class SoundManager : public lf::Node, public BusVolumes {
  public:
    static constexpr const char* kName = "SoundManager";
    // The interface sound group and its players.
    static constexpr const char* kGroup = "SFX";  // the group's node, named after its bus
    static constexpr const char* kPress = "UIPress";
    static constexpr const char* kFocus = "UIFocus";

    // `loader` gives the sound data of "UIPress" and "UIFocus"; where it gives none, a built-in
    // click stands in.
    explicit SoundManager(UiSoundLoader loader = {});

    // The bus's volume as a linear factor: 10^(dB / 20); a silenced bus reads 0.
    double get_volume(lf::Bus bus) const override;
    // Sets the bus to 20·log10(v) dB; 0 (or less) silences it. Factors above 1 amplify.
    void set_volume(lf::Bus bus, double v) override;

    // Starts the interface sound called `name` from its beginning, if the group has such a player.
    void play_sfx(const std::string& name);
    // Installs the interface sounds on `node` and every node below it, depth first.
    void setup_ui_sounds(lf::Node* node);

    // Finds its interface sound group.
    void on_enter() override;

    // The service in the tree `any` belongs to; null when there is none.
    static SoundManager* of(const lf::Node* any);

  private:
    lf::AudioEngine* engine() const;

    lf::Handle<lf::Node> group_;
    // Volumes set before the service is in a tree, applied when it enters.
    std::optional<double> early_db_[lf::kBusCount];
};

}  // namespace lanefall
