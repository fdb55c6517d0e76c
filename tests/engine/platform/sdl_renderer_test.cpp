// The SDL renderer drawing into memory: pixels, scaling, text and PNG files, no display needed.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/canvas/text.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/image_file.hpp"
#include "engine/platform/sdl_renderer.hpp"

namespace lf {
namespace {

struct Pixel {
    int r, g, b, a;
};

Pixel at(const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool near(Pixel p, Color c, int tol = 3) {
    auto ch = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
    return std::abs(p.r - ch(c.r)) <= tol && std::abs(p.g - ch(c.g)) <= tol &&
           std::abs(p.b - ch(c.b)) <= tol;
}

// Bounding box of pixels brighter than the black background.
struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
};
Ink ink(const Image& img, int threshold = 96) {
    Ink k;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Pixel p = at(img, x, y);
            if (std::max({p.r, p.g, p.b}) < threshold) continue;
            k.x0 = std::min(k.x0, x);
            k.x1 = std::max(k.x1, x);
            k.y0 = std::min(k.y0, y);
            k.y1 = std::max(k.y1, y);
            ++k.count;
        }
    return k;
}

class SdlOffscreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        font_ = find_cjk_font();
        ASSERT_TRUE(font_) << "no CJK font installed (scripts/install-deps installs one)";
    }
    std::unique_ptr<SdlRenderer> make(int w, int h) {
        std::string error;
        auto r = SdlRenderer::offscreen(w, h, *font_, error);
        EXPECT_TRUE(r) << error;
        return r;
    }
    Image render(SdlRenderer& r, const Node& root) {
        DrawList list;
        build_draw_list(&root, list);
        r.render(list, ContentScale::fit(r.output_size()), Color(0, 0, 0, 1));
        Image img;
        EXPECT_TRUE(r.read_pixels(img));
        return img;
    }
    // `root` drawn 1:1 with the base area, so every picture lands on whole pixels, once with the
    // renderer's own picture copies and once with SDL's alone.
    struct BothWays {
        Image ours, sdls;
        std::size_t own_copies = 0, sdl_own_copies = 0;
    };
    BothWays draw_both_ways(const Node& root, int w, int h) {
        auto mine = make(w, h);
        auto sdl = make(w, h);
        sdl->set_own_blits(false);
        const auto draw = [&](SdlRenderer& r) {
            DrawList list;
            build_draw_list(&root, list);
            r.render(list, ContentScale::fit({1280, 720}), Color(0, 0, 0, 1));
            Image img;
            EXPECT_TRUE(r.read_pixels(img));
            return img;
        };
        BothWays out{draw(*mine), draw(*sdl)};
        out.own_copies = mine->own_copies();
        out.sdl_own_copies = sdl->own_copies();
        return out;
    }
    static inline std::optional<FontFile> font_;
};

TEST_F(SdlOffscreen, FontHoldsChineseAndPunctuation) {
    TTF_Init();
    TTF_Font* f = TTF_OpenFontIndex(font_->path.c_str(), 24, font_->index);
    ASSERT_TRUE(f) << font_->path;
    for (char32_t c :
         {U'中', U'文', U'连', U'击', U'得', U'分', U'，', U'“', U'”', U'。', U':', U'A'})
        EXPECT_TRUE(TTF_GlyphIsProvided32(f, c)) << static_cast<std::uint32_t>(c);
    TTF_CloseFont(f);
}

TEST_F(SdlOffscreen, ShapesLandWhereTheContentScaleSays) {
    Node root("root");
    root.add<ColorRect>("r", Vec2{200, 100}, Color(1, 0, 0, 1))->set_position({100, 100});
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1000, 1000}}) {
        auto r = make(w, h);
        const Image img = render(*r, root);
        const double s = ContentScale::fit({double(w), double(h)}).scale;
        EXPECT_TRUE(near(at(img, int(150 * s), int(150 * s)), Color(1, 0, 0))) << w;
        EXPECT_TRUE(near(at(img, int(100 * s) + 2, int(100 * s) + 2), Color(1, 0, 0))) << w;
        EXPECT_TRUE(near(at(img, int(100 * s) - 3, int(150 * s)), Color(0, 0, 0))) << w;
        EXPECT_TRUE(near(at(img, int(300 * s) + 3, int(150 * s)), Color(0, 0, 0))) << w;
    }
}

