#include "game/selection/cards.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/records/world_scr.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/stage_art.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Rect;
using lf::Vec2;

namespace {

constexpr double kCorner = 10.0;
constexpr double kFadeFloorDb = -48.0;

// A dark wash over the picture's top, under the caption, so the text reads on any picture.
class CaptionScrim : public lf::CanvasItem {
  public:
    explicit CaptionScrim(Vec2 size) : lf::CanvasItem("scrim"), size_(size) {}
    void draw(lf::DrawContext& ctx) const override {
        // Dark all the way under the two lines of text, fading out only below them.
        const Color top(0.02f, 0.03f, 0.09f, 0.86f), mid(0.02f, 0.03f, 0.09f, 0.7f),
            bottom(0.02f, 0.03f, 0.09f, 0.0f);
        const double m = size_.y * 0.62;
        const lf::Vertex2D v[12] = {
            {{0, 0}, top, {}}, {{size_.x, 0}, top, {}},          {{size_.x, m}, mid, {}},
            {{0, 0}, top, {}}, {{size_.x, m}, mid, {}},          {{0, m}, mid, {}},
            {{0, m}, mid, {}}, {{size_.x, m}, mid, {}},          {{size_.x, size_.y}, bottom, {}},
            {{0, m}, mid, {}}, {{size_.x, size_.y}, bottom, {}}, {{0, size_.y}, bottom, {}}};
        ctx.triangles(v);
    }

  private:
    Vec2 size_;
};

// The light edge drawn over the picture, and a glow of the accent when the pointer is on it.
class CardEdge : public lf::CanvasItem {
  public:
    CardEdge(Vec2 size, lf::Handle<CardButton> button)
        : lf::CanvasItem("edge"), size_(size), button_(std::move(button)) {}
    void draw(lf::DrawContext& ctx) const override {
        const CardButton* b = button_.get();
        const bool hot = b && (b->is_hovered() || b->is_pressed());
        ctx.rect(
            {{0, 0}, size_}, Color(0, 0, 0, 0), kCorner,
            hot ? lf::palette::text.with_alpha(0.85f) : lf::palette::panel_edge.with_alpha(0.5f),
            hot ? 2.0 : 1.0);
    }

  private:
    Vec2 size_;
    lf::Handle<CardButton> button_;
};

}  // namespace

PreviewPlayer::PreviewPlayer(std::shared_ptr<const lf::AudioStream> stream)
    : lf::StreamPlayer("music_card", std::move(stream)) {
    set_bus(lf::Bus::Music);
}

void PreviewPlayer::start() {
    fade_ = 0.0;
    set_volume_db(kFadeFloorDb);
    play();
}

void PreviewPlayer::update(double dt) {
    if (fade_ >= 1.0) return;
    fade_ = std::min(1.0, fade_ + dt / kFadeInSeconds);
    // Equal steps in decibels sound even; the engine ramps between frames.
    set_volume_db(kFadeFloorDb * (1.0 - fade_));
}

