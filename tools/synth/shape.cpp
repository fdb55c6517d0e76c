// Bars from the sections, kicks and backbeats from the drum hits.
#include "shape.hpp"

#include <algorithm>
#include <cmath>

namespace lanefall::synth {

// Reduces a score to bars, low hits and backbeats, and gives its kit and mix as text. Bars run
// from each section's own start, while backbeat steps count from the score's offset.
rules::SongShape shape_of(const Score& sc) {
    rules::SongShape s;
    const double bar = 240.0 / sc.bpm, sd = bar / 16;
    for (const SectionSpan& sec : sc.sections) {
        const int bars = static_cast<int>(std::lround((sec.t1 - sec.t0) / bar));
        for (int b = 0; b < bars; ++b)
            s.bars.push_back({sec.t0 + b * bar, sec.t0 + (b + 1) * bar, sec.name});
    }
    bool has_kick = false;
    for (const Hit& h : sc.hits) has_kick |= h.voice == Drum::kick;
    // Low toms stand in only when the score has no kick at all.
    const Drum low = has_kick ? Drum::kick : Drum::tom_lo;
    for (const Hit& h : sc.hits) {
        if (h.voice == low) s.low_hits.push_back(h.t);
        // At 120 bpm a step is 0.125 s, so a snare 1.5 s after the offset is step 12, and 12 % 8
        // == 4 makes it a backbeat.
        const long step = std::lround((h.t - sc.offset) / sd);
        if ((h.voice == Drum::snare || h.voice == Drum::clap) && step % 8 == 4)
            s.backbeat.push_back(h.t);
    }
    for (auto* v : {&s.low_hits, &s.backbeat}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    // Where the kick and the backbeat sound together, the backbeat is what is heard.
    std::erase_if(s.low_hits, [&](double t) {
        // Needs the sorted backbeats: the first one at or after t - 2 ms decides, as later ones
        // lie further on.
        auto it = std::lower_bound(s.backbeat.begin(), s.backbeat.end(), t - 0.002);
        return it != s.backbeat.end() && *it <= t + 0.002;
    });
    return s;
}

std::string kit_of(const Score& sc) {
    std::string k;
    for (const Track& t : sc.tracks)
        if (t.role == Role::drums)
            k += (k.empty() ? "" : " + ") + t.patch +
                 t.overrides.value("kit", nlohmann::json::object()).dump();
    return k;
}

std::string mix_of(const Score& sc) {
    return sc.mix.dump();
}

}  // namespace lanefall::synth