// A window wider than one picture holds is drawn within the limit and shown scaled to fill it.
TEST_F(SdlOffscreen, AWindowLargerThanOnePictureIsDrawnSmallerAndShownScaled) {
    auto r = make(16400, 720);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->output_size().x, kMaxPixelSide);
    EXPECT_EQ(r->output_size().y, 359);
    Node root("root");
    // Red from canvas x 8000 on: the right half of the window.
    root.add<ColorRect>("r", Vec2{9000, 720}, Color(1, 0, 0, 1))->set_position({8000, 0});
    const Image drawn = render(*r, root);
    ASSERT_EQ(drawn.width, 8192);
    const double s = ContentScale::fit(r->output_size()).scale;
    EXPECT_TRUE(near(at(drawn, int(8050 * s), 100), Color(1, 0, 0)));
    EXPECT_TRUE(near(at(drawn, int(7950 * s), 100), Color(0, 0, 0)));
    // Shown: the window's own pixels, the same picture twice as wide.
    r->present();
    Image shown;
    ASSERT_TRUE(r->read_pixels(shown));
    const double k = 16400.0 / 8192;
    EXPECT_TRUE(near(at(shown, int(8050 * s * k), 300), Color(1, 0, 0)));
    EXPECT_TRUE(near(at(shown, int(7950 * s * k), 300), Color(0, 0, 0)));
}

// A picture that fails to decode on a worker sets SDL's error text on that thread; the thread
// leaves nothing behind when it ends (the sanitizer build's leak check sees to it).
TEST_F(SdlOffscreen, ADecodeThatFailsOnAWorkerLeavesNothingBehind) {
    const auto file = std::filesystem::temp_directory_path() / "lanefall_not_a_picture.png";
    std::ofstream(file) << "not a picture";
    for (int i = 0; i < 3; ++i) {
        std::string error;
        bool ok = true;
        std::thread([&] {
            Image img;
            ok = read_png(file, img, &error);
        }).join();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
    }
    std::filesystem::remove(file);
}

TEST_F(SdlOffscreen, TextIsRasterisedAtTheScaledSizeLikeSdlTtfDrawsIt) {
    Node root("root");
    TextStyle st;
    st.size = 40;
    st.color = Color(1, 1, 1);
    root.add<Text>("t", "连击 得分: 128", st)->set_position({20, 20});
    for (double s : {1.0, 1.5}) {
        auto r = make(int(1280 * s), int(720 * s));
        const Image img = render(*r, root);
        const Ink mine = ink(img);
        ASSERT_GT(mine.count, 200);

        // The same line drawn by SDL_ttf in one piece at 40 x scale pixels.
        TTF_Font* f = TTF_OpenFontIndex(font_->path.c_str(), raster_px(40, s), font_->index);
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        SDL_Surface* line =
            TTF_RenderUTF8_Blended(f, "连击 得分: 128", SDL_Color{255, 255, 255, 255});
        ASSERT_TRUE(line);
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_RGBA32, 0);
        Image ref(argb->w, argb->h);
        for (int y = 0; y < argb->h; ++y)
            for (int x = 0; x < argb->w; ++x) {
                const auto* p =
                    static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch + x * 4;
                ref.rgba[(std::size_t(y) * ref.width + x) * 4 + 0] = p[3];
                ref.rgba[(std::size_t(y) * ref.width + x) * 4 + 1] = p[3];
                ref.rgba[(std::size_t(y) * ref.width + x) * 4 + 2] = p[3];
            }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(line);
        TTF_CloseFont(f);
        const Ink theirs = ink(ref);
        // Same ink, same place: the line's top-left is the text's position at the scale.
        EXPECT_NEAR(mine.x1 - mine.x0, theirs.x1 - theirs.x0, 3) << s;
        EXPECT_NEAR(mine.y1 - mine.y0, theirs.y1 - theirs.y0, 2) << s;
        EXPECT_NEAR(mine.x0, 20 * s + theirs.x0, 2) << s;
        EXPECT_NEAR(mine.y0, 20 * s + theirs.y0, 2) << s;
        EXPECT_NEAR(mine.count, theirs.count, theirs.count / 10) << s;
        EXPECT_GT(r->draw_calls(), 0u);
    }
}

