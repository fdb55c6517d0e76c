// The rules a player hears in the shipped content: each song's chart and recording, then the
// catalogue as a whole; and the measures themselves on cases whose figures are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "tools/rules/chart_rules.hpp"
#include "tools/rules/sound_rules.hpp"
#include "tools/synth/score.hpp"
#include "tools/synth/shape.hpp"

namespace lanefall {
namespace {

using nlohmann::json;

std::filesystem::path assets_dir() {
    return LANEFALL_TEST_ASSETS_DIR;
}
std::filesystem::path content_dir() {
    const char* d = std::getenv("LANEFALL_CONTENT_DIR");
    return d ? d : LANEFALL_TEST_CONTENT_DIR;
}

json read(const std::filesystem::path& p) {
    return json::parse(std::ifstream(p));
}

std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += "\n  " + x;
    return s;
}

// Four bars at one second each: an intro, two verse bars, a chorus; kicks on one and three,
// backbeats on two and four.
rules::SongShape four_bars() {
    rules::SongShape s;
    const char* names[] = {"intro", "verse", "verse", "chorus"};
    for (int b = 0; b < 4; ++b) {
        s.bars.push_back({double(b), double(b + 1), names[b]});
        s.low_hits.push_back(b + 0.0);
        s.low_hits.push_back(b + 0.5);
        s.backbeat.push_back(b + 0.25);
        s.backbeat.push_back(b + 0.75);
    }
    return s;
}

TEST(ChartRules, MeasureBarsSectionsAndDrums) {
    // Intro one note (not held to the rule); verse bars with four notes and one; chorus eight.
    const std::vector<double> left = {0.0, 1.0, 1.5, 2.0, 3.0, 3.125, 3.5, 3.625};
    const std::vector<double> right = {1.25, 1.75, 3.25, 3.375, 3.75, 3.875};
    const rules::ChartFigures f = rules::measure_chart(left, right, four_bars());
    EXPECT_EQ(f.notes, 14u);
    EXPECT_DOUBLE_EQ(f.thin_share, 1.0 / 3);  // the second verse bar; the intro is not counted
    EXPECT_DOUBLE_EQ(f.chorus_verse, 8.0 / 2.5);
    EXPECT_EQ(f.uncharted, 0);
    EXPECT_EQ(f.first16, "LLRLRLLLRRLLRR");
    // Bars with two notes or more, by sixteenth positions: the verse and the chorus.
    EXPECT_EQ(f.rhythms, (std::set<std::string>{"x...x...x...x...", "x.x.x.x.x.x.x.x."}));
    EXPECT_DOUBLE_EQ(f.low_left, 1.0);  // every kick that has a note has it on the left
    EXPECT_DOUBLE_EQ(f.backbeat_right, 1.0);
    EXPECT_EQ(f.low_charted, 6u);
    const auto faults = rules::chart_faults(f);
    ASSERT_EQ(faults.size(), 2u) << join(faults);
    EXPECT_NE(faults[0].find("one note or none"), std::string::npos);
    EXPECT_NE(faults[1].find("chorus"), std::string::npos);

    // The same moments with the lanes swapped break the drum rule both ways.
    const rules::ChartFigures swapped = rules::measure_chart(right, left, four_bars());
    EXPECT_DOUBLE_EQ(swapped.low_left, 0.0);
    EXPECT_DOUBLE_EQ(swapped.backbeat_right, 0.0);
}

TEST(ChartRules, FeltDifficultyGrowsWithSameLaneSpeed) {
    // Eight notes a second either way: one lane at a time is harder than alternating hands.
    std::vector<std::pair<double, int>> one_lane, alternating;
    for (int i = 0; i < 32; ++i) {
        one_lane.push_back({i * 0.125, 0});
        alternating.push_back({i * 0.125, i % 2});
    }
    EXPECT_GT(rules::felt_difficulty(one_lane), rules::felt_difficulty(alternating));
    std::vector<std::pair<double, int>> slow;
    for (int i = 0; i < 32; ++i) slow.push_back({i * 0.5, i % 2});
    EXPECT_LT(rules::felt_difficulty(slow), rules::felt_difficulty(alternating));
}

TEST(SoundRules, KnownTonesReadAsTheyShould) {
    constexpr int kRate = 48000;
    std::vector<float> l(10 * kRate), r(10 * kRate);
    for (size_t i = 0; i < l.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        l[i] = r[i] = static_cast<float>(0.1 * std::sin(2 * M_PI * 997 * t));
    }
    rules::SoundFigures f = rules::measure_sound(l, r, kRate);
    EXPECT_NEAR(f.lufs, -20.0, 0.2);  // a full-scale tone in both channels reads 0 LUFS
    EXPECT_NEAR(f.true_peak_db, -20.0, 0.2);
    EXPECT_LT(f.low_share, 0.01);
    EXPECT_LT(f.high_share, 0.01);
    EXPECT_NEAR(f.balance_db, 0.0, 0.01);
    EXPECT_GT(f.head_db, -30.0);  // starts and ends at full level: not faded
    const auto faults = rules::sound_faults(f);
    EXPECT_EQ(faults.size(), 3u) << join(faults);  // loudness, no top, not faded

    // A bass tone and a quieter high one, the left channel twice as loud.
    for (size_t i = 0; i < l.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = 0.2 * std::sin(2 * M_PI * 80 * t) + 0.1 * std::sin(2 * M_PI * 4000 * t);
        l[i] = static_cast<float>(x);
        r[i] = static_cast<float>(x / 2);
    }
    f = rules::measure_sound(l, r, kRate);
    EXPECT_NEAR(f.low_share, 0.8, 0.01);
    EXPECT_NEAR(f.high_share, 0.2, 0.01);
    EXPECT_NEAR(f.balance_db, 6.02, 0.05);
}

// The songs in album order, with their albums.
std::vector<std::pair<std::string, std::string>> songs() {
    std::vector<std::pair<std::string, std::string>> out;
    const json albums = read(assets_dir() / "albums.json");
    for (const json& a : albums.at("albums"))
        for (const json& s : a.at("songs"))
            out.push_back({s.get<std::string>(), a.at("stage").get<std::string>()});
    return out;
}

rules::SongRecord record_of(const std::string& id, const std::string& album) {
    static const json cat = read(assets_dir() / "catalogue.json");
    const synth::Score sc = synth::load_score(assets_dir() / "songs" / (id + ".json"));
    rules::SongRecord r{id, album, {}, synth::kit_of(sc), synth::mix_of(sc)};
    for (const json& s : cat.at("songs"))
        if (s.at("music").get<std::string>() == "music/" + id + ".ogg")
            r.chart = rules::measure_chart(s.at("a_value").get<std::vector<double>>(),
                                           s.at("b_value").get<std::vector<double>>(),
                                           synth::shape_of(sc));
    return r;
}

class ShippedSong : public ::testing::TestWithParam<int> {};

TEST_P(ShippedSong, ChartPlaysTheWholeSongByItsDrums) {
    const auto [id, album] = songs().at(GetParam());
    const rules::SongRecord r = record_of(id, album);
    ASSERT_GT(r.chart.notes, 0u) << id << " is not in the catalogue";
    const auto faults = rules::chart_faults(r.chart);
    EXPECT_TRUE(faults.empty()) << id << join(faults);
}

TEST_P(ShippedSong, RecordingIsMasteredAsHeard) {
    const std::string id = songs().at(GetParam()).first;
    std::vector<float> l, r;
    int rate = 0;
    rules::decode_ogg(content_dir() / "music" / (id + ".ogg"), &l, &r, &rate);
    const auto faults = rules::sound_faults(rules::measure_sound(l, r, rate));
    EXPECT_TRUE(faults.empty()) << id << join(faults);
}

INSTANTIATE_TEST_SUITE_P(AllSongs, ShippedSong, ::testing::Range(0, 22));

TEST(ShippedCatalogue, OpeningsRhythmsDifficultyAndSoundsDiffer) {
    std::vector<rules::SongRecord> recs;
    for (const auto& [id, album] : songs()) recs.push_back(record_of(id, album));
    ASSERT_EQ(recs.size(), 22u);
    const auto faults = rules::catalogue_faults(recs);
    EXPECT_TRUE(faults.empty()) << join(faults);
}

}  // namespace
}  // namespace lanefall
