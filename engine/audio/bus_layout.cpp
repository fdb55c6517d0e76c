// The standard layout that the game's sound relies on.
#include "engine/audio/bus_layout.hpp"

#include "engine/audio/spectrum_analyzer.hpp"

namespace lf {

BusLayout& BusLayout::add_bus(std::string name, int send, double volume_db) {
    BusSpec b;
    b.name = std::move(name);
    b.send = send;
    b.volume_db = volume_db;
    buses.push_back(std::move(b));
    return *this;
}

AudioEffect* BusLayout::add_effect(int bus, std::unique_ptr<AudioEffect> effect) {
    if (bus < 0 || bus >= static_cast<int>(buses.size()) || !effect) return nullptr;
    buses[static_cast<std::size_t>(bus)].effects.push_back(std::move(effect));
    return buses[static_cast<std::size_t>(bus)].effects.back().get();
}

BusLayout BusLayout::standard() {
    BusLayout l;
    l.add_bus("Master", 0).add_bus("SFX", 0).add_bus("MUSIC", 0);
    l.add_effect(2, std::make_unique<SpectrumAnalyzer>());
    return l;
}

}  // namespace lf
