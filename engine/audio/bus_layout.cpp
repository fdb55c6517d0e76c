// The standard layout that the game's sound relies on.
#include "engine/audio/bus_layout.hpp"

#include "engine/audio/spectrum_analyzer.hpp"

namespace lf {

// Builds the list of buses the mixer is made from and ties the Bus enum to names and indices.
// Calls to add_bus can be chained, and a bus's index is its place in the order of those calls, so
// sends and add_effect rely on that order.
BusLayout& BusLayout::add_bus(std::string name, int send, double volume_db) {
    BusSpec b;
    b.name = std::move(name);
    b.send = send;
    b.volume_db = volume_db;
    buses.push_back(std::move(b));
    return *this;
}

// The layout owns the effect; the pointer returned is a plain view of it. A bad index or a null
// effect gives null and adds nothing.
AudioEffect* BusLayout::add_effect(int bus, std::unique_ptr<AudioEffect> effect) {
    if (bus < 0 || bus >= static_cast<int>(buses.size()) || !effect) return nullptr;
    buses[static_cast<std::size_t>(bus)].effects.push_back(std::move(effect));
    return buses[static_cast<std::size_t>(bus)].effects.back().get();
}

const char* bus_name(Bus b) {
    switch (b) {
        case Bus::Master:
            return "Master";
        case Bus::Sfx:
            return "SFX";
        case Bus::Music:
            return "MUSIC";
    }
    return "";
}

// Compares against bus_name, so each spelling is kept in one place.
std::optional<Bus> bus_named(std::string_view name) {
    for (Bus b : {Bus::Master, Bus::Sfx, Bus::Music})
        if (name == bus_name(b)) return b;
    return std::nullopt;
}

BusLayout BusLayout::standard() {
    BusLayout l;
    // In the enum's order, so each bus's index is its number.
    for (Bus b : {Bus::Master, Bus::Sfx, Bus::Music}) l.add_bus(bus_name(b), index_of(Bus::Master));
    l.add_effect(index_of(Bus::Music), std::make_unique<SpectrumAnalyzer>());
    return l;
}

}  // namespace lf
