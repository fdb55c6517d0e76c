// Chart writer and catalogue builder: important onsets first, lanes from the music, fair spacing.
#include "chart.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <future>

#include <kissfft/kiss_fftr.h>
#include <nlohmann/json.hpp>

namespace lanefall::synth {

namespace {

using nlohmann::json;

bool lane_free(const std::multiset<double>& same, const std::multiset<double>& other, double t) {
    auto it = same.lower_bound(t - kLaneGap);
    if (it != same.end() && *it < t + kLaneGap) return false;
    auto jt = other.lower_bound(t - kCrossGap);
    if (jt != other.end() && *jt < t + kCrossGap) return false;
    return true;
}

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
            if (strength[i] >= kMinOnsetStrength) heard.push_back(merged[i]);
        merged.swap(heard);
        std::vector<double> forced_times;
        for (const Forced& f : sc.forced) forced_times.push_back(f.t);
        std::vector<float> fs = onset_strengths(mix, forced_times);
        for (size_t i = 0; i < fs.size(); ++i)
            if (fs[i] < kMinOnsetStrength)
                throw std::runtime_error(sc.id + ": forced chart entry at " +
                                         format_time(forced_times[i]) + " s is not clearly heard");
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });

    std::multiset<double> lanes[2];
    for (const Forced& f : sc.forced) {
        for (int k = 0; k < f.left; ++k) lanes[0].insert(f.t);
        for (int k = 0; k < f.right; ++k) lanes[1].insert(f.t);
    }
    const size_t want[2] = {static_cast<size_t>(sc.chart_left),
                            static_cast<size_t>(sc.chart_right)};
    // Open each lane early: the strongest onset before first_by goes in first.
    for (int lane = 0; lane < 2; ++lane) {
        if (!lanes[lane].empty() && *lanes[lane].begin() <= sc.first_by) continue;
        const Candidate* best = nullptr;
        for (const Candidate& m : merged) {
            if (m.t < sc.chart_from || m.t > sc.first_by ||
                !lane_free(lanes[lane], lanes[1 - lane], m.t))
                continue;
            float w = m.weight * (m.lane == lane ? 1.f : 0.7f);
            if (!best || w > best->weight * (best->lane == lane ? 1.f : 0.7f)) best = &m;
        }
        if (best) lanes[lane].insert(best->t);
    }
    for (const Candidate& m : merged) {
        if (lanes[0].size() >= want[0] && lanes[1].size() >= want[1]) break;
        if (m.t < sc.chart_from || m.weight <= 0) continue;
        const int order[2] = {m.lane, 1 - m.lane};
        for (int lane : order) {
            if (lanes[lane].size() >= want[lane]) continue;
            if (!lane_free(lanes[lane], lanes[1 - lane], m.t)) continue;
            lanes[lane].insert(m.t);
            break;
        }
    }
    if (lanes[0].size() < want[0] || lanes[1].size() < want[1]) {
        std::ostringstream os;
        os << sc.id << ": only " << lanes[0].size() << "+" << lanes[1].size()
           << " playable onsets for a chart of " << want[0] << "+" << want[1];
        throw std::runtime_error(os.str());
    }
    Chart ch;
    ch.left.assign(lanes[0].begin(), lanes[0].end());
    ch.right.assign(lanes[1].begin(), lanes[1].end());
    return ch;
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
                std::fprintf(stderr,
                             "%-28s bpm %5.1f  L %3zu R %3zu  sum %3zu  first %6.2f %6.2f  last "
                             "%7.2f  len %6.1f gap %.4f\n",
                             id.c_str(), sc.bpm, ch.left.size(), ch.right.size(),
                             ch.left.size() + ch.right.size(), ch.left.front(), ch.right.front(),
                             std::max(ch.left.back(), ch.right.back()), sc.length, min_gap);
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
