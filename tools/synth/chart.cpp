// Chart writer and catalogue builder: important onsets first, lanes from the music, fair spacing.
#include "chart.hpp"

#include "shape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <future>

#include <kissfft/kiss_fftr.h>
#include <nlohmann/json.hpp>

namespace lanefall::synth {

namespace {

using nlohmann::json;

}  // namespace

std::vector<float> onset_strengths(const Audio& a, const std::vector<double>& times) {
    constexpr int N = 512, H = 120;
    const double hop = static_cast<double>(H) / kRate, off = static_cast<double>(N) / 2 / kRate;
    kiss_fftr_cfg cfg = kiss_fftr_alloc(N, 0, nullptr, nullptr);
    std::vector<float> win(N), frame(N), prev(N / 2 + 1, 0.f), cur(N / 2 + 1), flux;
    std::vector<kiss_fft_cpx> spec(N / 2 + 1);
    for (int i = 0; i < N; ++i)
        win[i] = 0.5f - 0.5f * static_cast<float>(std::cos(2 * M_PI * i / N));
    for (size_t start = 0; start + N <= a.frames(); start += H) {
        for (int i = 0; i < N; ++i) frame[i] = 0.5f * (a.l[start + i] + a.r[start + i]) * win[i];
        kiss_fftr(cfg, frame.data(), spec.data());
        float f = 0;
        for (int k = 1; k <= N / 2; ++k) {
            cur[k] = std::log1p(100.f * std::hypot(spec[k].r, spec[k].i));
            f += std::max(0.f, cur[k] - prev[k]);
        }
        prev.swap(cur);
        flux.push_back(f);
    }
    kiss_fftr_free(cfg);
    std::vector<float> out;
    const long n = static_cast<long>(flux.size());
    auto index = [&](double s) {
        return std::clamp(static_cast<long>(std::llround((s - off) / hop)), 0L, n - 1);
    };
    for (double t : times) {
        long a0 = index(t - 0.012), b0 = index(t + 0.012), ca = index(t - 0.5), cb = index(t + 0.5);
        std::vector<float> around(flux.begin() + ca, flux.begin() + cb + 1);
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        float peak = *std::max_element(flux.begin() + a0, flux.begin() + b0 + 1);
        out.push_back(peak / std::max(around[around.size() / 2], 1e-6f));
    }
    return out;
}

Chart write_chart(const Score& sc, const Audio& mix) {
    // Onsets that sound together become one candidate: the strongest decides, the others add
    // weight.
    std::vector<Candidate> c = sc.candidates;
    std::sort(c.begin(), c.end(), [](const Candidate& a, const Candidate& b) {
        if (a.t != b.t) return a.t < b.t;
        return a.weight > b.weight;
    });
    std::vector<Candidate> merged;
    for (size_t i = 0; i < c.size();) {
        size_t j = i;
        Candidate m = c[i];
        float extra = 0;
        while (j + 1 < c.size() && c[j + 1].t - c[i].t < 0.001) {
            ++j;
            extra += c[j].weight;
        }
        m.weight += 0.25f * extra;
        merged.push_back(m);
        i = j + 1;
    }
    // Only onsets that are clearly heard in the mix may become notes.
    {
        std::vector<double> times;
        for (const auto& m : merged) times.push_back(m.t);
        std::vector<float> strength = onset_strengths(mix, times);
        std::vector<Candidate> heard;
        for (size_t i = 0; i < merged.size(); ++i)
            if (strength[i] >= kMinOnsetStrength && merged[i].t >= sc.chart_from &&
                merged[i].weight > 0)
                heard.push_back(merged[i]);
        merged.swap(heard);
        std::vector<double> forced_times;
        for (const Forced& f : sc.forced) forced_times.push_back(f.t);
        std::vector<float> fs = onset_strengths(mix, forced_times);
        for (size_t i = 0; i < fs.size(); ++i)
            if (fs[i] < kMinOnsetStrength)
                throw std::runtime_error(sc.id + ": forced chart entry at " +
                                         format_time(forced_times[i]) + " s is not clearly heard");
    }

    std::vector<double> kicks, backbeats;
    {
        const rules::SongShape shape = shape_of(sc);
        kicks = shape.low_hits;
        backbeats = shape.backbeat;
    }
    // The drums decide the lanes of their notes, one rule for every song: the kick is the left
    // lane, the backbeat (snare or clap on two and four) the right.
    auto drum_lane_at = [&](double t) {
        auto near = [t](const std::vector<double>& v) {
            auto it = std::lower_bound(v.begin(), v.end(), t - 0.002);
            return it != v.end() && *it <= t + 0.002;
        };
        const bool k = near(kicks), b = near(backbeats);
        return b ? 1 : k ? 0 : -1;
    };
    // First the moments, lane-blind: spaced for two hands, never three notes inside one lane's
    // gap, never more than max_2s in two seconds.
    const double lane_gap = std::max(sc.lane_gap, kLaneGap);
    std::set<double> picked;    // moments of candidates taken
    std::multiset<double> all;  // picked and forced, for the density cap
    size_t forced_notes = 0;
    for (const Forced& f : sc.forced) {
        for (int k = 0; k < f.left + f.right; ++k) all.insert(f.t);
        forced_notes += static_cast<size_t>(f.left + f.right);
    }
    auto near_forced = [&](double t) {
        for (const Forced& f : sc.forced)
            if (std::fabs(f.t - t) < lane_gap) return true;
        return false;
    };
    // The drums' notes keep to their lanes, so each lane holds no more of them than it has room
    // for and never two closer than a lane's gap.
    const size_t want_lane[2] = {static_cast<size_t>(sc.chart_left),
                                 static_cast<size_t>(sc.chart_right)};
    std::set<double> drum_picked[2];
    auto fits = [&](double t) {
        if (near_forced(t)) return false;
        // Before the right lane joins, every note is the left lane's.
        if (t < sc.right_from) {
            auto it = picked.lower_bound(t);
            if (it != picked.end() && *it < sc.right_from && *it - t < lane_gap) return false;
            if (it != picked.begin() && t - *std::prev(it) < lane_gap) return false;
        }
        if (const int d = drum_lane_at(t); d >= 0) {
            const auto& v = drum_picked[d];
            if (v.size() + 1 > want_lane[d] * 17 / 20) return false;
            auto it = v.lower_bound(t);
            if (it != v.end() && *it - t < lane_gap) return false;
            if (it != v.begin() && t - *std::prev(it) < lane_gap) return false;
        }
        auto it = picked.lower_bound(t);
        if (it != picked.end() && *it - t < kCrossGap) return false;
        if (it != picked.begin() && t - *std::prev(it) < kCrossGap) return false;
        // Consecutive triples around t must span a lane's gap, or no lane order is playable.
        std::vector<double> near = {t};
        auto back = it;
        for (int k = 0; k < 2 && back != picked.begin(); ++k) near.push_back(*--back);
        auto fwd = it;
        for (int k = 0; k < 2 && fwd != picked.end(); ++k, ++fwd) near.push_back(*fwd);
        std::sort(near.begin(), near.end());
        for (size_t k = 2; k < near.size(); ++k)
            if (near[k] - near[k - 2] < lane_gap) return false;
        // Density cap over every two-second window holding t.
        auto w0 = all.lower_bound(t - 2.0);
        std::vector<double> win(w0, all.lower_bound(t + 2.0));
        win.push_back(t);
        std::sort(win.begin(), win.end());
        for (size_t a = 0, b = 0; b < win.size(); ++b) {
            while (win[b] - win[a] >= 2.0) ++a;
            if (static_cast<int>(b - a + 1) > sc.max_2s) return false;
        }
        return true;
    };
    auto take = [&](double t) {
        picked.insert(t);
        all.insert(t);
        if (const int d = drum_lane_at(t); d >= 0) drum_picked[d].insert(t);
    };
    const size_t want[2] = {static_cast<size_t>(sc.chart_left),
                            static_cast<size_t>(sc.chart_right)};
    const size_t budget = want[0] + want[1] - std::min(want[0] + want[1], forced_notes);

    std::vector<const Candidate*> by_weight;
    for (const auto& m : merged) by_weight.push_back(&m);
    std::stable_sort(by_weight.begin(), by_weight.end(),
                     [](const Candidate* a, const Candidate* b) { return a->weight > b->weight; });

    // The chart opens on the first clear onset of the intro (one of the stronger half before
    // first_by), so the intro is played lightly rather than skipped.
    if (sc.forced.empty() || sc.forced.front().t > sc.first_by) {
        std::vector<float> early;
        for (const Candidate* m : by_weight)
            if (m->t <= sc.first_by) early.push_back(m->weight);
        const float bar = early.empty() ? 0.f : early[early.size() / 2];
        for (const Candidate& m : merged)
            if (m.t <= sc.first_by && m.weight >= bar && fits(m.t)) {
                take(m.t);
                break;
            }
    }
    // Then every bar its share: each bar of the song has a quota from its section's weight (every
    // bar outside the intro and outro at least two notes, the chorus at most twice the verse), and
    // takes its strongest onsets up to it. A per-bar jitter of the weights lets bars of one
    // pattern differ in rhythm, as a designer varies a repeated bar.
    const double bar_len = 240.0 / sc.bpm;
    std::vector<double> bar_w;
    std::vector<bool> counted;  // outside the intro and outro: held to two notes a bar
    for (const SectionSpan& sec : sc.sections) {
        const int bars = static_cast<int>(std::lround((sec.t1 - sec.t0) / bar_len));
        const bool edge = sec.name.rfind("intro", 0) == 0 || sec.name.rfind("outro", 0) == 0 ||
                          sec.name.rfind("end", 0) == 0;
        for (int k = 0; k < bars; ++k) {
            const double t0 = sec.t0 + k * bar_len;
            const bool live = t0 + bar_len > sc.chart_from;
            bar_w.push_back(live ? std::clamp<double>(sec.chart, 0.3, 1.0) : 0.0);
            counted.push_back(live && !edge);
        }
    }
    const size_t n_bars = bar_w.size();
    std::vector<size_t> quota(n_bars, 0), have(n_bars, 0);
    {
        std::vector<double> share(n_bars, 0);
        std::vector<bool> floor(n_bars, false);
        for (int round = 0; round < 8; ++round) {
            double free_budget = static_cast<double>(budget), w_sum = 0;
            for (size_t b = 0; b < n_bars; ++b)
                if (floor[b])
                    free_budget -= 2;
                else
                    w_sum += bar_w[b];
            bool changed = false;
            for (size_t b = 0; b < n_bars; ++b) {
                share[b] = floor[b] ? 2.0 : free_budget * bar_w[b] / std::max(w_sum, 1e-9);
                if (!floor[b] && counted[b] && share[b] < 2.0) floor[b] = changed = true;
            }
            if (!changed) break;
        }
        double carry = 0;
        for (size_t b = 0; b < n_bars; ++b) {
            const double q = share[b] + carry;
            quota[b] = static_cast<size_t>(std::max(0.0, std::floor(q + 0.5)));
            carry = q - static_cast<double>(quota[b]);
        }
    }
    auto bar_of = [&](double t) {
        const long b = static_cast<long>(std::floor((t - sc.offset) / bar_len + 1e-6));
        return static_cast<size_t>(std::clamp<long>(b, 0, static_cast<long>(n_bars) - 1));
    };
    for (const Forced& f : sc.forced) have[bar_of(f.t)] += static_cast<size_t>(f.left + f.right);
    for (double t : picked) ++have[bar_of(t)];
    auto take_in_bar = [&](double t) {
        take(t);
        ++have[bar_of(t)];
    };
    {
        std::vector<std::vector<std::pair<double, double>>> in_bar(n_bars);  // jittered weight, t
        for (const Candidate& m : merged) {
            const size_t b = bar_of(m.t);
            uint64_t h = (sc.chart_seed + 0x9E3779B97F4A7C15ull) ^
                         (static_cast<uint64_t>(b) * 0xBF58476D1CE4E5B9ull) ^
                         (static_cast<uint64_t>(m.step) * 0x94D049BB133111EBull);
            h ^= h >> 31;
            h *= 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
            const double jitter = 0.7 + 0.6 * static_cast<double>(h % 10007) / 10007.0;
            in_bar[b].push_back({m.weight * jitter, m.t});
        }
        for (size_t b = 0; b < n_bars; ++b) {
            auto& v = in_bar[b];
            std::sort(v.begin(), v.end(),
                      [](const auto& x, const auto& y) { return x.first > y.first; });
            for (const auto& [w, t] : v) {
                if (have[b] >= quota[b] || picked.size() >= budget) break;
                if (!picked.count(t) && fits(t)) take_in_bar(t);
            }
        }
    }
    // Then no stretch longer than kMaxQuiet once the chart has begun: the strongest onset inside
    // each long gap fills it, until none is left or no onset can.
    constexpr double kMaxQuiet = 3.2;
    for (bool again = true; again && picked.size() < budget;) {
        again = false;
        std::vector<double> marks(all.begin(), all.end());
        marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
        if (marks.empty()) break;
        marks.push_back(merged.empty() ? marks.back() : merged.back().t + 0.01);
        for (size_t k = 1; k < marks.size() && picked.size() < budget; ++k) {
            if (marks[k] - marks[k - 1] <= kMaxQuiet) continue;
            for (const Candidate* m : by_weight) {
                if (m->t <= marks[k - 1] || m->t >= marks[k] || !fits(m->t)) continue;
                take_in_bar(m->t);
                again = true;
                break;
            }
        }
    }
    // What the quotas could not place goes by importance, first to bars still under their quota
    // or a little over it, then anywhere.
    for (size_t slack : {size_t{0}, size_t{1}, size_t{2}, size_t{1000}})
        for (const Candidate* m : by_weight) {
            if (picked.size() >= budget) break;
            const size_t b = bar_of(m->t);
            if (have[b] >= quota[b] + slack) continue;
            if (!picked.count(m->t) && fits(m->t)) take_in_bar(m->t);
        }
    if (picked.size() < budget) {
        std::ostringstream os;
        os << sc.id << ": only " << picked.size() + forced_notes
           << " playable onsets for a chart of " << want[0] << "+" << want[1];
        throw std::runtime_error(os.str());
    }

    // Then the lanes, in time order: the music's lane where it can, a switch after a long run,
    // each lane kept near its share so the counts come out exact.
    std::map<double, int> pref;
    for (const auto& m : merged) pref[m.t] = m.lane;
    struct Placed {
        double t;
        int lane;
        bool forced;
        int drum;  // the lane the drums ask for, or -1
    };
    std::vector<Placed> seq;
    for (const Forced& f : sc.forced) {
        for (int k = 0; k < f.left; ++k) seq.push_back({f.t, 0, true, -1});
        for (int k = 0; k < f.right; ++k) seq.push_back({f.t, 1, true, -1});
    }
    for (double t : picked) seq.push_back({t, -1, false, drum_lane_at(t)});
    std::stable_sort(seq.begin(), seq.end(),
                     [](const Placed& a, const Placed& b) { return a.t < b.t; });
    // Runs are capped a little under the limit; which cap depends on the bar, so songs differ.
    constexpr int kRunCap = 8;
    // The drums' notes are counted ahead like the forced ones, so the other notes leave them room.
    size_t count[2] = {0, 0}, left_after[2] = {0, 0};
    for (const Placed& p : seq)
        if (p.forced)
            ++left_after[p.lane];
        else if (p.drum >= 0)
            ++left_after[p.drum];
    // The share of the left lane the other notes need.
    const double target0 = std::clamp(
        (static_cast<double>(want[0]) - static_cast<double>(left_after[0])) /
            std::max<double>(1, static_cast<double>(seq.size() - left_after[0] - left_after[1])),
        0.0, 1.0);
    double last[2] = {-1e9, -1e9};
    int run_lane = -1, run = 0;
    for (size_t i = 0; i < seq.size(); ++i) {
        Placed& p = seq[i];
        if (p.forced) {
            --left_after[p.lane];
        } else if (p.drum >= 0) {
            --left_after[p.drum];
            bool ok[2] = {p.t - last[0] >= lane_gap, p.t - last[1] >= lane_gap};
            int lane = p.drum;
            const bool full = static_cast<double>(want[lane]) - count[lane] - left_after[lane] <= 0;
            if (full || !ok[lane] || (run_lane == lane && run >= kRunCap)) lane = 1 - lane;
            if (!ok[lane] || p.t < sc.right_from) lane = 0;
            p.lane = lane;
        } else {
            const size_t remaining = seq.size() - i;  // this one included, forced ones too
            auto need = [&](int l) {
                return static_cast<double>(want[l]) - count[l] - left_after[l];
            };
            const bool free_lane[2] = {p.t - last[0] >= lane_gap, p.t - last[1] >= lane_gap};
            bool ok[2] = {free_lane[0], free_lane[1]};
            // Nor in the way of a drum's note to come in that lane, where the other lane is free.
            for (int l = 0; l < 2; ++l) {
                auto it = drum_picked[l].upper_bound(p.t);
                if (it != drum_picked[l].end() && *it - p.t < lane_gap && free_lane[1 - l])
                    ok[l] = false;
            }
            int lane = pref.count(p.t) ? pref[p.t] : 0;
            if (count[0] + count[1] == 1 && count[1 - run_lane] == 0) lane = 1 - run_lane;
            if (run_lane == lane && run >= kRunCap) lane = 1 - lane;
            // Keep each lane on course for its count: the one falling behind takes the note.
            const double share0 =
                need(0) / std::max<double>(1, remaining - left_after[0] - left_after[1]);
            if (share0 > target0 + 0.06 || need(1) <= 0) lane = 0;
            if (share0 < target0 - 0.06 || need(0) <= 0) lane = 1;
            if (!ok[lane]) lane = 1 - lane;
            if (p.t < sc.right_from) lane = 0;
            if (run_lane == lane && run >= 12 && ok[1 - lane]) lane = 1 - lane;
            p.lane = lane;
        }
        ++count[p.lane];
        last[p.lane] = std::max(last[p.lane], p.t);
        if (p.lane == run_lane) {
            ++run;
        } else {
            run_lane = p.lane;
            run = 1;
        }
    }
    // A drum's note pushed out of its lane trades places with another note of that lane that can
    // take the other, so the lanes keep their counts and the drums their rule.
    auto room_in = [&](const Placed& p, int lane, const Placed* except) {
        for (const Placed& q : seq)
            if (&q != &p && &q != except && q.lane == lane && std::fabs(q.t - p.t) < lane_gap)
                return false;
        return true;
    };
    auto runs_ok = [&]() {
        int rl = -1, r = 0;
        for (const Placed& p : seq) {
            r = p.lane == rl ? r + 1 : 1;
            rl = p.lane;
            if (r > 12) return false;
        }
        return true;
    };
    for (Placed& d : seq) {
        if (d.forced || d.drum < 0 || d.lane == d.drum) continue;
        if (d.drum == 1 && d.t < sc.right_from) continue;
        for (Placed& f : seq) {
            if (f.forced || f.drum >= 0 || f.lane != d.drum) continue;
            if (1 - d.drum == 1 && f.t < sc.right_from) continue;
            if (std::fabs(f.t - d.t) > 8 * bar_len) continue;
            if (!room_in(d, d.drum, &f) || !room_in(f, 1 - d.drum, &d)) continue;
            std::swap(d.lane, f.lane);
            if (runs_ok()) break;
            std::swap(d.lane, f.lane);
        }
    }
    // Counts exact: move notes from the lane over its count where the other lane has room and no
    // run grows too long.
    for (int guard = 0; guard < 4000; ++guard) {
        int over = count[0] > want[0] ? 0 : count[1] > want[1] ? 1 : -1;
        if (over < 0) break;
        bool moved = false;
        for (size_t k = 0; k < 2 * seq.size() && !moved; ++k) {
            size_t i = (k * 7919 + static_cast<size_t>(guard) * 31) % seq.size();
            Placed& p = seq[i];
            if (p.forced || p.lane != over) continue;
            if (k < seq.size() && p.drum >= 0) continue;  // the drums' notes move last
            if (over == 0 && p.t < sc.right_from) continue;
            bool room = true;
            for (const Placed& q : seq)
                if (&q != &p && q.lane != over && std::fabs(q.t - p.t) < lane_gap) room = false;
            if (!room) continue;
            p.lane = 1 - over;
            if (!runs_ok()) {
                p.lane = over;
                continue;
            }
            --count[over];
            ++count[1 - over];
            moved = true;
        }
        if (!moved) break;
    }
    for (int lane = 0; lane < 2; ++lane) {
        double prev = -1e9;
        for (const Placed& p : seq) {
            if (p.lane != lane) continue;
            if (p.t != prev && p.t - prev < kLaneGap)
                throw std::runtime_error(sc.id + ": two notes of one lane " +
                                         format_time(p.t - prev) + " s apart at " +
                                         format_time(p.t) + " s");
            prev = p.t;
        }
    }
    if (count[0] != want[0] || count[1] != want[1]) {
        std::ostringstream os;
        os << sc.id << ": lanes came out " << count[0] << "+" << count[1] << " for a chart of "
           << want[0] << "+" << want[1];
        throw std::runtime_error(os.str());
    }
    Chart ch;
    for (const Placed& p : seq) (p.lane ? ch.right : ch.left).push_back(p.t);
    return ch;
}

ChartStats chart_stats(const Chart& ch) {
    std::vector<std::pair<double, int>> all;
    for (double t : ch.left) all.push_back({t, 0});
    for (double t : ch.right) all.push_back({t, 1});
    std::sort(all.begin(), all.end());
    ChartStats st;
    st.notes = all.size();
    if (all.empty()) return st;
    const double span = all.back().first - all.front().first;
    st.mean = span > 0 ? static_cast<double>(all.size()) / span : 0;
    int run = 0, lane = -1;
    for (size_t i = 0, a = 0; i < all.size(); ++i) {
        if (i) st.longest_gap = std::max(st.longest_gap, all[i].first - all[i - 1].first);
        run = all[i].second == lane ? run + 1 : 1;
        lane = all[i].second;
        st.longest_run = std::max(st.longest_run, run);
        while (all[i].first - all[a].first >= 2.0) ++a;
        st.peak_2s = std::max(st.peak_2s, static_cast<double>(i - a + 1) / 2.0);
    }
    return st;
}

std::string format_time(double t) {
    int int_digits = t < 1 ? 1 : static_cast<int>(std::floor(std::log10(t))) + 1;
    int decimals = std::clamp(15 - int_digits, 0, 14);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, t);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s += '0';
    }
    return s;
}

