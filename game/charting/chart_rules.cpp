/*
 * Turns heard onsets into two-lane charts and measures charts against the same rules. write_chart
 * takes onsets greedily by strength into a time-sorted list, adds notes in over-long silences, and
 * only then hands its picks to assign_lanes, so the choice of lane never changes which notes
 * exist. write_charts runs it once per difficulty, hardest first, passing the surviving onsets
 * down. chart_stats recounts everything from the finished chart, and rule_faults compares those
 * figures with a Rules. The helpers search by bisection, so the time lists they receive must be
 * ascending.
 */
#include "game/charting/chart_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lanefall::charting {

namespace {

constexpr double kWindow = 2.0;
// Slack for rounding in differences of seconds: a gap that comes out a hair under its limit still
// passes, and notes a full kWindow apart do not share a window.
constexpr double kEps = 1e-9;

// Notes in the busiest window of kWindow seconds that holds `t`, were `t` added to `sorted`.
int busiest_with(const std::vector<double>& sorted, double t) {
    // Only notes less than kWindow from `t` can share a window with it, so the rest of the list is
    // left out of the count.
    const auto lo = std::lower_bound(sorted.begin(), sorted.end(), t - kWindow + kEps);
    const auto hi = std::upper_bound(sorted.begin(), sorted.end(), t + kWindow - kEps);
    std::vector<double> near(lo, hi);
    near.insert(std::upper_bound(near.begin(), near.end(), t), t);
    int best = 0;
    std::size_t a = 0;
    // Slides a window ending at each note in turn and counts only those holding `t`. With notes at
    // 0, 1 and 2 and `t` = 1.5, the note at 2 pushes 0 out, so the answer is 3, not 4.
    for (std::size_t b = 0; b < near.size(); ++b) {
        while (near[b] - near[a] >= kWindow - kEps) ++a;
        if (near[a] <= t && t <= near[b]) best = std::max(best, static_cast<int>(b - a + 1));
    }
    return best;
}

// The list is sorted, so checking the nearest note on each side is enough. A note already at `t`
// is at distance 0 and refuses it.
bool spaced(const std::vector<double>& sorted, double t, double gap) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    if (it != sorted.end() && *it - t < gap - kEps) return false;
    if (it != sorted.begin() && t - *std::prev(it) < gap - kEps) return false;
    return true;
}

// The longest stretch of playing music without a note in `sorted`: its start and end.
std::pair<double, double> longest_silence(const std::vector<double>& sorted,
                                          std::span<const Span> playing) {
    std::pair<double, double> best{0, 0};
    for (const Span& s : playing) {
        // The edges of a span bound a silence just as notes do: with a span from 0 to 10 and notes
        // at 3 and 4, the result is 4 to 10. Without notes the whole span is silent, and without
        // spans the result is 0 to 0. On a tie the earlier stretch stays.
        double from = s.t0;
        auto it = std::lower_bound(sorted.begin(), sorted.end(), s.t0);
        for (; it != sorted.end() && *it <= s.t1; ++it) {
            if (*it - from > best.second - best.first) best = {from, *it};
            from = *it;
        }
        if (s.t1 - from > best.second - best.first) best = {from, s.t1};
    }
    return best;
}

struct Pick {
    double t;
    float height;
};

Chart assign_lanes(std::vector<Pick> picks, const Rules& rules) {
    std::sort(picks.begin(), picks.end(), [](const Pick& a, const Pick& b) { return a.t < b.t; });
    std::vector<float> heights;
    for (const Pick& p : picks) heights.push_back(p.height);
    float split = 0.5f;
    if (!heights.empty()) {
        // The split is the song's own median height, the upper middle one for an even count: 0.2,
        // 0.4, 0.6 and 0.8 give 0.6. This shares the notes out even when a song sounds mostly low
        // or mostly high.
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        split = heights[heights.size() / 2];
    }
    Chart out;
    double last[2] = {-1e9, -1e9};
    int run_lane = -1, run = 0;
    bool toggle = false;
    for (const Pick& p : picks) {
        // Low to the left, high to the right; a note at the split alternates, so a song whose
        // onsets all sound alike still uses both lanes.
        int lane = p.height < split ? 0 : p.height > split ? 1 : (toggle = !toggle) ? 0 : 1;
        // The other lane needs no check of its own: notes are at least note_gap apart and note_gap
        // is at least half of lane_gap, so if this lane's last note is too near, the other lane's
        // is far enough back.
        if (p.t - last[lane] < rules.lane_gap - kEps) lane = 1 - lane;
        // Comes after the spacing swap so that it judges the lane really chosen. With max_run 8,
        // the ninth note in a row changes lane.
        if (lane == run_lane && run >= rules.max_run) lane = 1 - lane;
        (lane == 0 ? out.left : out.right).push_back(p.t);
        last[lane] = p.t;
        run = lane == run_lane ? run + 1 : 1;
        run_lane = lane;
    }
    return out;
}

}  // namespace

