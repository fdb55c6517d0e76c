// Particles, materials, sprites and textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/tween.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/particles.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/testing/harness.hpp"

namespace lf {
namespace {

// Reads positions from the vertices in the draw list, so comparing two results compares what is
// drawn, exactly and in order.
std::vector<Vec2> particle_positions(const Node& root) {
    DrawList list;
    build_draw_list(&root, list);
    std::vector<Vec2> out;
    for (const Vertex2D& v : list.vertices) out.push_back(v.pos);
    return out;
}

TEST(Particles, BurstEmitsOnceThenFinishes) {
    Harness h;
    auto* p = h.root()->add<ParticleEmitter>("sparks");
    p->amount = 12;
    p->lifetime = 0.5;
    int finished = 0;
    p->finished.connect([&] { ++finished; });
    EXPECT_EQ(p->alive_count(), 0u);
    p->restart();
    EXPECT_EQ(p->alive_count(), 12u);  // visible in the very frame it was restarted
    // A one-shot stops emitting as soon as its burst is out, while the particles live on.
    EXPECT_FALSE(p->emitting());
    h.run_for(0.3);
    EXPECT_EQ(p->alive_count(), 12u);  // a one-shot never tops itself up
    // 0.6 s in total passes the 0.5 s lifetime; the further second below shows that `finished`
    // does not repeat.
    h.run_for(0.3);
    EXPECT_EQ(p->alive_count(), 0u);
    EXPECT_EQ(finished, 1);
    h.run_for(1.0);
    EXPECT_EQ(finished, 1);
}

TEST(Particles, RestartDropsTheLiveBurstAndStopLetsItRunOut) {
    Harness h;
    auto* p = h.root()->add<ParticleEmitter>("sparks");
    p->one_shot = false;
    p->amount = 20;
    p->lifetime = 1.0;
    p->explosiveness = 0.0;
    p->set_emitting(true);
    // Two lifetimes, long enough for births and deaths to balance; the check then accepts 14 to 21
    // particles.
    h.run_for(2.0);
    // A steady stream holds about `amount` particles alive.
    EXPECT_NEAR(static_cast<double>(p->alive_count()), 20.0 * 0.875, 4.0);
    p->stop();
    // stop() ends births but leaves what lives: one step later some remain, and after another 1.1
    // s, more than a lifetime, none.
    const std::size_t live = p->alive_count();
    h.step();
    EXPECT_LE(p->alive_count(), live);
    EXPECT_GT(p->alive_count(), 0u);
    h.run_for(1.1);
    EXPECT_EQ(p->alive_count(), 0u);

    p->one_shot = true;
    p->explosiveness = 1.0;
    p->restart();
    h.step();
    p->restart();
    // A restart that kept the earlier burst would leave 40.
    EXPECT_EQ(p->alive_count(), 20u);
}

TEST(Particles, FrozenEmittersStandStill) {
    Harness h;
    auto* p = h.root()->add<ParticleEmitter>("sparks");
    p->set_freeze_mode(FreezeMode::Freezable);
    p->restart();
    // Taken after the restart, so there are particles to compare, and before the freeze.
    const auto before = particle_positions(*h.root());
    h.tree().set_frozen(true);
    h.run_for(0.2);
    EXPECT_EQ(particle_positions(*h.root()), before);
}

TEST(Particles, TheSameSeedGivesTheSameSparks) {
    auto run = [](std::uint64_t seed) {
        // A fresh harness per run keeps one run from showing in the next. The seed is set before
        // restart because that emits the burst at once.
        Harness h;
        auto* p = h.root()->add<ParticleEmitter>("sparks");
        p->seed = seed;
        p->restart();
        h.run_for(0.2);
        return particle_positions(*h.root());
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

TEST(Material, DrawsThroughItsShaderWithProgress) {
    Harness h;
    double seen = -1;
    auto m = std::make_shared<ShaderMaterial>(
        [&seen](const ShaderMaterial& self, DrawContext& ctx, const Rect& r, Color c) {
            // Progress is read through `self`; a material whose shader held a shared_ptr to it
            // would own itself and not be freed.
            seen = self.progress();
            ctx.rect({r.pos, {r.size.x * self.progress(), r.size.y}}, c);
        });
    auto* rect = h.root()->add<ColorRect>("wipe", Vec2{400, 100}, Color(1, 0, 0, 1));
    rect->set_material(m);
    m->set_progress(0.25);
    DrawList list;
    build_draw_list(h.root(), list);
    // The shader takes the place of the plain fill instead of adding to it: one command, 400 *
    // 0.25 = 100 wide.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_DOUBLE_EQ(seen, 0.25);
    EXPECT_DOUBLE_EQ(list.commands[0].rect.size.x, 100);

    // Driven to 1 over a second at a constant rate, as the wipe overlay drives it.
    create_tween(rect)->property<double>([m] { return m->progress(); },
                                         [m](const double& v) { m->set_progress(v); }, 1.0, 1.0);
    // Halfway from 0.25 to 1: 0.25 + 0.75 * 0.5 = 0.625.
    h.run_for(0.5);
    EXPECT_NEAR(m->progress(), 0.625, 1e-9);
    h.run_for(0.5);
    EXPECT_DOUBLE_EQ(m->progress(), 1.0);
    EXPECT_DOUBLE_EQ(m->param("missing", 3.0), 3.0);
}

// A PNG signature and IHDR chunk are all the header check reads.
void write_png_header(const std::filesystem::path& file, std::uint32_t w, std::uint32_t h) {
    std::ofstream out(file, std::ios::binary);
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.write(reinterpret_cast<const char*>(sig), 8);
    // The length says 13, big-endian as PNG stores it, though just the 8 bytes of width and height
    // follow: the file is 24 bytes long and has no CRC.
    const unsigned char len[4] = {0, 0, 0, 13};
    out.write(reinterpret_cast<const char*>(len), 4);
    out.write("IHDR", 4);
    const unsigned char dims[8] = {
        static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
        static_cast<unsigned char>(w >> 8),  static_cast<unsigned char>(w),
        static_cast<unsigned char>(h >> 24), static_cast<unsigned char>(h >> 16),
        static_cast<unsigned char>(h >> 8),  static_cast<unsigned char>(h)};
    out.write(reinterpret_cast<const char*>(dims), 8);
}

TEST(Texture, PngHeadersGiveTheSizeAndBadFilesNameThemselves) {
    const auto dir = std::filesystem::temp_directory_path() / "lf_canvas_texture_test";
    std::filesystem::create_directories(dir);
    write_png_header(dir / "ok.png", 300, 200);
    // These 28 characters are longer than the 24 header bytes, so the file is not refused merely
    // for being short. The temporary stream closes at the end of the statement, before the load.
    std::ofstream(dir / "text.png") << "not a picture at all, really";

    const TextureRef t = load_texture(dir / "ok.png");
    EXPECT_EQ(t->size(), Vec2(300, 200));
    EXPECT_EQ(load_texture(dir / "ok.png").get(), t.get());  // shared while held

    for (const char* bad : {"missing.png", "text.png"}) {
        try {
            load_texture(dir / bad);
            // Reached only if the load did not throw.
            ADD_FAILURE() << bad;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
            EXPECT_EQ(e.file(), (dir / bad).string());
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Sprite, SizeComesFromTheTextureTheRegionOrTheSetting) {
    auto tex = Texture::from_image(Image(64, 32));
    Sprite s("s", tex);
    EXPECT_EQ(s.size(), Vec2(64, 32));
    s.set_region({{0, 0}, {16, 16}});
    EXPECT_EQ(s.size(), Vec2(16, 16));
    // A set size wins over the region, as the region did over the texture. The region still
    // chooses what is sampled, so `src` below stays 16x16 while the rect is 100x50.
    s.set_size({100, 50});
    EXPECT_EQ(s.size(), Vec2(100, 50));

    s.set_centered(true);
    DrawList list;
    build_draw_list(&s, list);
    ASSERT_EQ(list.size(), 1u);
    // Centring uses the drawn size, so the offset is half of 100x50 and not half of the region.
    EXPECT_EQ(list.commands[0].rect.pos, Vec2(-50, -25));
    EXPECT_EQ(list.commands[0].src.size, Vec2(16, 16));
}

}  // namespace
}  // namespace lf
