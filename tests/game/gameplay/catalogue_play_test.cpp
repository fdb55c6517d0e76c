// Every shipped song played through by the bot on the headless tree: a perfect run, exactly.
#include <gtest/gtest.h>

#include "engine/audio/audio_service.hpp"
#include "engine/testing/harness.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/combo_rules.hpp"
#include "game/gameplay/play_screen.hpp"

namespace lanefall {
namespace {

const std::filesystem::path kContent = LANEFALL_TEST_CONTENT_DIR;

// The function-local static loads the catalogue once for all the songs, and keeps it alive so that
// references to its entries stay valid.
const Catalogue& shipped() {
    static const Catalogue cat = load_catalogue(kContent / content::catalogue);
    return cat;
}

class ShippedSong : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ShippedSong, TheBotHitsEveryNote) {
    const SongEntry& song = shipped().songs.at(GetParam());
    lf::Harness h;
    PlaySettings settings;
    settings.content_root = kContent;
    settings.autoplay = true;
    auto* screen =
        static_cast<PlayScreen*>(h.root()->add_child(std::make_unique<PlayScreen>(song, settings)));
    // Checked first because a screen without a recording takes its length from the charts, and the
    // run would no longer cover the real song.
    ASSERT_NE(screen->recording->stream(), nullptr) << song.music;
    int ends = 0;
    screen->end_signal.connect([&] { ++ends; });

    h.run_for(screen->song_length() + 5.0);  // countdown, song, and the last notes' fall

    const std::int64_t notes = std::int64_t(song.a_value.size() + song.b_value.size());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(screen->high_hited, notes) << song.music_name;
    EXPECT_EQ(screen->ongoing_num, notes);
    // One miss would reset the combo and its reward, so the total matches only if every note was
    // hit in a single run.
    EXPECT_EQ(screen->score, unbroken_run_score(notes)) << song.music_name;
    EXPECT_TRUE(screen->a_value.empty() && screen->b_value.empty());
    EXPECT_EQ(screen->left_spawn->child_count() + screen->right_spawn->child_count(), 0u);
    EXPECT_TRUE(screen->left_hited.empty() && screen->right_hited.empty());
}

// The range excludes its end, so songs 0 to 21 are played. With fewer songs at() throws; songs
// beyond 22 are played only once this bound is raised.
INSTANTIATE_TEST_SUITE_P(All, ShippedSong, ::testing::Range<std::size_t>(0, 22));

}  // namespace
}  // namespace lanefall
