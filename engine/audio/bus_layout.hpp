// The buses the mixer is built with: names, where each feeds, start volumes, effect chains.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_effect.hpp"

namespace lf {

// The standard layout's buses, in the mixer's order: each one's index is its number here. The
// one identity of a bus for the layout, the sound service, the settings and the visualizer.
enum class Bus : int { Master = 0, Sfx = 1, Music = 2 };
inline constexpr int kBusCount = 3;
constexpr int index_of(Bus b) {
    return static_cast<int>(b);
}
// The name the layout gives it ("Master", "SFX", "MUSIC"), as StreamPlayer::set_bus takes it.
const char* bus_name(Bus b);
// The bus of that name, exactly as written; none for any other.
std::optional<Bus> bus_named(std::string_view name);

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

    // Bus::Master; Bus::Sfx and Bus::Music feeding it; a SpectrumAnalyzer is the first effect
    // of Bus::Music.
    static BusLayout standard();
};

}  // namespace lf
