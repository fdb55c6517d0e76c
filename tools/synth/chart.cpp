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

Chart write_chart(const Score& sc) {
  // Onsets that sound together become one candidate: the strongest decides, the others add weight.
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
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });

  std::multiset<double> lanes[2];
  for (const Forced& f : sc.forced) {
    for (int k = 0; k < f.left; ++k) lanes[0].insert(f.t);
    for (int k = 0; k < f.right; ++k) lanes[1].insert(f.t);
  }
  const size_t want[2] = {static_cast<size_t>(sc.chart_left), static_cast<size_t>(sc.chart_right)};
  // Open each lane early: the strongest onset before first_by goes in first.
  for (int lane = 0; lane < 2; ++lane) {
    if (!lanes[lane].empty() && *lanes[lane].begin() <= sc.first_by) continue;
    const Candidate* best = nullptr;
    for (const Candidate& m : merged) {
      if (m.t < sc.chart_from || m.t > sc.first_by || !lane_free(lanes[lane], lanes[1 - lane], m.t)) continue;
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
    os << sc.id << ": only " << lanes[0].size() << "+" << lanes[1].size() << " playable onsets for a chart of "
       << want[0] << "+" << want[1];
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
       << ", \"picture\": " << a.at("picture").dump() << ", \"preview\": " << a.at("preview").dump() << "}"
       << (i + 1 < list.size() ? ",\n" : "\n");
  }
  os << "  ],\n  \"songs\": [\n";
  bool first = true;
  for (const json& a : list) {
    for (const json& sid : a.at("songs")) {
      const std::string id = sid.get<std::string>();
      Score sc = load_score(assets / "songs" / (id + ".json"));
      Chart ch = write_chart(sc);
      if (verbose) {
        double min_gap = 1e9;
        for (const auto* v : {&ch.left, &ch.right})
          for (size_t k = 1; k < v->size(); ++k)
            if ((*v)[k] != (*v)[k - 1]) min_gap = std::min(min_gap, (*v)[k] - (*v)[k - 1]);
        std::fprintf(stderr, "%-28s bpm %5.1f  L %3zu R %3zu  sum %3zu  first %6.2f %6.2f  last %7.2f  len %6.1f gap %.4f\n",
                     id.c_str(), sc.bpm, ch.left.size(), ch.right.size(), ch.left.size() + ch.right.size(),
                     ch.left.front(), ch.right.front(), std::max(ch.left.back(), ch.right.back()), sc.length,
                     min_gap);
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
