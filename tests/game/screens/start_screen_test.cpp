// The start screen on the whole game: its drawn picture, its entry, its four buttons.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/anim/animation.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/jobs/jobs.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/records/world_scr.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/start_pictures.hpp"
#include "game/screens/start_screen.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/game/screens/game_fixture.hpp"

namespace lanefall {
namespace {

using testing::GameFixture;
using testing::read_text;
using testing::write_text;

constexpr std::uint64_t kSeed = 20240607;

StartScreen* start_screen(lf::SceneTree& tree) {
    return dynamic_cast<StartScreen*>(tree.current_screen());
}

TEST_F(GameFixture, EveryEntryDrawsAPictureShownTwiceAndAnyOfTheNineComes) {
    open([](Game& g) { g.seed_random(kSeed); });
    // The same generator the game draws from, to see that each entry draws exactly once.
    std::mt19937_64 expected(kSeed);
    std::uniform_int_distribution<int> nine(0, 8);
    std::set<int> seen;
    int repeats = 0, last = -1;
    // The pictures kept, most recent last, as the screen should keep them.
    std::vector<int> kept;
    int decodes = 0;
    for (int entry = 0; entry < 80; ++entry) {
        if (entry > 0) {
            // Back from the options screen, the way a player returns most often.
            press("options_button");
            run(0.6);
            ASSERT_EQ(screen(), screen_id::options);
            press("back_button");
            tree().step(lf::Harness::kFrame);
        }
        StartScreen* s = start_screen(tree());
        ASSERT_NE(s, nullptr);
        const int drawn = s->picture_index();
        EXPECT_EQ(drawn, nine(expected)) << "entry " << entry;
        ASSERT_NE(s->picture(), nullptr);
        EXPECT_EQ(s->picture()->path().filename(), "start_" + std::to_string(drawn) + ".png");
        EXPECT_NE(s->background()->texture(), nullptr);
        EXPECT_NE(s->framed_picture()->texture(), nullptr);
        seen.insert(drawn);
        if (auto k = std::find(kept.begin(), kept.end(), drawn); k != kept.end()) {
            kept.erase(k);
        } else {
            ++decodes;
            if (kept.size() == StartPictures::kKept) kept.erase(kept.begin());
        }
        kept.push_back(drawn);
        EXPECT_EQ(tree().service<StartPictures>().decode_count(), decodes) << "entry " << entry;
        repeats += drawn == last;
        last = drawn;
    }
    // A picture shown again while it is among the last few is not decoded again.
    EXPECT_LT(decodes, 80);
    EXPECT_TRUE(seen.count(0)) << "the first picture";
    EXPECT_TRUE(seen.count(8)) << "the last picture";
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_GT(repeats, 0) << "nothing keeps the same picture from coming twice in a row";
}

// A picture made after the screen is already showing (the job held back on purpose, as a slow
// machine would have it) fades in, backdrop and poster together, instead of popping in.
TEST_F(GameFixture, APictureThatComesLateFadesInWithItsPoster) {
    lf::JobSystem& jobs = *lf::JobSystem::current();
    jobs.hold("start picture ");
    open();
    run(1.0);
    StartScreen* s = start_screen(tree());
    ASSERT_NE(s, nullptr);
    lf::CanvasItem* backdrop = find<lf::CanvasItem>("backdrop");
    lf::CanvasItem* poster = find<lf::CanvasItem>("poster");
    ASSERT_TRUE(backdrop && poster);
    EXPECT_FALSE(backdrop->visible());  // the night alone meanwhile
    EXPECT_EQ(poster->opacity(), 0.0);
    jobs.release_held();
    tree().step(lf::Harness::kFrame);
    tree().step(lf::Harness::kFrame);
    ASSERT_TRUE(backdrop->visible());
    EXPECT_GT(backdrop->opacity(), 0.0);
    EXPECT_LT(backdrop->opacity(), 1.0);
    EXPECT_LT(poster->opacity(), 1.0);
    EXPECT_NEAR(poster->opacity(), backdrop->opacity(), 1e-9);
    run(0.3);
    EXPECT_EQ(backdrop->opacity(), 1.0);
    EXPECT_EQ(poster->opacity(), 1.0);
}

TEST_F(GameFixture, EntryPlaysTheMusicFliesTheButtonsInAndAsksNoReveal) {
    StartScreen* s = start_screen(tree());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(layer().state(), ZhuanchangWorld::State::Clear);
    EXPECT_TRUE(find<lf::StreamPlayer>("music")->is_playing());
    EXPECT_EQ(s->button_fly()->current(), "button_back");
    EXPECT_TRUE(s->button_fly()->is_playing());
    EXPECT_LT(s->button(0)->opacity(), 0.01);  // still off to the left
    run(1.2);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(s->button(i)->opacity(), 1.0) << i;
    EXPECT_TRUE(s->button(0)->has_focus()) << "Enter starts at once";
}

TEST_F(GameFixture, EachForwardButtonFadesOutAndTheLastOnePressedWins) {
    struct Case {
        std::vector<const char*> presses;
        const char* lands_on;
    };
    for (const Case& c : std::vector<Case>{
             {{"start_button"}, screen_id::albums},
             {{"options_button"}, screen_id::options},
             {{"thanks_button"}, screen_id::thanks},
             {{"start_button", "options_button"}, screen_id::options},
             {{"options_button", "thanks_button"}, screen_id::thanks},
             {{"thanks_button", "options_button", "start_button"}, screen_id::albums},
         }) {
        open();
        StartScreen* s = start_screen(tree());
        for (const char* name : c.presses) {
            press(name);
            EXPECT_EQ(s->button_fly()->current(), "button_fiy");
            EXPECT_EQ(layer().state(), ZhuanchangWorld::State::Covering);
            run(0.1);
            ASSERT_EQ(screen(), screen_id::start) << "the start screen runs on under the fade";
        }
        run(1.0);
        EXPECT_EQ(screen(), c.lands_on) << c.presses.back();
    }
}

TEST_F(GameFixture, QuitEndsAtOnceAndWritesNothing) {
    const std::string save =
        R"({"high_hited":{"霓虹雨 Neon Rain":"12"},"max_score":{"霓虹雨 Neon Rain":"3400"}})";
    const std::string config = "[audio]\nmaster=0.25\nsfx=1\nbgm=0.75\n";
    write_text(dir.path() / "data.sav", save);
    write_text(dir.path() / "config.ini", config);
    const auto saved_at = std::filesystem::last_write_time(dir.path() / "data.sav");
    const auto config_at = std::filesystem::last_write_time(dir.path() / "config.ini");
    open();
    const std::vector<std::string> files = testing::names_in(dir.path());

    // Records changed in memory since the load would be lost by a save at quit: none happens.
    WorldScr::of(tree().root())->max_score["霓虹雨 Neon Rain"] = "99999";
    run(0.3);
    press("quit_button");
    EXPECT_TRUE(tree().quit_requested()) << "at once, in the frame of the press";
    tree().step(lf::Harness::kFrame);
    game.reset();  // and nothing is written on the way out either

    EXPECT_EQ(read_text(dir.path() / "data.sav"), save);
    EXPECT_EQ(read_text(dir.path() / "config.ini"), config);
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "data.sav"), saved_at);
    EXPECT_EQ(std::filesystem::last_write_time(dir.path() / "config.ini"), config_at);
    EXPECT_EQ(testing::names_in(dir.path()), files);
}