std::string_view difficulty_name(Difficulty d) {
    switch (d) {
        case Difficulty::easy:
            return "easy";
        case Difficulty::normal:
            return "normal";
        case Difficulty::hard:
            return "hard";
    }
    // Reached only by a value outside the enumeration.
    return "normal";
}

// Compares with difficulty_name itself, so the two stay inverse; the match is exact, and any other
// text gives nullopt.
std::optional<Difficulty> difficulty_from_name(std::string_view name) {
    for (Difficulty d : kDifficulties)
        if (difficulty_name(d) == name) return d;
    return std::nullopt;
}

Rules rules_for(Difficulty d) {
    Rules r;
    switch (d) {
        case Difficulty::easy:
            r.max_2s = 6;
            r.lane_gap = 0.4;
            r.note_gap = 0.25;
            break;
        case Difficulty::normal:
            r.max_2s = 10;
            r.lane_gap = 0.25;
            r.note_gap = 0.16;
            break;
        // Hard is the defaults of Rules; the easier levels override only density and spacing and
        // share the remaining limits.
        case Difficulty::hard:
            break;
    }
    return r;
}

Chart write_chart(std::span<const Onset> onsets, std::span<const Span> playing,
                  const Rules& rules) {
    std::vector<Onset> by_strength;
    // Times that are not finite are dropped here, since a NaN would break the ordering that the
    // later searches rely on.
    for (const Onset& o : onsets)
        if (std::isfinite(o.t) && o.t >= rules.first_at) by_strength.push_back(o);
    // Stable, so onsets of equal strength keep their input order and the same input gives the same
    // chart.
    std::stable_sort(by_strength.begin(), by_strength.end(),
                     [](const Onset& a, const Onset& b) { return a.strength > b.strength; });
    std::vector<double> taken;
    std::vector<Pick> picks;
    std::vector<bool> used(by_strength.size());
    auto take = [&](std::size_t i) {
        used[i] = true;
        // `taken` is kept ascending for the searches, while `picks` grows in the order of taking
        // and is sorted later by assign_lanes.
        taken.insert(std::upper_bound(taken.begin(), taken.end(), by_strength[i].t),
                     by_strength[i].t);
        picks.push_back({by_strength[i].t, by_strength[i].height});
    };
    for (std::size_t i = 0; i < by_strength.size(); ++i) {
        const double t = by_strength[i].t;
        if (spaced(taken, t, rules.note_gap) && busiest_with(taken, t) <= rules.max_2s) take(i);
    }
    // Long silences while the music plays: the strongest onset left near the middle of each,
    // else anywhere in it, until none is longer than allowed or nothing is left to take.
    for (int guard = 0; guard < 10000; ++guard) {
        const auto [a, b] = longest_silence(taken, playing);
        if (b - a <= rules.max_silence) break;
        // For a silence from 10 to 20 with max_silence 4, onsets from 13 to 17 are preferred, as a
        // note near the middle breaks up the stretch best.
        const double mid = (a + b) / 2, reach = rules.max_silence / 2;
        std::size_t best = by_strength.size(), near_best = by_strength.size();
        for (std::size_t i = 0; i < by_strength.size(); ++i) {
            const double t = by_strength[i].t;
            if (used[i] || t <= a || t >= b || !spaced(taken, t, rules.note_gap)) continue;
            // The list runs from strongest to weakest, so the first match is the strongest; an
            // index equal to the size means none was found.
            if (best == by_strength.size()) best = i;
            if (std::abs(t - mid) <= reach && near_best == by_strength.size()) near_best = i;
        }
        const std::size_t pick = near_best != by_strength.size() ? near_best : best;
        if (pick == by_strength.size()) break;
        // The pick lies strictly inside the silence and is now marked used, so each round splits a
        // stretch and uses up one onset.
        take(pick);
    }
    return assign_lanes(std::move(picks), rules);
}

