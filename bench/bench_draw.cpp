// Drawing one frame of 500 sprites, 50 text labels and 32 polylines at 1280x720.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/polyline.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/canvas/tessellator.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/sdl_renderer.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/widgets.hpp"

namespace {

using namespace lf;

// A note-sized picture with soft edges, like the game's own.
TextureRef note_texture() {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5) / 32;
            img.set(x, y,
                    Color(0.2f, 0.9f, 1.0f, static_cast<float>(std::clamp(1.2 - d, 0.0, 1.0))));
        }
    return Texture::from_image(std::move(img));
}

// `parts` picks what to build: 1 the sprites, 2 the labels, 4 the polylines (7: all three).
void build_scene(Node* root, int parts = 7) {
    const TextureRef tex = note_texture();
    for (int i = 0; i < 500 * (parts & 1); ++i) {
        auto* s = root->add<Sprite>("note", tex);
        s->set_position({std::fmod(i * 97.0, 1216.0), std::fmod(i * 53.0, 656.0)});
        s->set_pivot({32, 32});
        if (i % 4 == 0) s->set_rotation_degrees(i * 7.0);
        if (i % 5 == 0) s->set_scale({0.75, 0.75});
    }
    for (int i = 0; i < 50 * ((parts >> 1) & 1); ++i) {
        TextStyle st;
        st.size = 24;
        auto* l = root->add<Label>("label", "连击 " + std::to_string(100 + i * 37) + " 得分:", st);
        l->set_rect({{std::fmod(i * 211.0, 1100.0), 20 + i * 13.0}, {240, 32}});
    }
    for (int i = 0; i < 32 * ((parts >> 2) & 1); ++i) {
        std::vector<Vec2> pts;
        for (int k = 0; k < 64; ++k) pts.push_back({k * 18.0, std::sin(k * 0.4 + i) * 30});
        auto* p = root->add<Polyline>("wave", std::move(pts), 3.0, Color(1, 0.3f, 0.66f, 0.8f));
        p->set_position({40, 40 + i * 20.0});
    }
}

// The whole frame on SDL's software renderer: draw list, tessellation, rasterising. The argument
// is `parts`, so the rows after the first show what each kind of element costs on its own.
void BM_DrawFrameSoftware(benchmark::State& state) {
    const auto font = find_cjk_font();
    if (!font) {
        state.SkipWithError("no CJK font");
        return;
    }
    std::string error;
    auto renderer = SdlRenderer::offscreen(1280, 720, *font, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    Harness h;
    build_scene(h.root(), static_cast<int>(state.range(0)));
    Canvas& canvas = h.tree().service<Canvas>();
    canvas.set_glyphs(&renderer->glyphs());
    DrawList list;
    for (auto _ : state) {
        canvas.build(list);
        renderer->render(list, canvas.view(), Color(0, 0, 0, 1));
        benchmark::DoNotOptimize(renderer->mesh().vertices.data());
    }
    state.counters["draw_calls"] = static_cast<double>(renderer->draw_calls());
    state.counters["vertices"] = static_cast<double>(renderer->mesh().vertices.size());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    canvas.set_glyphs(nullptr);
}
BENCHMARK(BM_DrawFrameSoftware)
    ->ArgName("parts")
    ->Arg(7)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

// The engine's own share: walking the tree into a draw list and tessellating it.
void BM_BuildAndTessellate(benchmark::State& state) {
    Harness h;
    build_scene(h.root());
    Canvas& canvas = h.tree().service<Canvas>();
    DrawList list;
    Mesh mesh;
    Tessellator tess;
    EstimatedGlyphs glyphs;
    for (auto _ : state) {
        canvas.build(list);
        tess.run(list, canvas.view(), glyphs, mesh);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_BuildAndTessellate)->Unit(benchmark::kMicrosecond);

}  // namespace
