// The play screen driver: song clock, spawn rule, progress feed and the end of the song.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/text.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/combo_rules.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/gameplay/pause_overlay.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/gameplay/still_layer.hpp"

namespace lanefall {
namespace {

constexpr double kFrame = lf::Harness::kFrame;

SongEntry make_entry(std::vector<double> left, std::vector<double> right) {
    SongEntry e;
    e.music_name = "测试“曲”";
    e.play_screen = "scene/music_play_scene/ 测试";
    e.album_stage = "scene/wutai_scene/UP_music_beat";
    e.a_value = std::move(left);
    e.b_value = std::move(right);
    return e;
}

struct PlayFixture : ::testing::Test {
    lf::Harness h;
    PlayScreen* screen = nullptr;
    std::vector<std::string> spawned;  // lane of each note, in creation order

    void open(const SongEntry& e, bool autoplay = false) {
        PlaySettings s;
        s.autoplay = autoplay;
        auto p = std::make_unique<PlayScreen>(e, s);
        auto prefab = p->HIT;
        p->HIT = [this, prefab](Lane l) {
            spawned.push_back(l == Lane::left ? "L" : "R");
            return prefab(l);
        };
        screen = static_cast<PlayScreen*>(h.root()->add_child(std::move(p)));
        // The screen opens frozen behind its countdown; the tests start when it lifts.
        EXPECT_TRUE(h.tree().frozen());
        int frames = 0;
        while (h.tree().frozen() && frames++ < 1000) h.step();
        EXPECT_EQ(screen->time, 0.0);
        EXPECT_TRUE(spawned.empty());
    }
};

TEST_F(PlayFixture, EntryBelowTheLeadIsDueInTheFirstFrame) {
    open(make_entry({0.99, 3.0}, {}));
    h.step();
    EXPECT_EQ(spawned, std::vector<std::string>{"L"});
    EXPECT_DOUBLE_EQ(screen->time, kFrame);
}

TEST_F(PlayFixture, DuplicatesAndALongFrameComeOutOneAFrameInOrder) {
    open(make_entry({2.0, 2.0, 2.1}, {}));
    h.step(1.0);  // all three are due (2.1 - 1.3 < 1.0)
    EXPECT_EQ(spawned.size(), 1u);
    h.step();
    EXPECT_EQ(spawned.size(), 2u);
    h.step();
    EXPECT_EQ(spawned.size(), 3u);
    h.step();
    EXPECT_EQ(spawned.size(), 3u);
    EXPECT_TRUE(screen->a_value.empty());
}

TEST_F(PlayFixture, StrictComparisonAndLeftBeforeRightInOneFrame) {
    // Due when the clock, after the frame's increase, exceeds entry - 1.3.
    open(make_entry({1.3 + 3 * kFrame}, {1.3 + 2.5 * kFrame}));
    h.step(kFrame, 2);
    EXPECT_TRUE(spawned.empty());
    h.step();  // clock 3 frames: right due (2.5), left not (3 is not below 3)
    EXPECT_EQ(spawned, std::vector<std::string>{"R"});
    h.step();
    EXPECT_EQ(spawned, (std::vector<std::string>{"R", "L"}));
}

TEST_F(PlayFixture, LeftNoteBeforeRightWhenBothAreDueInOneFrame) {
    open(make_entry({1.5}, {1.5}));
    h.step(0.5);
    EXPECT_EQ(spawned, (std::vector<std::string>{"L", "R"}));
}

TEST_F(PlayFixture, FrozenScreenKeepsItsClockAndSpawnsNothing) {
    open(make_entry({2.0, 4.0}, {}));
    h.step(kFrame, 60);
    const double t = screen->time;
    h.tree().set_frozen(true);
    h.step(kFrame, 600);
    EXPECT_EQ(screen->time, t);
    EXPECT_EQ(spawned.size(), 1u);
    EXPECT_DOUBLE_EQ(screen->song_player->position(), t);
    h.tree().set_frozen(false);
    h.run_for(2.0);
    EXPECT_EQ(spawned.size(), 2u);
}

TEST_F(PlayFixture, EndSignalOnceAndTheBarShowsTheEnd) {
    open(make_entry({1.0}, {2.0}));
    int ends = 0;
    screen->end_signal.connect([&] { ++ends; });
    const double length = screen->song_length();
    EXPECT_DOUBLE_EQ(length, 5.0);  // no recording: the charts' end plus a little
    h.run_for(length - 0.1);
    EXPECT_EQ(ends, 0);
    EXPECT_NEAR(screen->jindu(), (length - 0.1 - kFrame) / length, 0.02);
    h.run_for(1.0);
    EXPECT_EQ(ends, 1);
    EXPECT_DOUBLE_EQ(screen->jindu(), 1.0);
    const double t = screen->time;
    h.run_for(1.0);  // the screen is not frozen by the end: the clock runs on
    EXPECT_GT(screen->time, t);
    EXPECT_EQ(ends, 1);
}

TEST_F(PlayFixture, NewScreenOfTheSameSongStartsFromTheFullCharts) {
    const SongEntry e = make_entry({1.0, 2.0}, {1.5});
    open(e);
    h.run_for(2.0);
    EXPECT_EQ(screen->a_value.size(), 0u);
    PlayScreen again(e, {});
    EXPECT_EQ(again.a_value.size(), 2u);
    EXPECT_EQ(again.b_value.size(), 1u);
    EXPECT_EQ(again.time, 0.0);
}

TEST_F(PlayFixture, AutoplayHitsEveryNoteOfADenseChart) {
    // Duplicates, a near-lead entry, gaps of 0.167 s, both lanes at once.
    std::vector<double> left{0.99}, right;
    for (double t = 2.0; t < 30.0; t += 0.167) left.push_back(t);
    left.push_back(left.back());
    for (double t = 2.0; t < 30.0; t += 0.25) right.push_back(t);
    open(make_entry(left, right), true);
    h.run_for(screen->song_length() + 2.0);
    const std::int64_t notes = static_cast<std::int64_t>(left.size() + right.size());
    EXPECT_EQ(screen->high_hited, notes);
    EXPECT_EQ(screen->score, unbroken_run_score(notes));
    EXPECT_EQ(screen->left_spawn->child_count() + screen->right_spawn->child_count(), 0u);
}

// Every window shape, in one live-resized run: the backdrop covers the window, the glass runs its
// full height, lanes and panels stay centred and inside it, and the timing does not change.
TEST_F(PlayFixture, TheScreenFitsEveryWindowShapeAsItIsResized) {
    open(make_entry({3.0}, {3.0}));
    screen->end();  // the results panel in view too
    h.step();
    auto& canvas = h.tree().service<lf::Canvas>();
    const lf::Vec2 sizes[] = {{1280, 720}, {640, 480},   {800, 600},   {1000, 1000},
                              {700, 900},  {2560, 1080}, {1920, 1080}, {3840, 2160},
                              {640, 2160}, {3840, 480},  {1280, 720}};
    auto rect_of = [](const lf::CanvasItem* item, lf::Vec2 size) {
        const lf::Transform2D t = item->global_transform();
        const lf::Vec2 a = t.apply({0, 0}), b = t.apply(size);
        return lf::Rect{a, b - a};
    };
    for (const lf::Vec2 window : sizes) {
        SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
        canvas.set_window_size(window);
        h.step();
        const lf::Vec2 v = canvas.visible_size();
        auto inside = [&](const lf::Rect& r, const char* what) {
            EXPECT_GE(r.left(), -1e-6) << what;
            EXPECT_GE(r.top(), -1e-6) << what;
            EXPECT_LE(r.right(), v.x + 1e-6) << what;
            EXPECT_LE(r.bottom(), v.y + 1e-6) << what;
        };
        auto centred_x = [&](const lf::Rect& r, const char* what) {
            EXPECT_NEAR(r.left() + r.size.x / 2, v.x / 2, 1e-6) << what;
        };
        // The still layer's picture is the window's, and its glass runs top to bottom.
        const std::vector<StillShape> shapes = still_shapes(canvas.view());
        for (const StillShape& glass : {shapes[1], shapes[5]}) {
            EXPECT_LE(glass.rect.top(), 0);
            EXPECT_GE(glass.rect.bottom(), window.y);
            EXPECT_GE(glass.rect.left(), 0);
            EXPECT_LE(glass.rect.right(), window.x);
            // Under the lane buttons, whatever the field's scale.
            const lf::Rect pad =
                rect_of(glass.rect.left() < window.x / 2 ? screen->left_button.get()
                                                         : screen->right_button.get(),
                        screen->left_button->size());
            EXPECT_NEAR((glass.rect.left() + glass.rect.right()) / 2 / canvas.scale(),
                        pad.left() + pad.size.x / 2, 1e-6);
        }
        for (const auto& b : {screen->left_button, screen->right_button})
            inside(rect_of(b.get(), b->size()), "lane button");
        const lf::Rect lanes{
            screen->left_button->global_position(),
            screen->right_button->global_transform().apply(screen->right_button->size()) -
                screen->left_button->global_position()};
        centred_x(lanes, "lanes");
        // The notes' timing is the field's: 600 to 700 units of fall, whatever its scale.
        const double scale = screen->find_as<lf::CanvasItem>("stage/field")->scale().x;
        EXPECT_NEAR(
            (screen->left_zone->global_rect().top() - screen->left_spawn->global_position().y) /
                scale,
            geometry::kZoneTop, 1e-9);
        EXPECT_GE(scale, 1.0);

        auto* combo = screen->ongoing_label.get();
        const lf::Rect c = rect_of(combo, combo->box_size());
        inside(c, "combo");
        centred_x(c, "combo");
        const lf::Rect score = rect_of(screen->score_label.get(), screen->score_label->box_size());
        inside(score, "score");
        EXPECT_NEAR(score.right(), v.x - layout::kCornerMargin, 1e-6);
        EXPECT_NEAR(screen->jindu_bar->size().x, v.x, 1e-9);
        const auto& pause = screen->pause_overlay;
        inside(rect_of(pause->pause_button.get(), pause->pause_button->size()), "pause button");
        for (const lf::Control* panel :
             {static_cast<const lf::Control*>(pause->ui_pause.get()),
              static_cast<const lf::Control*>(screen->anima_end->find_as<lf::Control>("panel"))}) {
            // As drawn: a panel wider than a narrow window's safe area is shown smaller.
            const lf::Rect r = rect_of(panel, panel->size());
            inside(r, panel->name().c_str());
            EXPECT_NEAR(r.left() + r.size.x / 2, v.x / 2, 1e-6) << panel->name();
            EXPECT_NEAR(r.top() + r.size.y / 2, v.y / 2, 1e-6) << panel->name();
        }
        for (const char* veil : {"pause/veil", "anima_end/veil", "countdown/veil"}) {
            auto* r = screen->find_as<lf::ColorRect>(veil);
            ASSERT_NE(r, nullptr) << veil;
            EXPECT_GE(r->size().x, v.x) << veil;
            EXPECT_GE(r->size().y, v.y) << veil;
        }
    }
}

}  // namespace
}  // namespace lanefall
