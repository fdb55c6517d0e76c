// Chart figures: bars, sections, drums and lanes as a player meets them.
#include "chart_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace lanefall::rules {

namespace {

// Searching backwards from position 0 can match at the start only, so the rest of the string isn't
// scanned.
bool starts(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}

// Share of the hits that have a note within 20 ms in the lane asked for; counts the charted ones.
double share_on(const std::vector<double>& hits, const std::vector<double>& lane,
                const std::vector<double>& other, size_t* charted) {
    // Finds the first note no earlier than t - 0.02 and checks that it isn't past t + 0.02. The
    // binary search needs v sorted.
    auto near = [](const std::vector<double>& v, double t) {
        auto it = std::lower_bound(v.begin(), v.end(), t - 0.02);
        return it != v.end() && *it <= t + 0.02;
    };
    size_t on = 0, all = 0;
    for (double t : hits) {
        const bool a = near(lane, t), b = near(other, t);
        // Hits without a note in either lane stay out of the share, so a sparse chart isn't
        // punished for what it leaves out. With ten hits, eight charted and six of those in the
        // lane asked for, the share is 0.75. A hit with notes in both lanes counts as on.
        if (!a && !b) continue;
        ++all;
        on += a;
    }
    *charted = all;
    // With nothing charted the share is 1, which passes the minimum in chart_faults.
    return all ? static_cast<double>(on) / static_cast<double>(all) : 1.0;
}

}  // namespace

// Compares prefixes, so numbered names such as "intro2" match too, and so does any other name that
// begins with "end".
bool is_intro_or_outro(const std::string& s) {
    return starts(s, "intro") || starts(s, "outro") || starts(s, "end");
}

// Weights each note by how soon its finger and the other one struck before it, then slides a
// window over the weights. Needs the notes sorted by time and lanes of 0 or 1, since the lane
// indexes last.
double felt_difficulty(const std::vector<std::pair<double, int>>& notes) {
    if (notes.size() < 2) return 0;
    // Each note's weight: one, more when its finger must strike again soon.
    std::vector<double> w(notes.size());
    // Far enough in the past that the first note of each lane gets practically no extra weight.
    double last[2] = {-1e9, -1e9};
    for (size_t i = 0; i < notes.size(); ++i) {
        const auto [t, lane] = notes[i];
        // A repeat in the same lane after 0.6 s adds 0.5 and after 0.15 s reaches the cap of 2. A
        // change of lanes reaches its cap of 0.5 at 0.12 s. The 0.05 floor keeps notes at the same
        // instant from dividing by zero.
        w[i] = 1;
        // One finger again: the quicker, the harder, up to twice a note's worth at the limit.
        w[i] += std::min(2.0, 0.3 / std::max(t - last[lane], 0.05));
        // A quick change of hands adds a little: alternating is what two fingers do best.
        if (i && notes[i - 1].second != lane)
            w[i] += std::min(0.5, 0.06 / std::max(t - notes[i - 1].first, 0.05));
        last[lane] = t;
    }
    // A song is as hard as its hard passages: the weighted density of four-second stretches, the
    // mean of the busiest quarter.
    constexpr double kWindow = 4.0;
    std::vector<double> dens;
    double sum = 0;
    // One window starts at each note, and sum holds the weights from i up to j. j never moves
    // back, so the pass is linear. Windows near the end of the song hold fewer notes but are still
    // divided by the full four seconds.
    for (size_t i = 0, j = 0; i < notes.size(); ++i) {
        while (j < notes.size() && notes[j].first < notes[i].first + kWindow) sum += w[j++];
        dens.push_back(sum / kWindow);
        sum -= w[i];
    }
    std::sort(dens.begin(), dens.end(), std::greater<>());
    // Fewer than four notes would give a quarter of zero, hence the minimum of one. Ten notes
    // average the top two windows.
    const size_t k = std::max<size_t>(1, dens.size() / 4);
    double top = 0;
    for (size_t i = 0; i < k; ++i) top += dens[i];
    return top / static_cast<double>(k);
}