TEST_F(SdlOffscreen, ScreenshotsAreReadableImages) {
    const auto dir = std::filesystem::temp_directory_path() / "lf_platform_png";
    std::filesystem::create_directories(dir);
    Node root("root");
    root.add<ColorRect>("r", Vec2{640, 720}, Color(0, 1, 0, 1));
    auto r = make(320, 180);
    render(*r, root);
    std::string error;
    ASSERT_TRUE(r->save_png(dir / "shot.png", error)) << error;
    const TextureRef t = load_texture(dir / "shot.png");
    EXPECT_EQ(t->size(), Vec2(320, 180));

    // Drawn back as a sprite, the picture keeps its colours.
    Node again("again");
    again.add<Sprite>("s", t)->set_size({1280, 720});
    auto r2 = make(320, 180);
    const Image img = render(*r2, again);
    EXPECT_TRUE(near(at(img, 40, 90), Color(0, 1, 0)));
    EXPECT_TRUE(near(at(img, 280, 90), Color(0, 0, 0)));

    EXPECT_FALSE(r->save_png(dir / "no_such_folder" / "shot.png", error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove_all(dir);
}

TEST_F(SdlOffscreen, AnUndecodableImageDrawsAPlainPlaceholderAndIsNotRetried) {
    const auto dir = std::filesystem::temp_directory_path() / "lf_platform_bad_png";
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "broken.png", std::ios::binary);
        const unsigned char head[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                        'I',  'H', 'D', 'R', 0,    0,    0,    8,    0, 0, 0, 8};
        out.write(reinterpret_cast<const char*>(head), sizeof head);
    }
    Node root("root");
    root.add<Sprite>("s", load_texture(dir / "broken.png"))->set_size({1280, 720});
    auto r = make(64, 36);
    const Image img = render(*r, root);
    EXPECT_TRUE(near(at(img, 32, 18), placeholder_color()));
    render(*r, root);
    EXPECT_EQ(r->cached_textures(), 1u);
    std::filesystem::remove_all(dir);
}

// Tinted, faded and added pictures copied 1:1 by the renderer's own loops come out as SDL's own
// blits draw them, clipped at the window's edges, text included.
TEST_F(SdlOffscreen, OwnPictureCopiesMatchSdlsBlits) {
    Image under(96, 64), over(40, 30);
    unsigned seed = 7;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (auto& c : under.rgba) c = static_cast<std::uint8_t>(next());
    for (std::size_t i = 3; i < under.rgba.size(); i += 4) under.rgba[i] = 255;
    for (auto& c : over.rgba) c = static_cast<std::uint8_t>(next());
    // Some texels wholly clear and some wholly solid, as real pictures have.
    for (std::size_t i = 3; i < over.rgba.size(); i += 16) over.rgba[i] = i % 32 == 3 ? 0 : 255;
    const TextureRef back = Texture::from_image(std::move(under));
    const TextureRef pic = Texture::from_image(std::move(over));

    Node root("root");
    root.add<Sprite>("back", back);
    struct Case {
        Vec2 at;
        Color tint;
        BlendMode blend;
    };
    const Case cases[] = {
        {{4, 4}, Color(1, 1, 1, 1), BlendMode::Normal},            // untinted
        {{50, 2}, Color(0.8f, 0.5f, 1, 0.6f), BlendMode::Normal},  // tinted and faded
        {{10, 30}, Color(1, 1, 1, 0.3f), BlendMode::Add},
        {{60, 40}, Color(0.2f, 0.9f, 0.6f, 1), BlendMode::Add},  // past the right and bottom
        {{-12, 40}, Color(1, 1, 1, 0.5f), BlendMode::Normal},    // past the left
        // Between pixels and just short of one: SDL cuts both down to whole pixels.
        {{50.5, 20.25}, Color(1, 1, 1, 0.8f), BlendMode::Normal},
        {{30.9999, 34.99995}, Color(0.5f, 1, 1, 1), BlendMode::Add},
    };
    for (const Case& c : cases) {
        auto* s = root.add<Sprite>("pic", pic);
        s->set_position(c.at);
        s->set_modulate(c.tint);
        s->set_blend(c.blend);
    }
    TextStyle st;
    st.size = 18;
    st.color = Color(1, 0.8f, 0.3f, 0.7f);
    root.add<Text>("t", "连击 42", st)->set_position({44, 34});

    const BothWays both = draw_both_ways(root, 80, 60);
    const Image &a = both.ours, &b = both.sdls;
    EXPECT_GE(both.own_copies, 8u);
    EXPECT_EQ(both.sdl_own_copies, 0u);
    int worst_tinted = 0, worst_untinted = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int x = static_cast<int>(i / 4) % a.width, y = static_cast<int>(i / 4) / a.width;
        const bool untinted = x >= 4 && x < 44 && y >= 4 && y < 34;
        int& worst = untinted ? worst_untinted : worst_tinted;
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    }
    EXPECT_EQ(worst_tinted, 0);
    // And the pictures' channels arrive where they belong: an orange picture comes out orange.
    Image orange(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) orange.set(x, y, Color(1, 0.5f, 0, 1));
    Node plain("plain");
    plain.add<Sprite>("orange", Texture::from_image(std::move(orange)))->set_position({6, 6});
    const Image shot = draw_both_ways(plain, 80, 60).ours;
    EXPECT_TRUE(near(at(shot, 7, 7), Color(1, 0.5f, 0), 1));
    // SDL's untinted blend rounds its own way (and lets solid pixels lose a little alpha).
    EXPECT_LE(worst_untinted, 2);
}

