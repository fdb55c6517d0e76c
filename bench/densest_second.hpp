// The densest second of the catalogue: the song with the most chart entries and the one-second
// window of it that holds the most.
#pragma once

#include <algorithm>
#include <vector>

#include "game/catalogue/catalogue.hpp"

namespace lanefall {

struct DensestSecond {
    SongEntry song;
    double start = 0;  // the second with the most chart entries begins here
    int entries = 0;
};

inline DensestSecond find_densest(const Catalogue& cat) {
    DensestSecond best;
    for (const SongEntry& s : cat.songs) {
        if (s.a_value.size() + s.b_value.size() <
            best.song.a_value.size() + best.song.b_value.size())
            continue;
        std::vector<double> all(s.a_value);
        all.insert(all.end(), s.b_value.begin(), s.b_value.end());
        std::sort(all.begin(), all.end());
        int window = 0;
        double start = 0;
        for (std::size_t i = 0, j = 0; i < all.size(); ++i) {
            while (all[i] - all[j] >= 1.0) ++j;
            if (int(i - j + 1) > window) window = int(i - j + 1), start = all[j];
        }
        best = {s, start, window};
    }
    return best;
}

}  // namespace lanefall
