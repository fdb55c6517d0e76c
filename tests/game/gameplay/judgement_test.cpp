// The player's judgement and note speed on a real play screen: strict judgement breaks mashing
// and leaves clean play alone; the note speed moves where notes are, never when they are judged;
// rebound keys play the lanes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/canvas/color_rect.hpp"
#include "engine/testing/harness.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/records/world_scr.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

constexpr double kFrame = lf::Harness::kFrame;

SongEntry song() {
    SongEntry e;
    e.music_name = "判定";
    e.play_screen = "scene/music_play_scene/判定";
    e.album_stage = "scene/wutai_scene/UP_music_beat";
    // Half a second apart in each lane, the lanes a quarter apart: a steady, readable chart.
    for (double t = 2.0; t < 12.0; t += 0.5) e.a_value.push_back(t);
    for (double t = 2.25; t < 12.0; t += 0.5) e.b_value.push_back(t);
    return e;
}

struct Outcome {
    std::int64_t hits = 0, misses = 0, score = 0, best_combo = 0;
};

struct JudgementFixture : ::testing::Test {
    lf::Harness h;
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    WorldScr* world = nullptr;
    PlayScreen* screen = nullptr;

    void SetUp() override {
        bind_lane_actions(h.tree().input_map());
        world = h.root()->add<WorldScr>(dir.path(), buses);
    }
    void open(const GameSettings& s, bool autoplay = false) {
        world->change_settings(s);
        if (screen) screen->queue_free(), h.step();
        PlaySettings ps;
        ps.autoplay = autoplay;
        screen =
            static_cast<PlayScreen*>(h.root()->add_child(std::make_unique<PlayScreen>(song(), ps)));
        int frames = 0;
        while (h.tree().frozen() && frames++ < 1000) h.step();
    }
    // Plays to the song's end, pressing `keys` at every song time `presses` holds (each at the
    // first frame that reaches it).
    Outcome play(std::vector<double> presses, std::vector<lf::key::Code> keys) {
        std::size_t next = 0;
        while (screen->time < screen->song_length() + 0.5) {
            while (next < presses.size() && presses[next] <= screen->time + 1e-9) {
                for (lf::key::Code k : keys) h.tap_key(k);
                ++next;
            }
            h.step();
        }
        return {screen->hits, screen->misses, screen->score, screen->high_hited};
    }
    static std::vector<double> every(double gap) {
        std::vector<double> out;
        for (double t = 0.5; t < 12.5; t += gap) out.push_back(t);
        return out;
    }
    // A press at each note's own moment, in its own lane.
    std::vector<double> on_the_beat(bool left) const {
        const SongEntry e = song();
        return left ? e.a_value : e.b_value;
    }
};

TEST_F(JudgementFixture, MashingClearsStandardButStrictTakesTheNotesItRunsInto) {
    const std::int64_t notes = song().a_value.size() + song().b_value.size();
    const struct {
        double gap;
        double least_missed;  // share of the notes
    } cases[] = {{0.030, 0.9}, {0.050, 0.9}, {0.100, 0.65}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        GameSettings s;
        open(s);
        const Outcome standard = play(every(c.gap), {'a', 'd'});
        EXPECT_EQ(standard.hits, notes);
        EXPECT_EQ(standard.misses, 0);

        s.play.judgement = Judgement::strict;
        open(s);
        const Outcome strict = play(every(c.gap), {'a', 'd'});
        EXPECT_GE(strict.misses, static_cast<std::int64_t>(c.least_missed * notes));
        EXPECT_EQ(strict.hits + strict.misses, notes);
        EXPECT_LT(strict.best_combo, 5);
        // The results count the same run and say it was strict.
        const ResultsPanel& panel = *screen->anima_end.get();
        EXPECT_EQ(panel.figures().hits, strict.hits);
        EXPECT_EQ(panel.figures().misses, strict.misses);
        EXPECT_EQ(panel.figures().notes, notes);
        EXPECT_TRUE(panel.find_as<lf::CanvasItem>("panel/mode")->visible());
    }
}

