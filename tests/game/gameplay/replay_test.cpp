// Replays: a run's judged presses kept, written, read back and played again through a new play
// screen on stepped time score the very same run, at any rate.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/screen_registry.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/gameplay/timing_meter.hpp"
#include "game/records/world_scr.hpp"
#include "game/replay/replay_store.hpp"
#include "game/transition/zhuanchang_world.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

// The title carries Chinese characters, curly quotes and spaces, so the records' keys and the
// replay store's lookup by song are tried on such text.
const std::string kPlayId = "scene/music_play_scene/replay-test";
const std::string kStage = "scene/wutai_scene/NO rightcopy_1";
const std::string kTitle = "回放 “Replay” test";

// An empty node registered under kStage, so that the album's stage id resolves without a real
// stage being built.
struct Stub : lf::Node {
    Stub() : lf::Node("stub") {}
};

// A run's outcome, copied out of the screen because the next play replaces that screen. The replay
// is null when the run was itself a playback.
struct Played {
    std::int64_t score = 0, combo = 0;
    std::vector<double> offsets;
    std::shared_ptr<const Replay> replay;
};

struct ReplayFixture : ::testing::Test {
    lf::Harness h;
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    lf::ScreenRegistry reg;
    WorldScr* world = nullptr;
    SongEntry entry;
    // The play screen's factory reads this when it is called, so it has to be filled in before
    // change_screen_now(kPlayId).
    PlaySettings next;

    void SetUp() override {
        entry.music_name = kTitle;
        entry.play_screen = kPlayId;
        entry.album_stage = kStage;
        // Dense enough that sloppy presses hit some, miss some and land early and late.
        for (double t = 2.0; t < 9.0; t += 0.4) entry.a_value.push_back(t);
        // The left list holds 18 notes and this one 23. The steps of 0.4 and 0.3 bring both
        // together about every 1.2 s, first near 2.8, so notes due in both lanes at once are
        // covered too.
        for (double t = 2.2; t < 9.0; t += 0.3) entry.b_value.push_back(t);
        bind_lane_actions(h.tree().input_map());
        reg.add(kPlayId, [this] { return std::make_unique<PlayScreen>(entry, next); });
        reg.add(kStage, [] { return std::make_unique<Stub>(); });
        h.tree().set_screen_registry(&reg);
        h.tree().service<lf::UiManager>();
        world = h.root()->add<WorldScr>(dir.path(), buses);
        h.root()->add<ZhuanchangWorld>();
    }

    // Null once the current screen is something other than a play screen, which is what ends the
    // loop in play().
    PlayScreen* screen() { return dynamic_cast<PlayScreen*>(h.tree().current_screen()); }

    // Plays the song to its results with `settings`; with `seed` the player presses lanes at
    // random frames (a replay must ignore them).
    Played play(const PlaySettings& settings, unsigned seed) {
        next = settings;
        // Set here for each run, so callers can pass settings without a folder and replays still
        // land where the tests' ReplayStore looks.
        next.data_dir = dir.path();
        h.tree().change_screen_now(kPlayId);
        std::mt19937 rng(seed);
        int guard = 0;
        while (screen() && !(screen()->anima_end && screen()->anima_end->shown()) &&
               guard++ < 3000) {
            // The frozen check comes first, so no random number is drawn while the tree stands
            // still. From then on about one frame in four gets a press, and a second draw picks
            // the key. The same seed gives the same sequence of draws.
            if (!h.tree().frozen() && rng() % 4 == 0)
                h.tap_key(rng() % 2 ? lf::key::A : lf::key::D);
            h.step();
        }
        // The screen may have gone or the 3000 steps may have run out. Either fails the
        // expectation, and a missing screen yields an empty Played instead of a null access.
        PlayScreen* s = screen();
        EXPECT_TRUE(s && s->anima_end->shown());
        Played r;
        if (!s) return r;
        r.score = s->score;
        r.combo = s->high_hited;
        r.offsets = s->timing_meter()->offsets();
        r.replay = s->finished_replay();
        return r;
    }
};