std::vector<bool> ring_cells_with_art(const lf::Image& ring) {
    constexpr int kSegments = RingOrnament::kSegments, kSteps = RingOrnament::kRadialSteps;
    std::vector<bool> cells(static_cast<std::size_t>(kSegments) * kSteps, false);
    if (ring.width <= 0 || ring.height <= 0) return cells;
    const double inner = RingOrnament::kInner;
    const auto mark = [&](double u, double v) {
        const double x = u / ring.width * 2 - 1, y = v / ring.height * 2 - 1;
        const double k = std::hypot(x, y);
        const double step = (k - inner) / (1 - inner) * kSteps;
        if (step < -0.5 || step >= kSteps + 0.5) return;
        double a = std::atan2(y, x);
        if (a < 0) a += 2 * std::numbers::pi;
        const int seg =
            std::min(kSegments - 1, static_cast<int>(a / (2 * std::numbers::pi) * kSegments));
        // A little past the band still reaches its edge cells (the chords cut inside the circle).
        const int j = std::clamp(static_cast<int>(std::floor(step)), 0, kSteps - 1);
        cells[static_cast<std::size_t>(seg) * kSteps + j] = true;
    };
    for (int y = 0; y < ring.height; ++y)
        for (int x = 0; x < ring.width; ++x) {
            if (ring.rgba[(static_cast<std::size_t>(y) * ring.width + x) * 4 + 3] == 0) continue;
            // The texel's corners and middle: whatever cell it touches keeps it.
            for (auto [du, dv] :
                 {std::pair{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {0.5, 0.5}})
                mark(x + du, y + dv);
        }
    return cells;
}

namespace {

// A polygon's corners in the ring's parent's coordinates, with their place on the picture.
struct Corner {
    Vec2 at, uv;
};

// Keeps the part of `poly` on one side of the line x = v (`axis` 0) or y = v (1): below v when
// `below`, else above.
void clip_side(std::vector<Corner>& poly, int axis, double v, bool below) {
    std::vector<Corner> out;
    const auto in = [&](const Corner& c) {
        const double x = axis == 0 ? c.at.x : c.at.y;
        return below ? x <= v : x >= v;
    };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Corner& a = poly[i];
        const Corner& b = poly[(i + 1) % poly.size()];
        if (in(a)) out.push_back(a);
        if (in(a) != in(b)) {
            const double xa = axis == 0 ? a.at.x : a.at.y, xb = axis == 0 ? b.at.x : b.at.y;
            const double k = (v - xa) / (xb - xa);
            out.push_back({a.at + (b.at - a.at) * k, a.uv + (b.uv - a.uv) * k});
        }
    }
    poly = std::move(out);
}

}  // namespace

bool RingOrnament::overlaps(const lf::Transform2D& t, const lf::Vertex2D* cell, const Rect& r) {
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int k : {0, 1, 2, 5}) {
        const Vec2 p = t.apply(cell[k].pos);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return x1 > r.left() && x0 < r.right() && y1 > r.top() && y0 < r.bottom();
}

void RingOrnament::clip_outside(const lf::Transform2D& t, const lf::Transform2D& back,
                                const lf::Vertex2D* tri, const Rect& r,
                                std::vector<lf::Vertex2D>& out) {
    std::vector<Corner> whole;
    for (int k = 0; k < 3; ++k) whole.push_back({t.apply(tri[k].pos), tri[k].uv});
    const auto emit = [&](const std::vector<Corner>& poly) {
        for (std::size_t k = 1; k + 1 < poly.size(); ++k)
            for (const Corner* c : {&poly[0], &poly[k], &poly[k + 1]})
                out.push_back({back.apply(c->at), tri[0].color, c->uv});
    };
    // Above the rectangle, below it, and left and right of it between the two.
    std::vector<Corner> piece = whole;
    clip_side(piece, 1, r.top(), true);
    emit(piece);
    piece = whole;
    clip_side(piece, 1, r.bottom(), false);
    emit(piece);
    std::vector<Corner> middle = whole;
    clip_side(middle, 1, r.top(), false);
    clip_side(middle, 1, r.bottom(), true);
    piece = middle;
    clip_side(piece, 0, r.left(), true);
    emit(piece);
    piece = middle;
    clip_side(piece, 0, r.right(), false);
    emit(piece);
}

RingOrnament::RingOrnament(std::string name, lf::TextureRef texture, double diameter,
                           std::shared_ptr<const std::vector<bool>> art)
    : lf::Control(std::move(name)), texture_(std::move(texture)) {
    const double inner = kInner;
    set_size({diameter, diameter});
    set_pivot({diameter / 2, diameter / 2});
    set_mouse_filter(lf::MouseFilter::Ignore);
    const double r = diameter / 2;
    const auto vertex = [&](double a, double k) {
        const double x = std::cos(a) * k, y = std::sin(a) * k;
        return lf::Vertex2D{
            {r + x * r, r + y * r}, Color(1, 1, 1, 1), {0.5 + x * 0.5, 0.5 + y * 0.5}};
    };
    // Texture coordinates stay inside 0..1 (software renderers refuse others); at this many
    // segments the chords cut less than a pixel off the round edge.
    // The band in three rings of cells, so more of it can be left out behind the card.
    for (int i = 0; i < kSegments; ++i) {
        const double a0 = 2 * std::numbers::pi * i / kSegments;
        const double a1 = 2 * std::numbers::pi * (i + 1) / kSegments;
        for (int j = 0; j < kRadialSteps; ++j) {
            if (art && art->size() == static_cast<std::size_t>(kSegments) * kRadialSteps &&
                !(*art)[static_cast<std::size_t>(i) * kRadialSteps + j])
                continue;
            const double k0 = inner + (1.0 - inner) * j / kRadialSteps;
            const double k1 = inner + (1.0 - inner) * (j + 1) / kRadialSteps;
            const lf::Vertex2D p[4] = {vertex(a0, k0), vertex(a0, k1), vertex(a1, k1),
                                       vertex(a1, k0)};
            mesh_.insert(mesh_.end(), {p[0], p[1], p[2], p[0], p[2], p[3]});
        }
    }
}

