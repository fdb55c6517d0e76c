/*
 * Builds a screen of canvas elements and keeps part of it moving. on_enter creates the nodes,
 * keeps pointers to those that change later, then calls layout and update once so that sizes and
 * moving shapes are set at the start. After that update drives the wipe, the ring and the wave
 * from time_, while a timer and two buttons restart the sparks. layout and update use pointers
 * that on_enter sets, so neither may run before it. The pictures are computed pixel by pixel, and
 * the two shader functions paint their rectangles as coloured triangles.
 */
#include "game/screens/demo_screen.hpp"

#include <cmath>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/material.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/canvas/particles.hpp"
#include "engine/canvas/polyline.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/canvas/text.hpp"
#include "engine/core/timer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"

namespace lanefall {

using namespace lf;

namespace {

// Concentric rings around a gold disc on indigo: a stand-in for a song picture.
TextureRef make_art() {
    constexpr int n = 256;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Measured from the pixel's middle, so the picture is symmetrical: column 0 is at
            // -127.5 and column 255 at 127.5.
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            // 1 at the middle of an edge and about 1.41 in the corners, hence the limits on r
            // below.
            const double r = std::sqrt(dx * dx + dy * dy) / (n / 2.0);
            Color c = lerp(Color::hex(0x1B2150), Color::hex(0x0A0C20), std::min(r, 1.0));
            const double band = 0.5 + 0.5 * std::cos(r * 26.0);
            const Color ring =
                lerp(palette::cyan, palette::magenta, std::clamp((r - 0.3) / 0.6, 0.0, 1.0));
            // The sixth power thins the rings: a band of 0.5 counts for 1/64 only. The second
            // factor is full up to r = 0.2 and fades to nothing at 1.2.
            c = lerp(c, ring, std::pow(band, 6.0) * std::clamp(1.2 - r, 0.0, 1.0));
            // Painted after the rings so that it covers them: palest at the centre, plain gold at
            // the rim.
            if (r < 0.24) c = lerp(palette::gold, Color::hex(0xFFE2A0), 1.0 - r / 0.24);
            img.set(x, y, c);
        }
    return Texture::from_image(std::move(img));
}

// A round play button face; `lit` for the hover image.
TextureRef make_play_icon(bool lit) {
    constexpr int n = 96;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Coverage of the disc with a soft rim one pixel wide: 1 up to r = 46, 0 from r = 47.
            const double disc = std::clamp(n / 2.0 - 1.0 - r, 0.0, 1.0);
            Color c = (lit ? Color::hex(0x2A3470) : Color::hex(0x161C44))
                          .with_alpha(static_cast<float>(disc));
            // A thin outline, strongest at r = 45 and gone 1.5 pixels to either side.
            const double edge = std::clamp(1.0 - std::abs(r - (n / 2.0 - 3.0)) / 1.5, 0.0, 1.0);
            c = lerp(c, palette::cyan.with_alpha(static_cast<float>(disc)),
                     edge * (lit ? 1.0 : 0.6));
            // The triangle, pointing right.
            const double tx = dx + 6, ty = std::abs(dy);
            // tx from -14 to 20 is dx from -20 to 14. The half height shrinks from 20.4 at the
            // left side to 0 at the tip.
            if (tx > -14 && tx < 20 && ty < (20 - tx) * 0.6)
                c = palette::text.with_alpha(static_cast<float>(disc));
            img.set(x, y, c);
        }
    return Texture::from_image(std::move(img));
}

