// A song entered through the fade-out, its screen prepared during it, looks frame for frame as one
// opened directly, which does that work itself.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>

#include "engine/platform/font_lookup.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/offscreen_window.hpp"
#include "game/app/game.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/still_layer.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {
namespace {

// The game options, the loop and each frame() call share this fixed step, so runs do not depend on
// the machine's speed.
constexpr double kFrame = 1.0 / 60.0;

struct GameRun {
    std::filesystem::path data;
    std::unique_ptr<Game> game;
    std::unique_ptr<lf::OffscreenWindow> window;
    std::unique_ptr<lf::MainLoop> loop;

    // The tag and the process id together name the data directory, so two runs in one test, or in
    // parallel processes, do not share saved files.
    GameRun(const char* tag, int w, int h) {
        data = std::filesystem::temp_directory_path() /
               ("lanefall-prepared-" + std::string(tag) + std::to_string(::getpid()));
        std::filesystem::create_directories(data);
        Options o;
        o.data_dir = data;
        o.assets_root = LANEFALL_TEST_CONTENT_DIR;
        o.mute = true;
        o.autoplay = true;
        o.step_dt = kFrame;
        game = std::make_unique<Game>(o);
        const auto font = lf::find_cjk_font();
        std::string error;
        if (font) window = lf::OffscreenWindow::create(w, h, *font, error);
        // Without a font or a renderer the loop stays null; tests have to check it before calling
        // frames() or pixels().
        if (!window) return;
        lf::LoopConfig lc;
        lc.step_dt = kFrame;
        loop = std::make_unique<lf::MainLoop>(*window, game->tree(), lc);
    }
    // Taken down in the reverse order of creation, since the loop was built on the window and the
    // game's tree. The directory goes last, and the error code keeps a failed removal from
    // throwing out of a destructor.
    ~GameRun() {
        loop.reset();
        window.reset();
        game.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) loop->frame(kFrame);
    }
    lf::Image pixels() const {
        lf::Image img;
        window->renderer().read_pixels(img);
        return img;
    }
};

TEST(PreparedEntry, ThroughTheFadeTheScreenLooksAsWhenOpenedDirectly) {
    const int w = 1000, h = 760;
    GameRun direct("direct", w, h), faded("faded", w, h);
    if (!direct.loop || !faded.loop) GTEST_SKIP() << "no font or offscreen renderer";
    const SongEntry& song = direct.game->catalogue().songs.front();

    direct.game->tree().change_screen(song.play_screen);
    direct.frames(1);

    auto& tree = faded.game->tree();
    tree.change_screen(song.album_stage);
    faded.frames(10);
    tree.root()->find_as<ZhuanchangWorld>(ZhuanchangWorld::kName)->play_bleak(song.play_screen);
    // Checked before any further frame runs: preparing the screen must have begun within
    // play_bleak() itself.
    EXPECT_TRUE(faded.game->screens().prepared(song.play_screen));
    // Going one frame at a time stops the run as soon as the song's screen is current, so both
    // games start the comparison at the same age. The limit of 60 frames keeps a switch that never
    // comes from hanging the test.
    for (int i = 0; i < 60 && tree.current_screen_id() != song.play_screen; ++i) faded.frames(1);
    ASSERT_EQ(tree.current_screen_id(), song.play_screen);

    // Under the countdown, then with the song playing.
    for (int wait : {40, 300}) {
        // The waits add up, so the second comparison is made 340 frames after the first common
        // point.
        direct.frames(wait);
        faded.frames(wait);
        const lf::Image a = direct.pixels(), b = faded.pixels();
        ASSERT_EQ(a.width, w);
        ASSERT_EQ(b.width, w);
        // Every byte must match, with no tolerance, which is why both runs need the same step and
        // window size.
        EXPECT_TRUE(a.rgba == b.rgba) << "frames differ " << wait << " frames in";
    }
}

TEST(PreparedEntry, ASecondTargetDuringTheFadeDropsTheFirstSongsWorkAndGetsItsOwn) {
    GameRun run("switch", 640, 360);
    if (!run.loop) GTEST_SKIP() << "no font or offscreen renderer";
    const auto& songs = run.game->catalogue().songs;
    ASSERT_GE(songs.size(), 2u);
    auto& tree = run.game->tree();
    tree.change_screen(songs[0].album_stage);
    run.frames(2);
    auto* world = tree.root()->find_as<ZhuanchangWorld>(ZhuanchangWorld::kName);
    // The first song's workers are still reading when it is dropped.
    world->play_bleak(songs[0].play_screen);
    // Called with no frame in between, so the second target replaces the first while its
    // preparation is still pending. Afterwards only the second song may count as prepared.
    world->play_bleak(songs[1].play_screen);
    EXPECT_FALSE(run.game->screens().prepared(songs[0].play_screen));
    EXPECT_TRUE(run.game->screens().prepared(songs[1].play_screen));
    for (int i = 0; i < 60 && tree.current_screen_id() != songs[1].play_screen; ++i) run.frames(1);
    ASSERT_EQ(tree.current_screen_id(), songs[1].play_screen);
    auto* play = dynamic_cast<PlayScreen*>(tree.current_screen());
    ASSERT_NE(play, nullptr);
    // A recording and a plausible length show that the second song received its own data and was
    // not left with the dropped work.
    ASSERT_TRUE(play->recording->stream());
    EXPECT_GT(play->song_length(), 10.0);
    run.frames(30);
    // The 30 frames before this give the still layer time to be completed; the message lists the
    // state needed to understand a failure.
    const auto* still = play->find_as<StillLayer>("stage/still");
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->whole()) << still->bands().size() << " bands, screen "
                                << tree.current_screen_id() << " cover " << world->cover();
}

}  // namespace
}  // namespace lanefall