void RingOrnament::draw(lf::DrawContext& ctx) const {
    if (!texture_) return;
    if (hidden_behind_.size.x <= 0 || hidden_behind_.size.y <= 0) {
        ctx.triangles(mesh_, texture_.get());
        return;
    }
    // A cell lies wholly behind the rectangle when its four corners do (both are convex); the
    // ring turns, so which cells those are changes every frame.
    const lf::Transform2D t = local_transform();
    const lf::Rect& r = hidden_behind_;
    const auto behind = [&](const lf::Vertex2D& v) {
        const Vec2 p = t.apply(v.pos);
        return p.x >= r.left() && p.x <= r.right() && p.y >= r.top() && p.y <= r.bottom();
    };
    const auto outside = [&](const lf::Vertex2D& v) {
        const Vec2 p = t.apply(v.pos);
        return p.x <= r.left() || p.x >= r.right() || p.y <= r.top() || p.y >= r.bottom();
    };
    const lf::Transform2D back = t.inverse();
    shown_.clear();
    for (std::size_t i = 0; i + 6 <= mesh_.size(); i += 6) {
        const lf::Vertex2D* c = &mesh_[i];
        if (behind(c[0]) && behind(c[1]) && behind(c[2]) && behind(c[5])) continue;
        if (outside(c[0]) && outside(c[1]) && outside(c[2]) && outside(c[5]) &&
            !overlaps(t, c, r)) {
            shown_.insert(shown_.end(), c, c + 6);
            continue;
        }
        // Across the rectangle's edge: only the parts outside it, so nothing is drawn twice.
        clip_outside(t, back, c, r, shown_);
        clip_outside(t, back, c + 3, r, shown_);
    }
    if (!shown_.empty()) ctx.triangles(shown_, texture_.get());
}

CardButton::CardButton(Vec2 size) : lf::ImageButton("card_button") {
    set_size(size);
    // The stage moves the selection itself; the card only answers the pointer.
    set_focus_mode(lf::FocusMode::None);
}

CardFace::CardFace(Vec2 size) : lf::Control("face") {
    set_size(size);
    set_mouse_filter(lf::MouseFilter::Ignore);
    set_flattened_at_own_size(true);
}

void CardFace::draw(lf::DrawContext& ctx) const {
    // The shadow, stretched over the card grown by its margin and shifted down a little; only
    // what the picture leaves uncovered is drawn (every pixel counts on a software renderer).
    const lf::Texture& t = *card_shadow_texture();
    const Vec2 s = size();
    const double m = std::min(s.x, s.y) * 0.16;
    const Rect r{{-m, -m * 0.65}, {s.x + 2 * m, s.y + 2 * m}};
    const Vec2 texels_per_unit{t.width() / r.size.x, t.height() / r.size.y};
    const auto part = [&](Rect dst) {
        if (dst.size.x <= 0 || dst.size.y <= 0) return;
        const Vec2 from = (dst.pos - r.pos);
        ctx.image(t, dst, {},
                  {{from.x * texels_per_unit.x, from.y * texels_per_unit.y},
                   {dst.size.x * texels_per_unit.x, dst.size.y * texels_per_unit.y}});
    };
    part({r.pos, {r.size.x, -r.top()}});                    // above the card
    part({{r.left(), s.y}, {r.size.x, r.bottom() - s.y}});  // below it
    part({{r.left(), 0}, {-r.left(), s.y}});                // left of it
    part({{s.x, 0}, {r.right() - s.x, s.y}});               // right of it
}

