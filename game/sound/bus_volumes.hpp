// The bus volumes as the records service reads and sets them: a bus's linear factor.
#pragma once

#include "engine/audio/bus_layout.hpp"

namespace lanefall {

// Implemented by SoundManager; tests use a fake.
struct BusVolumes {
    virtual ~BusVolumes() = default;
    virtual double get_volume(lf::Bus bus) const = 0;
    virtual void set_volume(lf::Bus bus, double factor) = 0;
};

}  // namespace lanefall
