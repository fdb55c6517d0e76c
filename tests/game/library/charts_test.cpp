// Charts written from the sound alone, for our own 22 songs: their notes lie on the moments the
// compositions play, and they keep every chart rule at every difficulty.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/charting/chart_rules.hpp"
#include "game/library/analysis.hpp"
#include "score.hpp"

namespace lanefall {
namespace {

namespace fs = std::filesystem;
const fs::path kContent = LANEFALL_TEST_CONTENT_DIR;
const fs::path kAssets = LANEFALL_TEST_ASSETS_DIR;
// A note counts as on an onset this close to one of the composition's moments.
constexpr double kOnOnset = 0.05;

std::vector<std::string> song_ids() {
    std::vector<std::string> ids;
    for (const auto& e : fs::directory_iterator(kAssets / "songs"))
        if (e.path().extension() == ".json") ids.push_back(e.path().stem().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

class OurSongCharts : public ::testing::TestWithParam<std::string> {};

TEST_P(OurSongCharts, LieOnTheCompositionsOnsetsAndKeepTheRules) {
    const std::string id = GetParam();
    const synth::Score score = synth::load_score(kAssets / "songs" / (id + ".json"));
    std::vector<double> moments;
    for (const auto& n : score.notes) moments.push_back(n.t);
    for (const auto& h : score.hits) moments.push_back(h.t);
    std::sort(moments.begin(), moments.end());

    std::string why;
    const auto a = analyse_sound(kContent / "music" / (id + ".ogg"), nullptr, &why);
    ASSERT_TRUE(a) << why;
    // The tempo as heard, or a metrical neighbour of it (half, double, or three beats for four):
    // the beat tracker's usual doubt, which changes only the figure shown and the picture.
    bool tempo_ok = false;
    for (double f : {1.0, 2.0, 0.5, 4.0 / 3.0, 3.0 / 4.0})
        tempo_ok = tempo_ok || std::abs(a->bpm * f - score.bpm) < score.bpm * 0.04 + 1;
    EXPECT_TRUE(tempo_ok) << a->bpm << " BPM heard, " << score.bpm << " written";
    const auto charts = charting::write_charts(a->onsets, a->playing);

    std::vector<double> above;
    for (charting::Difficulty d : charting::kDifficulties) {
        SCOPED_TRACE(std::string(charting::difficulty_name(d)));
        const charting::Chart& c = charts[static_cast<std::size_t>(d)];
        for (const std::string& fault :
             charting::rule_faults(c, a->playing, charting::rules_for(d)))
            ADD_FAILURE() << fault;
        std::vector<double> all(c.left);
        all.insert(all.end(), c.right.begin(), c.right.end());
        std::sort(all.begin(), all.end());
        std::size_t on = 0;
        for (double t : all) {
            const auto it = std::lower_bound(moments.begin(), moments.end(), t - kOnOnset);
            if (it != moments.end() && *it <= t + kOnOnset) ++on;
        }
        ASSERT_FALSE(all.empty());
        EXPECT_GE(static_cast<double>(on) / all.size(), 0.9)
            << on << " of " << all.size() << " notes on the composition's onsets";
        EXPECT_FALSE(c.left.empty() || c.right.empty());
        // Harder difficulties are denser, never at other times.
        if (d != charting::Difficulty::easy) {
            EXPECT_GE(all.size(), above.size());
            for (double t : above) EXPECT_TRUE(std::binary_search(all.begin(), all.end(), t)) << t;
        }
        above = all;
    }
}

INSTANTIATE_TEST_SUITE_P(Songs, OurSongCharts, ::testing::ValuesIn(song_ids()),
                         [](const auto& info) { return info.param; });

TEST(ChartRulesTest, FillsSilencesBreaksRunsAndSpacesNotes) {
    // A dense even stream of identical onsets, then 9 s holding three weak onsets.
    std::vector<charting::Onset> onsets;
    for (double t = 0.5; t < 10; t += 0.05) onsets.push_back({t, 1.f, 0.5f});
    for (double t : {12.0, 14.0, 16.5}) onsets.push_back({t, 0.01f, 0.9f});
    for (double t = 19; t < 30; t += 0.3) onsets.push_back({t, 1.f, 0.1f});  // all low
    const std::vector<charting::Span> playing{{0.5, 30}};
    for (charting::Difficulty d : charting::kDifficulties) {
        const auto rules = charting::rules_for(d);
        const charting::Chart c = charting::write_chart(onsets, playing, rules);
        for (const std::string& fault : charting::rule_faults(c, playing, rules))
            ADD_FAILURE() << fault;
        EXPECT_TRUE(std::count(c.left.begin(), c.left.end(), 14.0) +
                    std::count(c.right.begin(), c.right.end(), 14.0));
    }
}

}  // namespace
}  // namespace lanefall
