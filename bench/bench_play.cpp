// One frame of the play screen in the densest second of the densest song: notes falling, zones
// judging, the bot hitting, labels, particles and the progress bar.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/audio/audio_service.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/play_screen.hpp"

#include "densest_second.hpp"

namespace {

using namespace lanefall;

// A tree with the play screen run up to the moment the densest second's notes are on screen.
struct Scene {
    lf::Harness h;
    PlayScreen* screen = nullptr;
    Scene(const DensestSecond& d, const std::filesystem::path& content) {
        h.tree().service<lf::Canvas>();
        h.tree().service<lf::UiManager>();
        h.tree().service<lf::AudioService>();
        PlaySettings s;
        s.content_root = content;
        static const auto bank = std::make_shared<const SoundBank>(content);
        s.sounds = bank;
        s.autoplay = true;
        screen =
            static_cast<PlayScreen*>(h.root()->add_child(std::make_unique<PlayScreen>(d.song, s)));
        while (h.tree().frozen()) h.step();
        while (screen->time < d.start) h.step();
    }
};

void BM_PlayFrameInTheDensestSecond(benchmark::State& state) {
    const std::filesystem::path content = LANEFALL_BUILD_CONTENT_DIR;
    const DensestSecond d = find_densest(load_catalogue(content / content::catalogue));
    std::unique_ptr<Scene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene = std::make_unique<Scene>(d, content);
        state.ResumeTiming();
        for (int f = 0; f < 60; ++f) scene->h.step(lf::Harness::kFrame);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.SetLabel(d.song.music_name + ", " + std::to_string(d.entries) + " entries in one second");
    state.counters["per_frame"] = benchmark::Counter(
        double(state.iterations()) * 60, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayFrameInTheDensestSecond)->Unit(benchmark::kMillisecond);

}  // namespace