// The wipe: the rectangle filled from the left up to `progress`, its edge slanted and soft.
void wipe_shader(const ShaderMaterial& m, DrawContext& ctx, const Rect& r, Color color) {
    const double p = std::clamp(m.progress(), 0.0, 1.0);
    const double slant = r.size.y * 0.35, band = 48.0;
    // Starts far enough left that even the faded top corner is outside at p = 0, and ends with the
    // bottom corner at the right side at p = 1. For a rectangle 96 high the slant is 33.6, so the
    // edge starts 81.6 left of it.
    const double edge = lerp(r.left() - slant - band, r.right(), p);
    auto v = [](double x, double y, Color c) { return Vertex2D{{x, y}, c, {}}; };
    // The same colour at zero alpha, so the soft part changes in opacity and not in hue.
    const Color clear = color.with_alpha(0);
    const double x0 = r.left();
    // The clamps keep every corner inside the rectangle; where two corners meet on one side, the
    // triangles between them shrink to no area.
    const double top_edge = std::clamp(edge + slant, x0, r.right());
    const double bottom_edge = std::clamp(edge, x0, r.right());
    const double top_fade = std::clamp(edge + slant + band, x0, r.right());
    const double bottom_fade = std::clamp(edge + band, x0, r.right());
    // The first two triangles are the solid part, the last two the soft strip to its right.
    const Vertex2D tris[] = {
        v(x0, r.top(), color),
        v(top_edge, r.top(), color),
        v(bottom_edge, r.bottom(), color),
        v(x0, r.top(), color),
        v(bottom_edge, r.bottom(), color),
        v(x0, r.bottom(), color),
        v(top_edge, r.top(), color),
        v(top_fade, r.top(), clear),
        v(bottom_fade, r.bottom(), clear),
        v(top_edge, r.top(), color),
        v(bottom_fade, r.bottom(), clear),
        v(bottom_edge, r.bottom(), color),
    };
    ctx.triangles(tris);
}

// Both colours are fixed, so the material's progress and the rectangle's own colour have no effect
// here. The blend comes from interpolating between the corner colours.
void vertical_gradient(const ShaderMaterial&, DrawContext& ctx, const Rect& r, Color) {
    const Color top = Color::hex(0x161C46), bottom = palette::night;
    const Vertex2D tris[] = {
        {r.pos, top, {}},
        {{r.right(), r.top()}, top, {}},
        {{r.right(), r.bottom()}, bottom, {}},
        {r.pos, top, {}},
        {{r.right(), r.bottom()}, bottom, {}},
        {{r.left(), r.bottom()}, bottom, {}},
    };
    ctx.triangles(tris);
}

// The caller owns the label until it passes it to add_child.
std::unique_ptr<Label> label(std::string name, std::string text, Vec2 at, double size,
                             Color color) {
    TextStyle s;
    s.size = size;
    s.color = color;
    auto l = std::make_unique<Label>(std::move(name), std::move(text), s);
    l->set_position(at);
    return l;
}

}  // namespace

// The children wait for on_enter, because building them needs the Canvas service from tree().
DemoScreen::DemoScreen() : Container("demo") {}