// Pictures drawn larger or smaller than their texels (a card while it slides) are stretched by
// the renderer's own loops as SDL's bilinear stretch does, blended, added or copied.
TEST_F(SdlOffscreen, OwnScaledCopiesMatchSdlsStretch) {
    Image under(96, 64), over(23, 17), solid(12, 9);
    unsigned seed = 11;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
    for (auto& c : under.rgba) c = static_cast<std::uint8_t>(next());
    for (std::size_t i = 3; i < under.rgba.size(); i += 4) under.rgba[i] = 255;
    for (auto& c : over.rgba) c = static_cast<std::uint8_t>(next());
    for (std::size_t i = 3; i < over.rgba.size(); i += 16) over.rgba[i] = i % 32 == 3 ? 0 : 255;
    for (auto& c : solid.rgba) c = static_cast<std::uint8_t>(next());
    for (std::size_t i = 3; i < solid.rgba.size(); i += 4) solid.rgba[i] = 255;
    const TextureRef back = Texture::from_image(std::move(under));
    const TextureRef pic = Texture::from_image(std::move(over));
    const TextureRef opaque = Texture::from_image(std::move(solid));

    Node root("root");
    root.add<Sprite>("back", back);
    struct Case {
        TextureRef tex;
        Vec2 at, size;
        Color tint;
        BlendMode blend;
    };
    const Case cases[] = {
        {pic, {2, 2}, {37, 29}, Color(1, 1, 1, 1), BlendMode::Normal},            // larger
        {pic, {44, 3}, {17, 11}, Color(0.8f, 0.5f, 1, 0.6f), BlendMode::Normal},  // smaller
        {pic, {40, 20}, {23, 40}, Color(1, 1, 1, 0.4f), BlendMode::Add},          // one way only
        {pic, {5.6f, 33.3f}, {30.7f, 22.2f}, Color(1, 1, 1, 0.9f), BlendMode::Normal},
        {opaque, {64, 30}, {15, 26}, Color(1, 1, 1, 1), BlendMode::Normal},  // copied
        {opaque, {66, 4}, {3, 2}, Color(0.3f, 1, 1, 1), BlendMode::Normal},  // tiny, tinted
    };
    for (const Case& c : cases) {
        auto* s = root.add<Sprite>("pic", c.tex);
        s->set_position(c.at);
        s->set_size(c.size);
        s->set_modulate(c.tint);
        s->set_blend(c.blend);
    }
    const BothWays both = draw_both_ways(root, 80, 60);
    const Image &a = both.ours, &b = both.sdls;
    EXPECT_GE(both.own_copies, 5u);
    int worst = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    EXPECT_LE(worst, 2);
}

// A frame like the one before is not drawn again, and what it shows stays; any change, or a
// lost window picture, draws it anew.
TEST_F(SdlOffscreen, AnUnchangedFrameIsNotDrawnAgain) {
    Node root("root");
    auto* rect = root.add<ColorRect>("r", Vec2{200, 100}, Color(1, 0, 0, 1));
    rect->set_position({100, 100});
    TextStyle st;
    st.size = 24;
    root.add<Text>("t", "选一首歌", st)->set_position({100, 300});
    auto r = make(1280, 720);
    const Image first = render(*r, root);
    EXPECT_EQ(r->unchanged_frames(), 0u);
    const Image second = render(*r, root);
    EXPECT_EQ(r->unchanged_frames(), 1u);
    EXPECT_EQ(first.rgba, second.rgba);

    rect->set_color(Color(0, 1, 0, 1));
    const Image green = render(*r, root);
    EXPECT_EQ(r->unchanged_frames(), 1u);
    EXPECT_TRUE(near(at(green, 150, 150), Color(0, 1, 0)));

    r->invalidate();
    render(*r, root);
    EXPECT_EQ(r->unchanged_frames(), 1u);
    render(*r, root);
    EXPECT_EQ(r->unchanged_frames(), 2u);
}