basic_card::basic_card(std::string name, lf::TextureRef picture,
                       std::shared_ptr<const lf::AudioStream> preview, const CardLook& look,
                       std::string target)
    : lf::Control(std::move(name)), target_(std::move(target)), title_(look.title) {
    set_size(look.size);
    set_mouse_filter(lf::MouseFilter::Ignore);
    behind_ = add<lf::Node>("behind")->handle();

    auto* button = add<CardButton>(look.size);
    card_button = button->handle<CardButton>();
    auto* stand_in = button->add<lf::Panel>("stand_in", look.size);
    stand_in->set_color(lf::palette::panel);
    stand_in->set_corner_radius(kCorner);
    stand_in->set_mouse_filter(lf::MouseFilter::Ignore);
    stand_in->set_flattened(true);
    stand_in->hide();
    stand_in_ = stand_in->handle<lf::Control>();
    auto* face = button->add<CardFace>(look.size);
    face_ = face->handle<lf::Control>();
    auto* pic = face->add<lf::ImageRect>("texture_rect", std::move(picture));
    pic->set_size(look.size);
    pic->set_stretch(lf::Stretch::KeepAspectCovered);
    texture_rect = pic->handle<lf::ImageRect>();

    if (!look.title.empty()) {
        face->add<CaptionScrim>(Vec2{look.size.x, std::min(116.0, look.size.y * 0.46)});
        const double pad = std::round(look.size.x * 0.04);
        const double title_px = std::round(look.size.y * 0.092);
        add_label(*face, "title", look.title,
                  {{pad, pad * 0.6}, {look.size.x - 2 * pad, title_px * 1.5}}, title_px,
                  lf::palette::text, lf::HAlign::Left, Color(0, 0, 0, 0.55f));
        if (!look.subtitle.empty())
            add_label(*face, "subtitle", look.subtitle,
                      {{pad, pad * 0.6 + title_px * 1.45}, {look.size.x - 2 * pad, title_px * 1.1}},
                      std::round(title_px * 0.66), lf::palette::text.with_alpha(0.86f),
                      lf::HAlign::Left, Color(0, 0, 0, 0.85f));
    }

    auto* vis = button->add<SpectrumVisualizer>();
    // The bars stand on the picture's lower edge, centred; the layout keeps them off until the
    // screen starts the card's preview.
    vis->can_show = false;
    vis->line_color_up = look.accent.with_alpha(0.9f);
    vis->line_color_down = look.accent.with_alpha(0.3f);
    vis->a_variant_can_restrict_height = look.bar_height;
    // Spread over nine tenths of the card, and kept inside it: the baseline stands a fifth of the
    // card above its lower edge and no bar, nor its mirror, reaches past that.
    vis->with_up = std::max(4, static_cast<int>(look.size.x * 0.9 / (2.0 * vis->line_num - 1)));
    const double span = (vis->line_num - 1) * 2.0 * vis->with_up;
    const double room = std::round(look.size.y * 0.2);
    vis->max_height = room - 3;
    vis->set_position({(look.size.x - span) / 2, look.size.y - room});
    vis->set_width(1.0);
    vis->set_color(look.accent.with_alpha(0.0f));
    line_2d = vis->handle<SpectrumVisualizer>();

    button->add<CardEdge>(look.size, card_button);
    button->button_down.connect(this, [this] { open(); });

    music_card = add<PreviewPlayer>(std::move(preview))->handle<PreviewPlayer>();
}

void basic_card::on_enter() {
    const lf::ImageRect* pic = texture_rect.get();
    back_ground = pic ? pic->texture() : nullptr;
}

void basic_card::update(double dt) {
    // Cards the carousel has faded out cost nothing to draw and take no pointer.
    set_visible(opacity() > 0.004);
    if (awaiting_ || fade_in_ >= 1.0) return;
    fade_in_ = std::min(1.0, fade_in_ + dt / kPictureFadeSeconds);
    // The face fades as one picture; the stand-in goes once it is covered.
    if (auto* f = face_.get()) f->set_opacity(lf::ease(lf::Ease::SineInOut, fade_in_));
    if (fade_in_ >= 1.0)
        if (auto* s = stand_in_.get()) s->hide();
}