void DemoScreen::on_enter() {
    Canvas& canvas = tree()->service<Canvas>();
    set_size(canvas.visible_size());

    // Night sky and rain, filling whatever the window shows.
    background_ = add<ColorRect>("background", canvas.visible_size());
    background_->set_material(std::make_shared<ShaderMaterial>(vertical_gradient));
    auto* rain = add<Node>("rain");
    for (int i = 0; i < 24; ++i) {
        // Plain remainders scatter the streaks, so the picture is the same on each run. Streak 1
        // starts at x = 40 + 53 + 8 = 101, y = 117 and is 83 high.
        const double x = 40 + i * 53.0 + std::fmod(i * 37.0, 29.0);
        const double y = 20 + std::fmod(i * 97.0, 560.0);
        const double len = 60 + std::fmod(i * 23.0, 70.0);
        auto streak = std::make_unique<Polyline>(
            "streak", std::vector<Vec2>{{x, y}, {x - len * 0.18, y + len}}, 1.5,
            (i % 3 == 0 ? palette::magenta : palette::cyan).with_alpha(0.13f));
        rain->add_child(std::move(streak));
    }

    // Title and the Chinese subtitle with full-width and curved punctuation.
    TextStyle title;
    title.size = 60;
    title.letter_spacing = 8;
    title.shadow = palette::cyan.with_alpha(0.35f);
    title.shadow_offset = {0, 3};
    add<Text>("title", "Lanefall", title)->set_position({64, 32});
    TextStyle sub;
    sub.size = 28;
    sub.color = palette::text_dim;
    sub.letter_spacing = 2;
    add<Text>("subtitle", "“节奏”，就是心跳。", sub)->set_position(kSubtitle.pos);

    // The score panel: labels, counters, a progress bar and a slider.
    auto* panel = add<Panel>("score_panel", kPanel.size);
    panel->set_position(kPanel.pos);
    panel->add_child(label("combo_caption", "连击", {24, 18}, 28, palette::text));
    // Children are placed relative to the panel while the constants are in canvas units, so the
    // panel's position is taken off: (88, 226) - (64, 170) = (24, 56).
    panel->add_child(label("combo_value", "128", kComboValue.pos - kPanel.pos, 64, palette::gold));
    panel->add_child(label("score_caption", "得分:", {270, 18}, 28, palette::text));
    panel->add_child(label("score_value", "98765", {270, 62}, 52, palette::text));
    panel->add_child(label("progress_caption", "进度 Progress", {24, 176}, 20, palette::text_dim));
    auto* progress = panel->add<ProgressBar>("progress");
    progress->set_rect({kProgress.pos - kPanel.pos, kProgress.size});
    progress->set_value(kProgressValue);
    panel->add_child(label("volume_caption", "音量 Volume", {24, 236}, 20, palette::text_dim));
    auto* volume = panel->add<HSlider>("volume");
    volume->set_rect({{24, 266}, {492, 32}});
    // Set silently and before the handler is connected, so the status label stays empty until the
    // slider moves.
    volume->set_value_no_signal(0.5);
    status_ = panel->add<Label>("status", "", TextStyle{});
    status_->style().size = 18;
    status_->style().color = palette::text_dim;
    status_->style().h_align = HAlign::Right;
    status_->set_rect({{280, 236}, {236, 24}});
    volume->value_changed.connect(this, [this](double v) {
        // lround rather than a cast alone, which would cut off the fraction: 0.29 * 100 can come
        // out just under 29.
        status_->set_text(std::to_string(static_cast<int>(std::lround(v * 100))) + "%");
    });

    // A picture, turned a little and circled by a ring; beside it the same picture cropped.
    TextureRef art = make_art();
    auto* sprite = add<Sprite>("art", art);
    sprite->set_size(kArt.size);
    sprite->set_position(kArt.pos);
    // Turns about its middle, which is kArtCentre: 660 + 110 = 770 and 170 + 110 = 280.
    sprite->set_pivot(kArt.size * 0.5);
    sprite->set_rotation_degrees(6);
    std::vector<Vec2> circle;
    for (int i = 0; i < 48; ++i) {
        const double a = i * 2 * kPi / 48;
        // The points lie around the origin and the node is moved to the centre afterwards, so
        // rotating it in update spins it in place. The last point is at 352.5 degrees; closing the
        // line joins it to the first.
        circle.push_back(Vec2{std::cos(a), std::sin(a)} * 138.0);
    }
    ring_ = add<Polyline>("ring", circle, 2.0, palette::magenta.with_alpha(0.8f));
    ring_->set_closed(true);
    ring_->set_position(kArtCentre);
    // Embers rising off the picture all the time.
    auto* embers = add<ParticleEmitter>("embers");
    embers->set_position(kArtCentre + Vec2{0, 120});
    embers->one_shot = false;
    embers->amount = 40;
    embers->lifetime = 2.4;
    embers->explosiveness = 0.0;
    embers->emission_extents = {120, 6};
    embers->direction = {0, -1};
    embers->spread_degrees = 12;
    embers->speed_min = 30;
    embers->speed_max = 70;
    embers->gravity = {0, -10};
    embers->damping = 0.2;
    embers->size_start = 10;
    embers->size_end = 4;
    embers->color_start = palette::gold.with_alpha(0.9f);
    embers->color_end = palette::magenta.with_alpha(0);
    // Switched on before the warm-up below, which runs two seconds of updates against a lifetime
    // of 2.4.
    embers->set_emitting(true);
    // Let the stream be under way when the screen first shows.
    for (int i = 0; i < 120; ++i) embers->update(1.0 / 60);

    auto* cropped = add<ImageRect>("art_cropped", art);
    cropped->set_rect({{920, 170}, {260, 110}});
    cropped->set_stretch(Stretch::KeepAspectCovered);

    // The wipe material over a panel.
    auto wipe_back = ColorRect::panel("wipe_panel", {260, 96});
    wipe_back->set_position({920, 296});
    add_child(std::move(wipe_back));
    // Shared between the rectangle drawn with it and this screen, which moves its progress in
    // update.
    wipe_ = std::make_shared<ShaderMaterial>(wipe_shader);
    auto* wipe = add<ColorRect>("wipe", Vec2{260, 96}, palette::magenta.with_alpha(0.8f));
    wipe->set_material(wipe_);
    wipe->set_position({920, 296});
    add<Text>("wipe_caption", "progress", TextStyle{})->set_position({936, 330});

    // A live spectrum line.
    wave_ = add<Polyline>("wave", std::vector<Vec2>{}, 3.0, palette::cyan);
    wave_->set_position({660, 500});

    auto* vslider = add<VSlider>("vertical");
    vslider->set_rect({{1210, 170}, {32, 300}});
    vslider->set_value_no_signal(0.75);

    // The row of buttons in a plain container, sparks over the image button.
    auto* row = add<Container>("buttons");
    // The row sits where the start button belongs, so that button stays at the row's origin and
    // the others are offset from it.
    row->set_position(kStartButton.pos);
    start_button_ = row->add<Button>("start", "开始 Start");
    start_button_->set_size(kStartButton.size);
    auto* options = row->add<Button>("options", "选项");
    options->set_rect({{264, 0}, {160, 64}});
    auto* play = row->add<ImageButton>("play", make_play_icon(false));
    play->set_texture_hover(make_play_icon(true));
    // The icon is 96 high beside buttons of 64, so it starts 16 higher to share their middle line.
    // The sparks sit at its centre, 48 further in each direction.
    play->set_position({448, -16});
    sparks_ = row->add<ParticleEmitter>("sparks");
    sparks_->set_position({448 + 48, -16 + 48});
    sparks_->amount = 28;
    sparks_->lifetime = 1.0;
    sparks_->speed_min = 90;
    sparks_->speed_max = 240;
    sparks_->size_start = 14;
    sparks_->color_start = palette::gold;
    sparks_->color_end = palette::magenta.with_alpha(0);
    sparks_->restart();
    start_button_->pressed.connect(this, [this] { sparks_->restart(); });
    play->pressed.connect(this, [this] { sparks_->restart(); });

    auto* burst = add<Timer>("burst_timer", 1.5, false);
    burst->timeout.connect(this, &DemoScreen::_on_burst_timer_timeout);
    burst->start();

    add_child(label("hint", "Tab / 方向键 移动焦点，Enter 确认。F11 全屏，F12 截图。", {64, 656},
                    18, palette::text_dim));

    // Connected once background_ exists, since layout resizes it.
    canvas.view_changed.connect(this, [this] { layout(); });
    layout();
    // Adds no time, but sets the wipe and the ring and gives the wave its points.
    update(0.0);
    start_button_->grab_focus();
}

