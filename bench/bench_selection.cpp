// The song selection: one frame of a 12-card album stage with a preview playing and its bars up
// (update and drawing on SDL's software renderer at 1280x720), and entering a stage cold (a
// fresh run: nothing loaded yet) and warm (coming back to it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/tessellator.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/sdl_renderer.hpp"
#include "game/app/game.hpp"
#include "game/selection/card_media.hpp"
#include "game/transition/screen_ids.hpp"

namespace {

using namespace lanefall;

constexpr double kFrame = 1.0 / 60;

std::unique_ptr<Game> make_game() {
    Options o;
    o.data_dir = std::filesystem::temp_directory_path() / "lanefall-bench-selection";
    std::filesystem::create_directories(o.data_dir);
    o.assets_root = LANEFALL_BUILD_CONTENT_DIR;
    o.mute = true;
    return std::make_unique<Game>(o);
}

std::unique_ptr<lf::SdlRenderer> software_renderer(benchmark::State& state) {
    const auto font = lf::find_cjk_font();
    std::string error = "no CJK font";
    std::unique_ptr<lf::SdlRenderer> r;
    if (font) r = lf::SdlRenderer::offscreen(1280, 720, *font, error);
    if (!r) state.SkipWithError(error.c_str());
    return r;
}

// The audio device is pulled outside the timed part: in the game the mixer runs on the audio
// thread, and only what the game thread does (the analyzer's transform included) is timed.
void BM_StageFrame(benchmark::State& state) {
    auto renderer = software_renderer(state);
    if (!renderer) return;
    auto game = make_game();
    auto dev = std::make_unique<lf::NullAudioDevice>(lf::NullAudioDevice::Pacing::Manual);
    lf::NullAudioDevice* device = dev.get();
    game->tree().service<lf::AudioService>().attach(
        std::make_shared<lf::AudioEngine>(std::move(dev)));
    lf::Canvas& canvas = game->tree().service<lf::Canvas>();
    canvas.set_glyphs(&renderer->glyphs());
    game->tree().change_screen_now(screen_id::stage_up);
    game->tree().service<CardMedia>().finish_started();
    lf::DrawList list;
    // Past the reveal and the preview delay: the first card plays, its rings turn.
    for (int i = 0; i < 90; ++i) {
        device->pull(800);
        game->tree().step(kFrame);
    }
    for (auto _ : state) {
        state.PauseTiming();
        device->pull(800);
        state.ResumeTiming();
        game->tree().step(kFrame);
        canvas.build(list);
        renderer->render(list, canvas.view(), lf::Color(0, 0, 0, 1));
        benchmark::DoNotOptimize(renderer->mesh().vertices.data());
    }
    // LANEFALL_BENCH_SHOT=file.png keeps the last frame, to see what the software renderer drew.
    if (const char* shot = std::getenv("LANEFALL_BENCH_SHOT")) {
        std::string error;
        if (!renderer->save_png(shot, error)) state.SkipWithError(error.c_str());
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->draw_calls());
    state.counters["vertices"] = static_cast<double>(renderer->mesh().vertices.size());
    canvas.set_glyphs(nullptr);
}
BENCHMARK(BM_StageFrame)->Unit(benchmark::kMillisecond);

// The same frame without the rasteriser: the game's update, the draw list and its triangles.
void BM_StageFrameWithoutRasterising(benchmark::State& state) {
    auto game = make_game();
    auto dev = std::make_unique<lf::NullAudioDevice>(lf::NullAudioDevice::Pacing::Manual);
    lf::NullAudioDevice* device = dev.get();
    game->tree().service<lf::AudioService>().attach(
        std::make_shared<lf::AudioEngine>(std::move(dev)));
    lf::Canvas& canvas = game->tree().service<lf::Canvas>();
    game->tree().change_screen_now(screen_id::stage_up);
    game->tree().service<CardMedia>().finish_started();
    for (int i = 0; i < 90; ++i) {
        device->pull(800);
        game->tree().step(kFrame);
    }
    lf::DrawList list;
    lf::Mesh mesh;
    lf::Tessellator tess;
    lf::EstimatedGlyphs glyphs;
    for (auto _ : state) {
        state.PauseTiming();
        device->pull(800);
        state.ResumeTiming();
        game->tree().step(kFrame);
        canvas.build(list);
        tess.run(list, canvas.view(), glyphs, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_StageFrameWithoutRasterising)->Unit(benchmark::kMillisecond);

// Building the stage with its cards, pictures and previews, and its first frame drawn. Cold, the
// pictures are still decoding on their workers (the cards stand in plain until they come).
void enter_and_draw(Game& game, lf::SdlRenderer& renderer, lf::DrawList& list) {
    game.tree().change_screen_now(screen_id::stage_up);
    game.tree().step(kFrame);
    lf::Canvas& canvas = game.tree().service<lf::Canvas>();
    canvas.build(list);
    renderer.render(list, canvas.view(), lf::Color(0, 0, 0, 1));
}

void BM_EnterStageCold(benchmark::State& state) {
    lf::DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        auto renderer = software_renderer(state);
        if (!renderer) return;
        auto game = make_game();
        game->tree().service<lf::Canvas>().set_glyphs(&renderer->glyphs());
        state.ResumeTiming();
        enter_and_draw(*game, *renderer, list);
        state.PauseTiming();
        game->tree().service<lf::Canvas>().set_glyphs(nullptr);
        game.reset();
        renderer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EnterStageCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_EnterStageWarm(benchmark::State& state) {
    auto renderer = software_renderer(state);
    if (!renderer) return;
    auto game = make_game();
    game->tree().service<lf::Canvas>().set_glyphs(&renderer->glyphs());
    lf::DrawList list;
    enter_and_draw(*game, *renderer, list);
    for (auto _ : state) {
        // Away to the album screen and back, as after a song.
        state.PauseTiming();
        game->tree().change_screen_now(screen_id::albums);
        game->tree().step(kFrame);
        state.ResumeTiming();
        enter_and_draw(*game, *renderer, list);
    }
    game->tree().service<lf::Canvas>().set_glyphs(nullptr);
}
BENCHMARK(BM_EnterStageWarm)->Unit(benchmark::kMillisecond);

}  // namespace