// A frame where one small thing moved is drawn again only around it, old place and new, and
// comes out as the whole frame drawn afresh would.
TEST_F(SdlOffscreen, AMovedElementRedrawsOnlyWhereItWasAndIs) {
    Node root("root");
    root.add<ColorRect>("bg", Vec2{1280, 720}, Color(0.1f, 0.1f, 0.3f, 1));
    root.add<ColorRect>("panel", Vec2{600, 300}, Color(0.2f, 0.8f, 0.4f, 0.5f))
        ->set_position({300, 200});
    TextStyle st;
    st.size = 24;
    root.add<Text>("t", "最高分 1234", st)->set_position({320, 240});
    auto* dot = root.add<ColorRect>("dot", Vec2{40, 40}, Color(1, 0.8f, 0.3f, 0.8f));
    dot->set_position({100, 100});
    auto r = make(1280, 720);
    render(*r, root);
    for (Vec2 p : {Vec2{130, 110}, Vec2{400, 250}, Vec2{1250, 700}}) {
        dot->set_position(p);
        const std::size_t partial = r->partial_frames();
        const Image img = render(*r, root);
        EXPECT_EQ(r->partial_frames(), partial + 1) << p.x;
        auto fresh = make(1280, 720);
        const Image whole = render(*fresh, root);
        EXPECT_EQ(img.rgba, whole.rgba) << p.x;
    }
    // Shapes that come and go change a batch's size: drawn again where it was and is.
    auto* extra = root.add<ColorRect>("extra", Vec2{30, 30}, Color(0.9f, 0.2f, 0.9f, 1));
    extra->set_position({700, 600});
    for (int step = 0; step < 2; ++step) {
        const Image img = render(*r, root);
        auto fresh = make(1280, 720);
        EXPECT_EQ(img.rgba, render(*fresh, root).rgba) << step;
        extra->set_visible(false);
    }
}

}  // namespace
}  // namespace lf

namespace lf {
namespace {

// Thin strokes (一, _, –, ·) keep their ink in a small window: every character of each string adds
// bright pixels where the string without it had none, drawn plainly, flattened, or under a
// parent that shrinks it.
TEST_F(SdlOffscreen, EveryGlyphOfSmallTextHasInkAt800x600) {
    const std::vector<std::string> lines = {"12 首 · 选一首歌开始", "SDL2_image 2.6",
                                            "1997–2023 · MIT", "← → 选择 · Enter 打开"};
    auto r = make(800, 600);
    const auto bright = [](const Image& with, const Image& without) {
        int n = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                const Pixel a = at(with, x, y), b = at(without, x, y);
                if (std::max({a.r, a.g, a.b}) >= 110 && std::max({b.r, b.g, b.b}) < 60) ++n;
            }
        return n;
    };
    for (double size : {13.0, 15.0, 17.0})
        for (bool flat : {false, true})
            for (double parent : {1.0, 0.8}) {
                for (const std::string& line : lines) {
                    Image before;
                    std::size_t i = 0;
                    while (i < line.size()) {
                        const std::size_t from = i;
                        const char32_t cp = next_code_point(line, i);
                        Node root("root");
                        auto* holder = root.add<CanvasItem>("holder");
                        holder->set_position({37.3, 41.6});
                        holder->set_scale({parent, parent});
                        TextStyle st;
                        st.size = size;
                        st.color = Color(1, 1, 1);
                        st.letter_spacing = 1.5;
                        auto* t = holder->add<Text>("t", line.substr(0, i), st);
                        t->set_flattened(flat);
                        const Image now = render(*r, root);
                        if (cp != ' ' && i > 0)
                            EXPECT_GT(bright(now, before.width ? before : Image(800, 600)), 0)
                                << "no ink for \"" << line.substr(from, i - from) << "\" in \""
                                << line << "\" at size " << size << (flat ? ", flattened" : "")
                                << ", parent scale " << parent;
                        before = now;
                    }
                }
            }
}

}  // namespace
}  // namespace lf