// Only the screen and the background follow the window; the other elements keep their canvas
// positions.
void DemoScreen::layout() {
    const Vec2 visible = tree()->service<Canvas>().visible_size();
    set_size(visible);
    background_->set_size(visible);
}

void DemoScreen::_on_burst_timer_timeout() {
    sparks_->restart();
}

void DemoScreen::update(double dt) {
    time_ += dt;
    // One pass takes 2.5 seconds and then jumps back to the start: at 3 seconds the progress is
    // 0.2.
    wipe_->set_progress(std::fmod(time_ / 2.5, 1.0));
    // Set from the total time and not added up per frame; a full turn takes 30 seconds.
    ring_->set_rotation_degrees(time_ * 12.0);
    std::vector<Vec2> pts;
    // Both ends are included: 65 points 8.125 apart, the last at x = 520.
    for (int i = 0; i <= 64; ++i) {
        const double x = i * (520.0 / 64);
        // Zero at both ends and 1 in the middle, which pins the line's ends to the baseline.
        const double env = std::sin(kPi * i / 64);
        // Negative y is up. The bracket stays between 4 and 32 and the other factors are not
        // negative, so the line rises at most 32 units and does not dip below the baseline.
        const double y = -env * (18 + 14 * std::sin(i * 0.7 + time_ * 3.0)) *
                         std::abs(std::sin(i * 0.31 + time_));
        pts.push_back({x, y});
    }
    wave_->set_points(std::move(pts));
}

}  // namespace lanefall
