// Chart writer and catalogue builder: important onsets first, lanes from the music, fair spacing.
#include "chart.hpp"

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
    auto fits = [&](double t) {
        if (near_forced(t)) return false;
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
                take(m->t);
                again = true;
                break;
            }
        }
    }
    // The rest by importance.
    for (const Candidate* m : by_weight) {
        if (picked.size() >= budget) break;
        if (!picked.count(m->t) && fits(m->t)) take(m->t);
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
    };
    std::vector<Placed> seq;
    for (const Forced& f : sc.forced) {
        for (int k = 0; k < f.left; ++k) seq.push_back({f.t, 0, true});
        for (int k = 0; k < f.right; ++k) seq.push_back({f.t, 1, true});
    }
    for (double t : picked) seq.push_back({t, -1, false});
    std::stable_sort(seq.begin(), seq.end(),
                     [](const Placed& a, const Placed& b) { return a.t < b.t; });
    // Runs are capped a little under the limit; which cap depends on the bar, so songs differ.
    constexpr int kRunCap = 8;
    size_t count[2] = {0, 0}, left_after[2] = {0, 0};
    for (const Placed& p : seq)
        if (p.forced) ++left_after[p.lane];
    double last[2] = {-1e9, -1e9};
    int run_lane = -1, run = 0;
    for (size_t i = 0; i < seq.size(); ++i) {
        Placed& p = seq[i];
        if (p.forced) {
            --left_after[p.lane];
        } else {
            const size_t remaining = seq.size() - i;  // this one included, forced ones too
            auto need = [&](int l) {
                return static_cast<double>(want[l]) - count[l] - left_after[l];
            };
            bool ok[2] = {p.t - last[0] >= lane_gap, p.t - last[1] >= lane_gap};
            int lane = pref.count(p.t) ? pref[p.t] : 0;
            if (count[0] + count[1] == 1 && count[1 - run_lane] == 0) lane = 1 - run_lane;
            if (run_lane == lane && run >= kRunCap) lane = 1 - lane;
            // Keep each lane on course for its count: the one falling behind takes the note.
            const double share0 =
                need(0) / std::max<double>(1, remaining - left_after[0] - left_after[1]);
            const double target0 = static_cast<double>(want[0]) / (want[0] + want[1]);
            if (share0 > target0 + 0.08 || need(1) <= 0) lane = 0;
            if (share0 < target0 - 0.08 || need(0) <= 0) lane = 1;
            if (!ok[lane]) lane = 1 - lane;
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
    // Counts exact: move notes from the lane over its count where the other lane has room and no
    // run grows too long.
    auto runs_ok = [&]() {
        int rl = -1, r = 0;
        for (const Placed& p : seq) {
            r = p.lane == rl ? r + 1 : 1;
            rl = p.lane;
            if (r > 12) return false;
        }
        return true;
    };
    for (int guard = 0; guard < 4000; ++guard) {
        int over = count[0] > want[0] ? 0 : count[1] > want[1] ? 1 : -1;
        if (over < 0) break;
        bool moved = false;
        for (size_t k = 0; k < seq.size() && !moved; ++k) {
            size_t i = (k * 7919 + static_cast<size_t>(guard) * 31) % seq.size();
            Placed& p = seq[i];
            if (p.forced || p.lane != over) continue;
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