std::array<Chart, 3> write_charts(std::span<const Onset> onsets, std::span<const Span> playing) {
    std::array<Chart, 3> out;
    out[2] = write_chart(onsets, playing, rules_for(Difficulty::hard));
    // Each easier chart chooses among the notes of the one above it, by their onsets' strength,
    // so the difficulties never disagree on when a note falls.
    std::vector<Onset> pool(onsets.begin(), onsets.end());
    for (int level = 1; level >= 0; --level) {
        const Chart& above = out[static_cast<std::size_t>(level) + 1];
        std::vector<double> keep(above.left);
        keep.insert(keep.end(), above.right.begin(), above.right.end());
        // The lanes were joined end to end, and binary_search needs one ascending list. Exact
        // comparison of times works because write_chart copies them unchanged from the onsets.
        std::sort(keep.begin(), keep.end());
        std::vector<Onset> next;
        for (const Onset& o : pool)
            if (std::binary_search(keep.begin(), keep.end(), o.t)) next.push_back(o);
        pool = std::move(next);
        out[static_cast<std::size_t>(level)] =
            write_chart(pool, playing, rules_for(kDifficulties[static_cast<std::size_t>(level)]));
    }
    return out;
}

Stats chart_stats(const Chart& chart, std::span<const Span> playing) {
    Stats s;
    std::vector<std::pair<double, int>> all;
    for (double t : chart.left) all.push_back({t, 0});
    for (double t : chart.right) all.push_back({t, 1});
    // Pairs sort by time and then lane, so of two notes at the same moment the left one comes
    // first when runs are counted.
    std::sort(all.begin(), all.end());
    s.notes = all.size();
    std::vector<double> times;
    for (const auto& [t, lane] : all) times.push_back(t);
    std::size_t a = 0;
    for (std::size_t b = 0; b < times.size(); ++b) {
        while (times[b] - times[a] >= kWindow - kEps) ++a;
        s.peak_2s = std::max(s.peak_2s, static_cast<int>(b - a + 1));
        // With fewer than two notes the gap keeps its 1e9 start value, which passes any ordinary
        // minimum.
        if (b > 0) s.smallest_note_gap = std::min(s.smallest_note_gap, times[b] - times[b - 1]);
    }
    const auto [x, y] = longest_silence(times, playing);
    s.longest_silence = y - x;
    int run = 0, lane_of_run = -1;
    for (const auto& [t, lane] : all) {
        run = lane == lane_of_run ? run + 1 : 1;
        lane_of_run = lane;
        s.longest_run = std::max(s.longest_run, run);
    }
    // Lanes are read in their stored order, so one out of order shows up as a negative gap.
    for (const auto* lane : {&chart.left, &chart.right})
        for (std::size_t i = 1; i < lane->size(); ++i)
            s.smallest_lane_gap = std::min(s.smallest_lane_gap, (*lane)[i] - (*lane)[i - 1]);
    return s;
}

std::vector<std::string> rule_faults(const Chart& chart, std::span<const Span> playing,
                                     const Rules& rules) {
    const Stats s = chart_stats(chart, playing);
    std::vector<std::string> out;
    char line[160];
    // Counts arrive as double too, which is why their formats use %.0f; each format must take
    // exactly one double.
    auto fault = [&](bool bad, const char* fmt, double value) {
        if (!bad) return;
        std::snprintf(line, sizeof line, fmt, value);
        out.emplace_back(line);
    };
    fault(s.peak_2s > rules.max_2s, "%.0f notes in two seconds", s.peak_2s);
    fault(s.longest_silence > rules.max_silence + kEps, "%.2f s of music without a note",
          s.longest_silence);
    fault(s.longest_run > rules.max_run, "%.0f notes in a row in one lane", s.longest_run);
    fault(s.smallest_lane_gap < rules.lane_gap - kEps, "notes %.3f s apart in one lane",
          s.smallest_lane_gap);
    fault(s.smallest_note_gap < rules.note_gap - kEps, "notes %.3f s apart", s.smallest_note_gap);
    for (const auto* lane : {&chart.left, &chart.right})
        if (!std::is_sorted(lane->begin(), lane->end())) out.emplace_back("a lane out of order");
    return out;
}

}  // namespace lanefall::charting
