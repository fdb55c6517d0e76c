// The real binary through the song selection: start screen, album screen, an album stage, a
// preview heard on the music bus with its bars up, and the song's play screen; by keys and by
// the mouse.
#include <gtest/gtest.h>

#include "engine/canvas/palette.hpp"
#include "game/catalogue/catalogue.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

using lf::Rect;

const std::filesystem::path kContent = LANEFALL_TEST_CONTENT_DIR;

// Where the selected song card's bars rise at 1280x720: above the card's lower edge, centred.
const Rect kBars{{470, 380}, {340, 68}};

Result run_journey(const std::filesystem::path& dir, const std::string& script) {
    return run_game(
        "--mute --verbose --step-dt 0.0166667 --frames 480 --window 1280x720 "
        "--data-dir '" +
            (dir / "data").string() + "' " + input_script(dir, script),
        true);
}

bool says(const Result& r, const std::string& line) {
    return r.output.find(line) != std::string::npos;
}

TEST(Selection, ByKeysFromStartToAPreviewAndIntoItsSong) {
    const Catalogue cat = load_catalogue(kContent / content::catalogue);
    const SongEntry& song = *cat.songs_of(cat.albums[0].stage)[0];
    const auto dir = scratch_dir("select_keys");
    const auto before = dir / "before.png", after = dir / "after.png";
    // Start (Enter), the album screen (Enter on the first album), a rest on the stage's first
    // card, a shot before its preview and one while it plays, Enter into its song.
    const std::string script =
        "10 key Return\n"
        "80 key Return\n"
        "140 screenshot " +
        before.string() +
        "\n"
        "260 screenshot " +
        after.string() +
        "\n"
        "270 key Return\n"
        "400 close\n";
    const Result r = run_journey(dir, script);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(says(r, "screen: scene/专辑")) << r.output;
    EXPECT_TRUE(says(r, "screen: " + cat.albums[0].stage)) << r.output;
    EXPECT_TRUE(says(r, "preview: " + song.music_name)) << r.output;
    EXPECT_TRUE(says(r, "preview heard on the music bus: " + song.music_name)) << r.output;
    EXPECT_TRUE(says(r, "screen: " + song.play_screen)) << r.output;

    Shot quiet, playing;
    quiet.scale = playing.scale = 1.0;
    ASSERT_TRUE(load_png(before, quiet.img)) << r.output;
    ASSERT_TRUE(load_png(after, playing.img)) << r.output;
    const int down = quiet.matching(kBars, lf::palette::cyan, 70);
    const int up = playing.matching(kBars, lf::palette::cyan, 70);
    EXPECT_GT(up, down + 150) << "bars before " << down << ", while playing " << up;
}

TEST(Selection, ByTheMouseWheelToACardAndClickIt) {
    const Catalogue cat = load_catalogue(kContent / content::catalogue);
    const auto songs = cat.songs_of(cat.albums[0].stage);
    const auto dir = scratch_dir("select_mouse");
    // The start button once it has flown in, the first album card, two notches of the wheel, a
    // rest, a click on the selected card in the middle.
    const std::string script =
        "70 click 261 323\n"
        "140 click 640 370\n"
        "210 wheel -1\n"
        "220 wheel -1\n"
        "350 click 640 324\n"
        "460 close\n";
    const Result r = run_journey(dir, script);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(says(r, "screen: " + cat.albums[0].stage)) << r.output;
    EXPECT_TRUE(says(r, "preview heard on the music bus: " + songs[2]->music_name)) << r.output;
    EXPECT_FALSE(says(r, "preview: " + songs[1]->music_name)) << r.output;
    EXPECT_TRUE(says(r, "screen: " + songs[2]->play_screen)) << r.output;
}

}  // namespace
}  // namespace lanefall::e2e
