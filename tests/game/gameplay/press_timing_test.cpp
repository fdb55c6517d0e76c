// Presses judged at their own moments, whatever the frame rate: through the real loop on a null
// window, with the recording played by a device that plays each frame's share before the frame
// runs (as a real one has by the time the frame reads it). The judgement log tells each offset.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/vorbis_encode.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/gameplay/play_screen.hpp"

namespace lanefall {
namespace {

constexpr double kSongSeconds = 12.0;

const std::filesystem::path& song_folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("lanefall-press-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        const int frames = static_cast<int>(kSongSeconds * lf::kSampleRate);
        std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i)
            pcm[static_cast<std::size_t>(i) * 2] = pcm[static_cast<std::size_t>(i) * 2 + 1] =
                static_cast<float>(0.1 * std::sin(0.03 * i));
        const auto ogg = lf::encode_vorbis(pcm, 2, lf::kSampleRate, 0.1f);
        std::ofstream(d / "song.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(ogg.data()),
                   static_cast<std::streamsize>(ogg.size()));
        return d;
    }();
    return dir;
}

// One planned press: its lane and where on the song clock it is meant to land.
struct Planned {
    Lane lane;
    double at;                    // song seconds
    bool same_frame = false;      // in the frame of the press before it, later in that frame
    bool long_frame = false;      // delivered by a frame that takes 50 ms
    bool repeats = false;         // held: the key repeats twice more within the frame after
    bool release_before = false;  // released just before (a second press within 1 ms)
};

struct Judged {
    char lane;
    double note;
    double offset_ms;  // NaN for a miss
};

struct Played {
    std::vector<Judged> hits, misses;
    std::vector<double> moments;  // where each press landed on the song clock, as planned
};

Played play(double fps, const std::vector<double>& left, const std::vector<double>& right,
            const std::vector<Planned>& presses) {
    lf::SceneTree tree;
    bind_lane_actions(tree.input_map());
    auto dev = std::make_unique<lf::NullAudioDevice>(lf::NullAudioDevice::Pacing::Manual, 480);
    lf::NullAudioDevice* device = dev.get();
    tree.service<lf::AudioService>().attach(std::make_shared<lf::AudioEngine>(std::move(dev)));
    lf::NullWindow window;
    lf::MainLoop loop(window, tree, {});
    SongEntry e;
    e.music_name = "press";
    e.music = "song.ogg";
    e.a_value = left;
    e.b_value = right;
    PlaySettings s;
    s.content_root = song_folder();
    auto* screen =
        static_cast<PlayScreen*>(tree.root()->add_child(std::make_unique<PlayScreen>(e, s)));

    const double dt = 1.0 / fps;
    double owed = 0.0;
    auto frame = [&](double d) {
        owed += d * lf::kSampleRate;
        const double whole = std::floor(owed);
        owed -= whole;
        device->pull(static_cast<int>(whole));
        loop.frame(d);
    };
    Played run;
    lf::set_verbose(true);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 2000 && tree.frozen(); ++i) frame(dt);
    // A few frames for the clock to take the music's time.
    for (int i = 0; i < 30; ++i) frame(dt);
    std::size_t next = 0;
    double last_fraction = 0.0;
    auto key_of = [](Lane l) { return l == Lane::left ? lf::key::A : lf::key::D; };
    while (screen->time < kSongSeconds - 1.0) {
        const double begin = screen->time;
        double d = dt;
        if (next < presses.size() && presses[next].long_frame && presses[next].at - begin < 0.05)
            d = 0.05;
        auto push = [&](lf::InputEvent ev, double fraction) {
            ev.time = tree.input_clock() + fraction * d;
            window.push(std::move(ev));
        };
        while (next < presses.size()) {
            const Planned& p = presses[next];
            double x = (p.at - begin) / d;
            if (p.same_frame) x = (last_fraction + 1.0) / 2.0;
            if (!(x < 1.0)) break;
            EXPECT_GE(x, 0.0) << "press " << next << " came too late to place";
            const lf::key::Code k = key_of(p.lane);
            if (p.release_before) push(lf::InputEvent::key_release(k), x);
            push(lf::InputEvent::key_press(k), x);
            if (p.repeats) {
                lf::InputEvent echo = lf::InputEvent::key_press(k);
                echo.echo = true;
                push(echo, (x + 1.0) / 2.0);
                push(echo, (x + 3.0) / 4.0);
            }
            run.moments.push_back(begin + x * d);
            last_fraction = x;
            ++next;
        }
        frame(d);
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    lf::set_verbose(false);
    EXPECT_EQ(next, presses.size());
    static const std::regex hit(R"(hit: lane=([ad]) note=([0-9.]+) offset_ms=([-+][0-9.]+)\n)");
    static const std::regex miss(R"(miss: lane=([ad]) note=([0-9.]+)\n)");
    for (std::sregex_iterator it(log.begin(), log.end(), hit), end; it != end; ++it)
        run.hits.push_back({(*it)[1].str()[0], std::stod((*it)[2]), std::stod((*it)[3])});
    for (std::sregex_iterator it(log.begin(), log.end(), miss), end; it != end; ++it)
        run.misses.push_back({(*it)[1].str()[0], std::stod((*it)[2]), NAN});
    return run;
}