void basic_card::await_picture() {
    awaiting_ = true;
    fade_in_ = 0.0;
    if (auto* f = face_.get()) f->set_opacity(0.0);
    if (auto* s = stand_in_.get()) s->show();
}

void basic_card::show_picture(lf::TextureRef picture) {
    if (auto* pic = texture_rect.get()) pic->set_texture(picture);
    back_ground = std::move(picture);
    awaiting_ = false;
}

void basic_card::open() {
    if (target_.empty()) return;
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(target_);
}

card_music_show::card_music_show(const SongEntry& song, lf::TextureRef picture,
                                 std::shared_ptr<const lf::AudioStream> preview,
                                 lf::TextureRef ring_outer, lf::TextureRef ring_inner,
                                 CardLook look, std::shared_ptr<const std::vector<bool>> outer_art,
                                 std::shared_ptr<const std::vector<bool>> inner_art)
    : basic_card("card", std::move(picture), std::move(preview),
                 [&] {
                     look.title = song.music_name;
                     look.subtitle = song.composer;
                     return look;
                 }()),
      music_name(song.music_name),
      composer(song.composer),
      play_screen_(song.play_screen),
      opening_(song.opening) {
    // The rings stand behind the picture, larger than it, so they show as arcs around it.
    const Vec2 centre = look.size * 0.5;
    const auto ring = [&](const char* name, lf::TextureRef tex, double diameter,
                          std::shared_ptr<const std::vector<bool>> art) {
        auto* r = behind_face()->add<RingOrnament>(name, std::move(tex), diameter, std::move(art));
        r->set_position(centre - Vec2{diameter, diameter} * 0.5);
        return r->handle<RingOrnament>();
    };
    // Named as the card layout names them: `waishi` and `waishi2`.
    waishi = ring("waishi", std::move(ring_outer), look.size.x * 0.98, std::move(outer_art));
    waishi_2 = ring("waishi2", std::move(ring_inner), look.size.x * 0.8, std::move(inner_art));
}

void card_music_show::set_can_xuanzhuan(bool on) {
    can_xuanzhuan_ = on;
    if (auto* r = waishi.get()) r->set_visible(on);
    if (auto* r = waishi_2.get()) r->set_visible(on);
}

void card_music_show::on_enter() {
    basic_card::on_enter();
    set_can_xuanzhuan(false);
    // The bests of the judgement the player has chosen: a strict player sees strict bests.
    if (WorldScr* world = WorldScr::of(this)) {
        const Judgement j = world->settings.play.judgement;
        score = bootstrap_record(world->max_score_for(j), music_name, score);
        hited = bootstrap_record(world->high_hited_for(j), music_name, hited);
    }
}

void card_music_show::update(double dt) {
    basic_card::update(dt);
    if (!can_xuanzhuan_) return;
    // While the card shows solid, what of the rings lies behind its picture is not drawn.
    const lf::ImageRect* pic = texture_rect.get();
    const bool solid = pic && pic->texture() && pic->visible() &&
                       pic->global_modulate().a >= 0.999f && card_button->visible();
    const Rect hidden =
        solid ? Rect{card_button->position() + pic->position(), pic->size()} : Rect{};
    for (RingOrnament* r : {waishi.get(), waishi_2.get()})
        if (r) r->set_hidden_behind(hidden);
    const double step = speed_rad * dt;
    if (auto* r = waishi.get()) r->set_rotation_degrees(r->rotation_degrees() + step);
    if (auto* r = waishi_2.get()) r->set_rotation_degrees(r->rotation_degrees() - step);
}

void card_music_show::open() {
    if (opening_ == Opening::direct) {
        if (lf::SceneTree* t = tree()) t->change_screen(play_screen_);
    } else if (auto* layer = ZhuanchangWorld::of(this)) {
        layer->play_bleak(play_screen_);
    }
}

}  // namespace lanefall