TEST_F(JudgementFixture, CleanPlayScoresTheSameUnderEitherJudgement) {
    GameSettings s;
    std::vector<Outcome> runs;
    for (Judgement j : {Judgement::standard, Judgement::strict}) {
        s.play.judgement = j;
        open(s, /*autoplay=*/true);
        runs.push_back(play({}, {}));
        // A player's own presses on each beat, too.
        open(s);
        std::vector<double> both = on_the_beat(true);
        const std::vector<double> right = on_the_beat(false);
        Outcome left_only = play(both, {'a'});
        EXPECT_EQ(left_only.misses, static_cast<std::int64_t>(right.size()));
        open(s);
        both.insert(both.end(), right.begin(), right.end());
        std::sort(both.begin(), both.end());
        // Each press on a beat presses only the lane whose note it is.
        std::size_t next = 0;
        while (screen->time < screen->song_length() + 0.5) {
            while (next < both.size() && both[next] <= screen->time + 1e-9) {
                const double t = both[next];
                const bool left = std::fmod(t - 2.0, 0.5) < 0.1;
                h.tap_key(left ? 'a' : 'd');
                ++next;
            }
            h.step();
        }
        runs.push_back({screen->hits, screen->misses, screen->score, screen->high_hited});
    }
    const std::int64_t notes = song().a_value.size() + song().b_value.size();
    for (const Outcome& r : runs) {
        EXPECT_EQ(r.hits, notes);
        EXPECT_EQ(r.misses, 0);
    }
    EXPECT_EQ(runs[0].score, runs[2].score);
    EXPECT_EQ(runs[1].score, runs[3].score);
}

TEST_F(JudgementFixture, NoteSpeedMovesTheNotesButNotTheirMoments) {
    for (double lead : {0.25, 0.6, 1.3, 2.0}) {
        SCOPED_TRACE(lead);
        GameSettings s;
        s.play.note_time_s = lead;
        open(s);
        // The zone's mark shows the window as the speed stretches it.
        const auto* mark = screen->find_as<lf::ColorRect>("stage/field/zone_mark_left");
        ASSERT_NE(mark, nullptr);
        EXPECT_NEAR(mark->size().y, 0.2 * geometry::kHitDistance / lead - geometry::kBodyHeight,
                    1e-9);
        // Half a second before the first left note it stands where its speed puts it.
        while (screen->time < 1.5) h.step();
        Note* first = nullptr;
        for (const auto& c : screen->left_spawn->children())
            if (auto* n = dynamic_cast<Note*>(c.get()); n && !first) first = n;
        if (lead < 0.5) {
            EXPECT_EQ(first, nullptr);  // not in sight yet
        } else {
            ASSERT_NE(first, nullptr);
            const double expected = geometry::kHitDistance * (1.0 - (2.0 - screen->time) / lead);
            EXPECT_NEAR(first->position().y, expected, geometry::kHitDistance / lead * kFrame);
        }
        // Presses 80 ms early hit at every speed; 130 ms early they find nothing.
        std::vector<double> early, too_early;
        for (double t : song().a_value) {
            early.push_back(t - 0.08);
            too_early.push_back(t - 0.13);
        }
        open(s);
        EXPECT_EQ(play(early, {'a'}).hits, static_cast<std::int64_t>(early.size()));
        open(s);
        EXPECT_EQ(play(too_early, {'a'}).hits, 0);
    }
}

TEST_F(JudgementFixture, ReboundKeysPlayTheLanesAndTheOldOnesDoNot) {
    GameSettings s;
    s.controls.left = {'s'};
    s.controls.right = {'l'};
    open(s);
    const Outcome old_keys = play(every(0.05), {'a', 'd', 'f', 'j', lf::key::Left, lf::key::Right});
    EXPECT_EQ(old_keys.hits, 0);
    open(s);
    const Outcome new_keys = play(every(0.05), {'s', 'l'});
    EXPECT_EQ(new_keys.hits,
              static_cast<std::int64_t>(song().a_value.size() + song().b_value.size()));
}

}  // namespace
}  // namespace lanefall