TEST(PressTiming, EveryPressIsJudgedAtItsOwnMomentAtAnyFrameRate) {
    const std::vector<double> left{2.0, 3.0, 3.03, 4.0, 5.0, 6.0, 6.05, 7.0, 8.0};
    const std::vector<double> right{2.5, 3.5, 4.5, 7.0};
    for (double fps : {30.0, 60.0, 144.0, 240.0}) {
        SCOPED_TRACE("at " + std::to_string(int(fps)) + " fps");
        // Where a frame holds a fraction of a sample the clock steers by a few microseconds, so
        // there the edge presses are placed a twentieth of a millisecond inside.
        const bool whole = std::fmod(lf::kSampleRate / fps, 1.0) == 0.0;
        const double edge = whole ? 0.1 : 0.09995;
        const std::vector<Planned> presses{
            {Lane::left, 2.0 + 0.0056},
            {Lane::right, 2.5 - 0.0734},
            // A release and a press again 0.8 ms later are two presses: two notes hit.
            {Lane::left, 3.0},
            {Lane::left, 3.0008, false, false, false, true},
            // Exactly at the zone's edges: inside. Just past them: nothing, and the note is missed.
            {Lane::right, 3.5 + edge},
            {Lane::left, 4.0 - edge},
            {Lane::right, 4.5 + 0.1002},
            {Lane::left, 5.0 - 0.1002},
            // Held down: the repeats are not presses, so the next note is missed.
            {Lane::left, 6.0 + 0.012, false, false, true},
            // Both lanes within one frame, each at its own moment.
            {Lane::left, 7.0 + 0.001},
            {Lane::right, 0.0, true},
            // Inside a frame that takes 50 ms.
            {Lane::left, 8.0 + 0.0123, false, true},
        };
        const Played run = play(fps, left, right, presses);
        ASSERT_EQ(run.moments.size(), presses.size());
        const double both = run.moments[10];  // the right press beside the left one at 7.0
        struct Want {
            char lane;
            double note, offset_ms;
        };
        const std::vector<Want> hits{
            {'a', 2.0, 5.6},    {'d', 2.5, -73.4},       {'a', 3.0, 0.0},
            {'a', 3.03, -29.2}, {'d', 3.5, 1000 * edge}, {'a', 4.0, -1000 * edge},
            {'a', 6.0, 12.0},   {'a', 7.0, 1.0},         {'d', 7.0, 1000.0 * (both - 7.0)},
            {'a', 8.0, 12.3},
        };
        std::string seen;
        for (const Judged& j : run.hits)
            seen += std::string(1, j.lane) + " " + std::to_string(j.note) + " " +
                    std::to_string(j.offset_ms) + "\n";
        for (const Judged& j : run.misses)
            seen += std::string("miss ") + j.lane + " " + std::to_string(j.note) + "\n";
        ASSERT_EQ(run.hits.size(), hits.size()) << seen;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(run.hits[i].lane, hits[i].lane) << i;
            EXPECT_NEAR(run.hits[i].note, hits[i].note, 1e-9) << i;
            EXPECT_NEAR(run.hits[i].offset_ms, hits[i].offset_ms, 0.1) << i;
        }
        ASSERT_EQ(run.misses.size(), 3u);
        EXPECT_EQ(run.misses[0].lane, 'd');
        EXPECT_NEAR(run.misses[0].note, 4.5, 1e-9);
        EXPECT_EQ(run.misses[1].lane, 'a');
        EXPECT_NEAR(run.misses[1].note, 5.0, 1e-9);
        EXPECT_NEAR(run.misses[2].note, 6.05, 1e-9);
    }
}

}  // namespace
}  // namespace lanefall
