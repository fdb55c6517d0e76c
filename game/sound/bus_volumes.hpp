// The bus volumes as the records service reads and sets them: a bus's linear factor.
#pragma once

namespace lanefall {

// Implemented by SoundManager; tests use a fake. Indices follow SoundManager's Bus numbering:
// MASTER 0, SFX 1, BGM 2.
struct BusVolumes {
    virtual ~BusVolumes() = default;
    virtual double get_volume(int bus_index) const = 0;
    virtual void set_volume(int bus_index, double factor) = 0;
};

}  // namespace lanefall