TEST_F(ReplayFixture, ARunWrittenReadBackAndPlayedAgainScoresTheSameAtEveryRate) {
    for (double rate : {1.0, 0.75, 1.25}) {
        SCOPED_TRACE(rate);
        PlaySettings s;
        s.rate = rate;
        const Played run = play(s, 7);
        ASSERT_TRUE(run.replay);
        // Without these two checks a run that hit nothing would match its playback trivially.
        ASSERT_GT(run.offsets.size(), 5u);
        ASSERT_GT(run.score, 0);
        EXPECT_DOUBLE_EQ(run.replay->rate, rate);
        EXPECT_EQ(run.replay->score, run.score);

        std::string why;
        const auto back = replay_from_json(replay_to_json(*run.replay), why);
        ASSERT_TRUE(back) << why;
        EXPECT_EQ(back->presses, run.replay->presses);
        // The rate is left at its default, so at 0.75 and 1.25 the playback can match only if the
        // rate comes from the replay itself.
        PlaySettings again;
        again.replay = std::make_shared<const Replay>(*back);
        // Seed 99 presses at other frames than seed 7 did, so any live press that got through
        // would show in the offsets.
        const Played replayed = play(again, 99);  // the player's own presses are ignored
        EXPECT_EQ(replayed.score, run.score);
        EXPECT_EQ(replayed.combo, run.combo);
        // Compared exactly, without a tolerance: each press has to be judged at the very same
        // moment as before.
        EXPECT_EQ(replayed.offsets, run.offsets);
        EXPECT_FALSE(replayed.replay);  // a replay is not kept again
    }
}

TEST_F(ReplayFixture, AStrictRunKeepsItsModeAndPlaysBackStrictWhateverThePlayerChose) {
    world->settings.play.judgement = Judgement::strict;
    const Played run = play(PlaySettings{}, 11);
    ASSERT_TRUE(run.replay);
    EXPECT_EQ(run.replay->mode, "strict");
    // The player's setting now disagrees with the replay, so equal scores show that the mode
    // stored in the replay wins.
    world->settings.play.judgement = Judgement::standard;
    PlaySettings again;
    again.replay = run.replay;
    const Played replayed = play(again, 5);
    EXPECT_EQ(replayed.score, run.score);
    EXPECT_EQ(replayed.combo, run.combo);
    EXPECT_EQ(replayed.offsets, run.offsets);
}

TEST_F(ReplayFixture, OnlyARunAtTheSongsOwnRateBecomesABestAndEveryRunIsKept) {
    PlaySettings slow;
    slow.rate = 0.75;
    const Played run = play(slow, 3);
    ASSERT_GT(run.score, 0);
    // play() returns with the results still up, so the screen is there to be left. Leaving it is
    // the step that would enter a best into the records.
    screen()->_on_sure();
    EXPECT_EQ(world->max_score[kTitle], "0");
    EXPECT_EQ(world->high_hited[kTitle], "0");
    const ReplayStore store(dir.path());
    auto kept = store.of_song(kTitle);
    ASSERT_EQ(kept.size(), 1u);
    // rfind with position 0 looks for the prefix at the very start of the name, so 0 means the
    // name begins with it.
    EXPECT_EQ(kept[0].filename().string().rfind("run-", 0), 0u);

    const Played plain = play({}, 3);
    screen()->_on_sure();
    EXPECT_EQ(world->max_score[kTitle], std::to_string(plain.score));
    // The same store object is asked again and has to see the file of the second run. The best is
    // expected ahead of the plain run.
    kept = store.of_song(kTitle);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].filename().string().rfind("best-", 0), 0u);
    std::string why;
    const auto best = ReplayStore::load(kept[0], why);
    ASSERT_TRUE(best) << why;
    EXPECT_EQ(best->score, plain.score);
}

TEST_F(ReplayFixture, AFullDiskLosesTheReplayButNeverTheRecords) {
    // Files past a few hundred bytes fail as on a full disk while the song ends, which is when
    // the replay is written; the records are saved when the results are left.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    small.rlim_cur = 300;
    // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the game has to handle.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    next = {};
    next.data_dir = dir.path();
    h.tree().change_screen_now(kPlayId);
    std::mt19937 rng(5);
    int guard = 0;
    while (!screen()->anima_end->shown() && guard++ < 3000) {
        if (!h.tree().frozen() && rng() % 4 == 0) h.tap_key(rng() % 2 ? lf::key::A : lf::key::D);
        // The limit comes in once both lists of the screen are empty, late in the song but before
        // the results show. Setting it again on later frames changes nothing.
        if (screen()->a_value.empty() && screen()->b_value.empty())
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        h.step();
    }
    // Limit and handler are put back before the assertions below, which may leave the test early,
    // and before _on_sure() writes the records.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    ASSERT_TRUE(screen()->anima_end->shown());
    const std::int64_t score = screen()->score;
    ASSERT_GT(score, 0);
    EXPECT_TRUE(ReplayStore(dir.path()).of_song(kTitle).empty());
    // A partly written or temporary file would show up here even if of_song() passes over it.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "replays"))
        ADD_FAILURE() << "left behind: " << e.path();
    screen()->_on_sure();
    std::ifstream in(dir.path() / "data.sav");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The records keep scores as text, so the number is looked for inside its quotes.
    EXPECT_NE(text.find("\"" + std::to_string(score) + "\""), std::string::npos) << text;
}

}  // namespace
}  // namespace lanefall