ChartFigures measure_chart(const std::vector<double>& left, const std::vector<double>& right,
                           const SongShape& song) {
    ChartFigures f;
    std::vector<std::pair<double, int>> all;
    for (double t : left) all.push_back({t, 0});
    for (double t : right) all.push_back({t, 1});
    // Pairs sort by time and then by lane, so two notes at the same instant stand left first,
    // which also fixes their order in first16.
    std::sort(all.begin(), all.end());
    f.notes = all.size();
    // The other figures keep their defaults here. The drum shares stay 0, so chart_faults reports
    // an empty chart through them.
    if (all.empty()) return f;
    f.first = all.front().first;
    const double span = all.back().first - all.front().first;
    // One note, or several at one instant, span no time and have no rate.
    f.mean = span > 0 ? static_cast<double>(all.size()) / span : 0;
    for (size_t i = 0; i < std::min<size_t>(16, all.size()); ++i)
        f.first16 += all[i].second ? 'R' : 'L';
    f.felt = felt_difficulty(all);

    // Both ends are moved 20 ms early, so a note played slightly ahead of a bar line belongs to
    // the bar it leads into, and adjoining bars never count it twice. Lane -1 sorts before both
    // real lanes, so a note exactly on a limit falls on its later side.
    auto count_in = [&](double a, double b) {
        auto lo = std::lower_bound(all.begin(), all.end(), std::make_pair(a - 0.02, -1));
        auto hi = std::lower_bound(all.begin(), all.end(), std::make_pair(b - 0.02, -1));
        return static_cast<size_t>(hi - lo);
    };
    size_t counted = 0, thin = 0;
    double chorus_n = 0, chorus_s = 0, verse_n = 0, verse_s = 0;
    std::map<size_t, std::pair<size_t, size_t>> sections;  // first bar -> bars, notes
    size_t sec_first = 0;
    for (size_t b = 0; b < song.bars.size(); ++b) {
        const Bar& bar = song.bars[b];
        // A section ends where the name changes or where the bars leave a gap in time. Two
        // stretches of the same name that touch therefore count as one.
        if (b == 0 || song.bars[b - 1].section != bar.section ||
            std::fabs(song.bars[b - 1].t1 - bar.t0) > 1e-6)
            sec_first = b;
        const size_t n = count_in(bar.t0, bar.t1);
        auto& s = sections[sec_first];
        ++s.first;
        s.second += n;
        if (!is_intro_or_outro(bar.section)) {
            ++counted;
            thin += n <= 1;
        }
        if (starts(bar.section, "chorus") || starts(bar.section, "drop")) {
            chorus_n += static_cast<double>(n);
            chorus_s += bar.t1 - bar.t0;
        } else if (starts(bar.section, "verse")) {
            verse_n += static_cast<double>(n);
            verse_s += bar.t1 - bar.t0;
        }
        if (n >= 2) {
            std::string r;
            // Rounds each note to the nearest sixteenth of its bar. In a 2 s bar the step is 0.125
            // s, so a note at 0.26 s lands on position 2. One at 1.97 s rounds to 16, and the
            // clamp keeps it on 15.
            const double step = (bar.t1 - bar.t0) / 16;
            auto lo = std::lower_bound(all.begin(), all.end(), std::make_pair(bar.t0 - 0.02, -1));
            std::set<int> pos;
            for (auto it = lo; it != all.end() && it->first < bar.t1 - 0.02; ++it)
                pos.insert(
                    std::clamp(static_cast<int>(std::lround((it->first - bar.t0) / step)), 0, 15));
            for (int k = 0; k < 16; ++k) r += pos.count(k) ? 'x' : '.';
            // Notes struck together share a position, so a bar can hold two notes and still have
            // too few positions to make a rhythm.
            if (pos.size() >= 2) f.rhythms.insert(r);
        }
    }
    for (const auto& [first, s] : sections)
        if (s.first >= 2 && s.second < s.first) ++f.uncharted;
    f.thin_share = counted ? static_cast<double>(thin) / static_cast<double>(counted) : 0;
    // Compares notes a second, not note counts, so sections of different length compare fairly: 40
    // notes in 10 s against 20 in 10 s gives 2. A chorus with notes and no verse notes to divide
    // by gets 99, which is above kMaxChorusVerse.
    f.chorus_verse = verse_n > 0 && chorus_s > 0 && verse_s > 0
                         ? (chorus_n / chorus_s) / (verse_n / verse_s)
                         : (chorus_n > 0 ? 99.0 : 0.0);
    f.low_left = share_on(song.low_hits, left, right, &f.low_charted);
    f.backbeat_right = share_on(song.backbeat, right, left, &f.backbeat_charted);
    return f;
}

