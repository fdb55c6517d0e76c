// The thanks screen on the whole game: its entry, its credits and how they scroll.
#include <gtest/gtest.h>

#include "engine/audio/stream_player.hpp"
#include "game/effects/wipe_overlay.hpp"
#include "game/screens/credits.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/thanks_screen.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/game/screens/game_fixture.hpp"
#include "tests/support/ui_sound_probe.hpp"

namespace lanefall {
namespace {

using testing::GameFixture;

// Opens the thanks screen from the start screen before each test, then checks its silent entry,
// its scrolling, the fading of its lines and the credits data. Set-up waits half a second, long
// enough for the screen to change but short enough to catch the reveal still under way. Its
// assertions are fatal, so a test body does not run with a null screen. The last test reads the
// credits directly and needs no game.
struct Thanks : GameFixture {
    ThanksScreen* thanks = nullptr;
    void SetUp() override {
        GameFixture::SetUp();
        press("thanks_button");
        run(0.5);
        ASSERT_EQ(screen(), screen_id::thanks);
        thanks = dynamic_cast<ThanksScreen*>(tree().current_screen());
        ASSERT_NE(thanks, nullptr);
    }
};

TEST_F(Thanks, EntryRevealsWithoutMusicOrInterfaceSoundsAndTheLightSweepsOnce) {
    EXPECT_EQ(layer().state(), ZhuanchangWorld::State::Uncovering);
    // The start screen's music went with it; this screen has none of its own.
    int players = 0;
    // Counts players by type over the whole subtree, so one under an unexpected name would be
    // found too.
    lf::walk(thanks,
             [&](lf::Node* n) { players += dynamic_cast<lf::StreamPlayer*>(n) != nullptr; });
    EXPECT_EQ(players, 0);
    run(1.0);
    EXPECT_EQ(thanks->wipe()->shader().progress(), 1.0);

    testing::UiSoundProbe probe(*SoundManager::of(tree().root()));
    probe.heard();
    // A point inside the button in its own coordinates, carried into window space for the pointer
    // events.
    const lf::Vec2 at = thanks->back_button()->global_transform().apply({100, 28});
    tree().push_input(lf::InputEvent::pointer_motion(at));
    // Only the press is sent, so the button must act on the way down and not wait for the release.
    tree().push_input(lf::InputEvent::pointer_button(at, true));
    tree().step(lf::Harness::kFrame);
    EXPECT_EQ(screen(), screen_id::start) << "back at once, by a direct switch";
    EXPECT_EQ(probe.heard(), "none");
}

TEST_F(Thanks, KeysWheelAndGamepadScrollWithinTheCredits) {
    // If the credits nearly fitted, the targets below would be cut short by the end and the cases
    // would prove little.
    ASSERT_GT(thanks->max_scroll(), 300) << "the credits do not fit a 1280x720 window";
    const double max = thanks->max_scroll(), step = ThanksScreen::kLineStep;
    // A negative amount scrolls down towards the end, a positive one up.
    auto wheel = [](double dy) {
        lf::InputEvent e;
        e.type = lf::InputType::PointerWheel;
        e.pos = {640, 400};
        e.wheel = dy;
        return e;
    };
    auto pad = [](int b) { return lf::InputEvent::gamepad_button(b, true); };
    struct Case {
        const char* what;
        lf::InputEvent e;
        double target;  // where the view heads, from the top
    };
    for (const Case& c : std::vector<Case>{
             {"Down", lf::InputEvent::key_press(lf::key::Down), step},
             {"Up at the top stays", lf::InputEvent::key_press(lf::key::Up), 0},
             {"wheel down", wheel(-1), step},
             {"wheel up at the top", wheel(2), 0},
             {"d-pad down", pad(lf::pad::DpadDown), step},
             {"End", lf::InputEvent::key_press(lf::key::End), max},
             {"PageDown", lf::InputEvent::key_press(lf::key::PageDown), 0},  // from the top
         }) {
        // Each case starts from the top, so a move upwards must be held at 0.
        thanks->scroll_to(0);
        tree().push_input(c.e);
        tree().step(lf::Harness::kFrame);
        // A page depends on the height of the view, so it is only bounded: more than three lines,
        // at most the end. The 0 in its row is not compared.
        if (std::string(c.what) == "PageDown") {
            EXPECT_GT(thanks->scroll_target(), 3 * step) << c.what;
            EXPECT_LE(thanks->scroll_target(), max) << c.what;
        } else {
            // The target is compared, not the position, because the view is still gliding after
            // one frame.
            EXPECT_DOUBLE_EQ(thanks->scroll_target(), c.target) << c.what;
        }
        EXPECT_EQ(screen(), screen_id::thanks) << c.what;
    }
    // Past the end stays at the end, and the view settles on its target.
    thanks->scroll_to(max);
    for (int i = 0; i < 5; ++i) key(lf::key::Down);
    // Five more lines from the end leave the target exactly at the end, not five steps past it.
    EXPECT_DOUBLE_EQ(thanks->scroll_target(), max);
    run(1.0);
    EXPECT_DOUBLE_EQ(thanks->scroll(), max);
    key(lf::key::Home);
    run(1.0);
    EXPECT_DOUBLE_EQ(thanks->scroll(), 0);
}

TEST_F(Thanks, LinesDissolveBetweenTheHeadingAndTheBackButtonAndRestWholeAtBothEnds) {
    std::vector<lf::Label*> all;
    for (const auto& c : thanks->body()->children())
        if (auto* l = dynamic_cast<lf::Label*>(c.get())) all.push_back(l);
    ASSERT_GT(all.size(), 20u);
    auto* latin = thanks->find_as<lf::Label>("header/latin");
    // Lines may show only between the bottom edge of the heading's lower label and the top of the
    // back button, both in window space.
    const double upper = latin->global_transform().apply({0, latin->size().y}).y;
    const double lower = thanks->back_button()->global_position().y;

    int part_faded = 0;
    // Small strides stop the view at many offsets, so lines are caught partway through the fade at
    // both edges.
    for (double at = 0; at <= thanks->max_scroll(); at += 23) {
        thanks->scroll_to(at);
        run(0.6);
        for (lf::Label* l : all) {
            // Hidden lines may lie anywhere; a visible one must fit wholly inside the band,
            // however faint it is.
            if (!l->visible()) continue;
            const lf::Vec2 top = l->global_position();
            EXPECT_GE(top.y, upper) << l->text() << " over the heading at " << at;
            EXPECT_LE(top.y + l->size().y, lower) << l->text() << " over the button at " << at;
            part_faded += l->opacity() < 0.99;
        }
    }
    EXPECT_GT(part_faded, 0) << "lines near the edges fade, not cut";

    thanks->scroll_to(0);
    run(1.0);
    EXPECT_DOUBLE_EQ(all.front()->opacity(), 1.0);
    EXPECT_FALSE(all.back()->visible());
    thanks->scroll_to(thanks->max_scroll());
    run(1.0);
    EXPECT_DOUBLE_EQ(all.back()->opacity(), 1.0) << game_credits().closing;
    EXPECT_FALSE(all.front()->visible());
}

TEST(Credits, NameEveryLibraryAndFontTheGameIsBuiltOnWithItsLicence) {
    const Credits& c = game_credits();
    std::vector<std::string> names;
    for (const CreditSection& s : c.sections)
        for (const CreditLine& l : s.lines)
            if (!l.name.empty()) {
                names.push_back(l.name);
                EXPECT_FALSE(l.licence.empty()) << l.name;
                EXPECT_FALSE(l.copyright.empty()) << l.name;
            }
    for (const char* lib : {"SDL2", "SDL2_image", "SDL2_ttf", "libvorbis", "libogg", "KISS FFT",
                            "JSON for Modern C++", "CLI11", "Fontconfig", "FreeType", "libpng",
                            "zlib", "文泉驿微米黑"})
        EXPECT_NE(std::find(names.begin(), names.end(), lib), names.end()) << lib;
    // Missing sections, a heading of the wrong type and broken JSON must all surface as the
    // parser's own error type.
    EXPECT_THROW(parse_credits(R"({"title":"x"})"), CreditsError);
    EXPECT_THROW(parse_credits(R"({"sections":[{"heading":3}]})"), CreditsError);
    EXPECT_THROW(parse_credits("{"), CreditsError);
}

}  // namespace
}  // namespace lanefall