TEST_F(GameFixture, EscapeOnTheStartScreenDoesNothing) {
    run(1.0);
    for (auto k : {lf::key::Escape, lf::key::Escape}) key(k);
    run(0.5);
    EXPECT_EQ(screen(), screen_id::start);
    EXPECT_FALSE(tree().quit_requested());
    EXPECT_EQ(layer().state(), ZhuanchangWorld::State::Clear);
}

TEST_F(GameFixture, ARunLeftByThePausePanelLeavesTheRecordsAsTheFileHoldsThem) {
    const SongEntry song = game->catalogue().songs.front();
    const SongEntry other = game->catalogue().songs.back();
    write_text(dir.path() / "data.sav", R"({"high_hited":{")" + other.music_name +
                                            R"(":"40"},"max_score":{")" + other.music_name +
                                            R"(":"5000"}})");
    open();
    WorldScr* world = WorldScr::of(tree().root());
    const RecordMap file_scores = world->max_score, file_combos = world->high_hited;
    ASSERT_EQ(file_scores.at(other.music_name), "5000");

    // Straight into the song; its entry bootstraps its title, and the run changes memory.
    tree().change_screen(song.play_screen);
    run(4.5);
    ASSERT_NE(dynamic_cast<PlayScreen*>(tree().current_screen()), nullptr);
    EXPECT_TRUE(world->max_score.count(song.music_name));
    world->max_score[other.music_name] = "1";
    key(lf::key::Escape);
    run(0.3);
    press("pause/ui_pause/back_button");
    run(0.2);
    ASSERT_EQ(screen(), screen_id::start);
    EXPECT_EQ(world->max_score, file_scores);
    EXPECT_EQ(world->high_hited, file_combos);
}

}  // namespace
}  // namespace lanefall