// Each test is strict, so a figure exactly on its limit passes. The checks are independent, and
// one chart can return several lines.
std::vector<std::string> chart_faults(const ChartFigures& f) {
    std::vector<std::string> out;
    char buf[160];
    if (f.uncharted) {
        std::snprintf(buf, sizeof buf, "%d sections with fewer notes than bars", f.uncharted);
        out.push_back(buf);
    }
    if (f.thin_share > kMaxThinShare) {
        std::snprintf(buf, sizeof buf, "%.0f %% of bars with one note or none (at most %.0f %%)",
                      100 * f.thin_share, 100 * kMaxThinShare);
        out.push_back(buf);
    }
    if (f.chorus_verse > kMaxChorusVerse) {
        std::snprintf(buf, sizeof buf, "chorus %.2f times as dense as the verse (at most %.1f)",
                      f.chorus_verse, kMaxChorusVerse);
        out.push_back(buf);
    }
    if (f.low_left < kMinDrumLaneShare) {
        std::snprintf(buf, sizeof buf, "%.0f %% of charted kicks on the left (at least %.0f %%)",
                      100 * f.low_left, 100 * kMinDrumLaneShare);
        out.push_back(buf);
    }
    if (f.backbeat_right < kMinDrumLaneShare) {
        std::snprintf(buf, sizeof buf,
                      "%.0f %% of charted backbeats on the right (at least %.0f %%)",
                      100 * f.backbeat_right, 100 * kMinDrumLaneShare);
        out.push_back(buf);
    }
    return out;
}

}  // namespace lanefall::rules

namespace lanefall::rules {

std::vector<std::string> catalogue_faults(const std::vector<SongRecord>& songs) {
    std::vector<std::string> out;
    std::map<std::string, std::string> opening, sound;
    std::set<std::string> rhythms;
    for (size_t i = 0; i < songs.size(); ++i) {
        const SongRecord& s = songs[i];
        // emplace keeps the first song with a given opening, so each later duplicate is reported
        // against that one. The kit and mix check works the same way.
        auto [o, fresh] = opening.emplace(s.chart.first16, s.id);
        if (!fresh) out.push_back(s.id + " opens with the lanes of " + o->second);
        auto [k, fresh_k] = sound.emplace(s.instruments + " | " + s.mix, s.id);
        if (!fresh_k) out.push_back(s.id + " has the kit and mix of " + k->second);
        rhythms.insert(s.chart.rhythms.begin(), s.chart.rhythms.end());
        // Compares neighbours only, so the songs of an album must stand together and in order.
        // Equal difficulty is reported as well.
        if (i && songs[i - 1].album == s.album && s.chart.felt <= songs[i - 1].chart.felt) {
            char buf[200];
            std::snprintf(buf, sizeof buf, "%s feels no harder than %s (%.2f after %.2f)",
                          s.id.c_str(), songs[i - 1].id.c_str(), s.chart.felt,
                          songs[i - 1].chart.felt);
            out.push_back(buf);
        }
    }
    if (rhythms.size() < kMinCatalogueRhythms)
        out.push_back(std::to_string(rhythms.size()) + " distinct bar rhythms (at least " +
                      std::to_string(kMinCatalogueRhythms) + ")");
    return out;
}

}  // namespace lanefall::rules