std::string build_catalogue(const std::filesystem::path& assets, bool verbose) {
    std::ifstream in(assets / "albums.json");
    if (!in) throw std::runtime_error((assets / "albums.json").string() + ": cannot open");
    json albums = json::parse(in);
    std::ostringstream os;
    os << "{\n  \"albums\": [\n";
    const auto& list = albums.at("albums");
    for (size_t i = 0; i < list.size(); ++i) {
        const json& a = list[i];
        os << "    {\"stage\": " << a.at("stage").dump() << ", \"title\": " << a.at("title").dump()
           << ", \"picture\": " << a.at("picture").dump()
           << ", \"preview\": " << a.at("preview").dump() << "}"
           << (i + 1 < list.size() ? ",\n" : "\n");
    }
    os << "  ],\n  \"songs\": [\n";
    // Every song is rendered to hear its onsets; songs render side by side.
    std::vector<std::future<std::pair<Score, Chart>>> jobs;
    for (const json& a : list)
        for (const json& sid : a.at("songs"))
            jobs.push_back(std::async(std::launch::async, [&assets, id = sid.get<std::string>()] {
                Score sc = load_score(assets / "songs" / (id + ".json"));
                Audio mix = render_score(sc);
                Chart ch = write_chart(sc, mix);
                return std::make_pair(std::move(sc), std::move(ch));
            }));
    size_t job = 0;
    bool first = true;
    for (const json& a : list) {
        for (const json& sid : a.at("songs")) {
            const std::string id = sid.get<std::string>();
            auto [sc, ch] = jobs[job++].get();
            if (verbose) {
                double min_gap = 1e9;
                for (const auto* v : {&ch.left, &ch.right})
                    for (size_t k = 1; k < v->size(); ++k)
                        if ((*v)[k] != (*v)[k - 1])
                            min_gap = std::min(min_gap, (*v)[k] - (*v)[k - 1]);
                const ChartStats st = chart_stats(ch);
                std::fprintf(stderr,
                             "%-22s bpm %5.1f  L %3zu R %3zu  first %5.2f %5.2f  last %6.2f  "
                             "mean %.2f peak %.1f  gap %4.1f run %2d  min %.4f\n",
                             id.c_str(), sc.bpm, ch.left.size(), ch.right.size(), ch.left.front(),
                             ch.right.front(), std::max(ch.left.back(), ch.right.back()), st.mean,
                             st.peak_2s, st.longest_gap, st.longest_run, min_gap);
            }
            auto chart_text = [](const std::vector<double>& v) {
                std::string s = "[";
                for (size_t k = 0; k < v.size(); ++k) s += (k ? ", " : "") + format_time(v[k]);
                return s + "]";
            };
            const json& m = sc.meta;
            os << (first ? "" : ",\n") << "    {\n"
               << "      \"title\": " << m.at("title").dump() << ",\n"
               << "      \"composer\": " << m.at("composer").dump() << ",\n"
               << "      \"album_stage\": " << a.at("stage").dump() << ",\n"
               << "      \"play_screen\": " << m.at("play_screen").dump() << ",\n"
               << "      \"opening\": " << json(m.value("opening", "fade")).dump() << ",\n"
               << "      \"music\": " << json("music/" + id + ".ogg").dump() << ",\n"
               << "      \"preview\": " << json("previews/" + id + ".ogg").dump() << ",\n"
               << "      \"picture\": " << json("pictures/songs/" + id + ".png").dump() << ",\n"
               << "      \"a_value\": " << chart_text(ch.left) << ",\n"
               << "      \"b_value\": " << chart_text(ch.right) << "\n    }";
            first = false;
        }
    }
    os << "\n  ]\n}\n";
    return os.str();
}

}  // namespace lanefall::synth
