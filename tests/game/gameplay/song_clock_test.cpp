// The song clock against the recording as heard, on a device whose clock is not the game's: it
// runs 3 % fast, then 3 % slow; the game stalls; the player pauses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/vorbis_encode.hpp"
#include "engine/testing/harness.hpp"
#include "game/gameplay/chart_feed.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/gameplay/pause_overlay.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/song_clock.hpp"

namespace lanefall {
namespace {

constexpr double kFrame = lf::Harness::kFrame;
constexpr double kSongSeconds = 24.0;

// A quiet hum as the song's recording, written once for the whole test program.
const std::filesystem::path& song_folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("lanefall-clock-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        const int frames = static_cast<int>(kSongSeconds * lf::kSampleRate);
        std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i)
            pcm[static_cast<std::size_t>(i) * 2] = pcm[static_cast<std::size_t>(i) * 2 + 1] =
                static_cast<float>(0.1 * std::sin(2 * std::numbers::pi * 220.0 * i / 48000.0));
        const auto ogg = lf::encode_vorbis(pcm, 2, lf::kSampleRate, 0.1f);
        std::ofstream(d / "song.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()),
                   static_cast<std::streamsize>(ogg.size()));
        return d;
    }();
    return dir;
}

struct ClockFixture : ::testing::Test {
    lf::Harness h;
    lf::NullAudioDevice* device = nullptr;
    PlayScreen* screen = nullptr;
    double rate = 1.0;  // how fast the device's clock runs against the game's
    double owed = 0.0;

    void SetUp() override {
        // 10 ms of latency, as a real device's buffer.
        auto dev = std::make_unique<lf::NullAudioDevice>(lf::NullAudioDevice::Pacing::Manual, 480);
        device = dev.get();
        h.tree().service<lf::AudioService>().attach(
            std::make_shared<lf::AudioEngine>(std::move(dev)));
        SongEntry e;
        e.music_name = "clock";
        e.play_screen = "scene/music_play_scene/clock";
        e.music = "song.ogg";
        for (double t = 1.5; t < kSongSeconds - 1; t += 0.25) e.a_value.push_back(t);
        PlaySettings s;
        s.content_root = song_folder();
        screen = static_cast<PlayScreen*>(h.root()->add_child(std::make_unique<PlayScreen>(e, s)));
        for (int i = 0; i < 1000 && h.tree().frozen(); ++i) frame();
        ASSERT_FALSE(h.tree().frozen());
    }

    // One frame: the device plays its share of the frame on its own clock, then the game steps.
    void frame(double dt = kFrame) {
        owed += dt * rate * lf::kSampleRate;
        const double whole = std::floor(owed);
        owed -= whole;
        device->pull(static_cast<int>(whole));
        h.step(dt);
    }
    double heard() const { return screen->recording->playback_position(); }
    double error() const { return screen->time - heard(); }
    const SongClock& clock() const { return *screen->song_clock().get(); }
    // The newest note and where the clock says it should hang by now.
    double note_lag() const {
        const lf::Node* lane = screen->left_spawn;
        const auto* n = dynamic_cast<const Note*>(lane->children().back().get());
        const double start = n->chart_time - ChartFeed::kLead;
        return (clock().motion_time() - start) * n->speed - n->position().y;
    }
};

TEST_F(ClockFixture, StaysWithinAMillisecondOfADeviceRunningFastThenSlow) {
    double worst = 0.0, worst_steps = 0.0;
    int frames = 0;
    while (screen->recording->is_playing()) {
        rate = screen->time < kSongSeconds / 2 ? 1.03 : 0.97;
        frame();
        if (++frames > 2 && screen->recording->playback_moving()) {
            worst = std::max(worst, std::fabs(error()));
            worst_steps = std::max(worst_steps, std::fabs(clock().motion_time() - screen->time));
        }
    }
    EXPECT_GT(frames, kSongSeconds / kFrame * 0.9);
    EXPECT_LT(worst, 0.001);
    // The notes fall with the clock: never more than a fixed step apart.
    EXPECT_LE(worst_steps, lf::SceneTree::kFixedStep + 1e-9);
}

TEST_F(ClockFixture, AfterAStallTheNotesAreBackInStepWithinTwoFrames) {
    for (int i = 0; i < 300; ++i) frame();
    // The game stands still for 1.5 s while the device plays on; the loop then hands it a frame
    // of a quarter second, as its cap does.
    device->pull(static_cast<int>(1.5 * lf::kSampleRate));
    frame(0.25);
    frame();
    EXPECT_LT(std::fabs(error()), 0.001);
    EXPECT_LE(std::fabs(clock().motion_time() - screen->time), lf::SceneTree::kFixedStep);
    EXPECT_NEAR(note_lag(), 0.0, 1e-6);
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_LT(std::fabs(error()), 0.001);
}

TEST_F(ClockFixture, NotesSpawnWhereTheClockSaysTheyAre) {
    // Frames of odd lengths spawn notes late within a frame; they start as far down as the
    // clock has run past their creation time, so they cross the line on time.
    for (int i = 0; i < 200; ++i) {
        frame(i % 3 == 0 ? 0.031 : 0.007);
        if (!screen->left_spawn->children().empty()) {
            ASSERT_NEAR(note_lag(), 0.0, 1e-6) << i;
        }
    }
}

TEST_F(ClockFixture, PauseAndResumeLeaveNoStep) {
    for (int i = 0; i < 200; ++i) frame();
    const double before = error();
    h.tap_key(lf::key::Escape);
    frame();
    ASSERT_TRUE(h.tree().frozen());
    const double paused_at = screen->time;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(screen->time, paused_at);
    // The music as heard has stopped too, a little after the clock: what was already mixed.
    const double held = heard();
    frame();
    EXPECT_EQ(heard(), held);

    screen->pause_overlay->_on_continue_button_down();
    while (h.tree().frozen()) frame();
    frame();
    // The clock starts with the music as heard: no step between them, and none later.
    EXPECT_LT(std::fabs(error()), 0.001);
    EXPECT_GE(screen->time, held);
    double worst = 0.0;
    for (int i = 0; i < 120; ++i) {
        frame();
        worst = std::max(worst, std::fabs(error()));
    }
    EXPECT_LT(worst, 0.001);
    EXPECT_LT(std::fabs(before), 0.001);
}

}  // namespace
}  // namespace lanefall
