// The buses the mixer is built with: names, where each feeds, start volumes, effect chains.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_effect.hpp"

namespace lf {

struct BusSpec {
    std::string name;
    int send = 0;            // the bus this one feeds; must come before it. Bus 0 feeds the device.
    double volume_db = 0.0;  // −inf silences
    std::vector<std::unique_ptr<AudioEffect>> effects;  // run in order, before the volume
};

struct BusLayout {
    std::vector<BusSpec> buses;

    BusLayout& add_bus(std::string name, int send = 0, double volume_db = 0.0);
    // Appends an effect to the chain of `bus`; returns it for the caller's own use.
    AudioEffect* add_effect(int bus, std::unique_ptr<AudioEffect> effect);

    // Bus 0 "Master"; bus 1 "SFX" and bus 2 "MUSIC" feeding it; a SpectrumAnalyzer is the
    // first effect of "MUSIC".
    static BusLayout standard();
};

}  // namespace lf
