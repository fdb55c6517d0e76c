#include "game/gameplay/play_layout.hpp"

#include <algorithm>

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/material.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/canvas/particles.hpp"
#include "engine/canvas/polyline.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/canvas/text.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_geometry.hpp"

namespace lanefall {

using namespace geometry;
using lf::Color;
using lf::Vec2;

namespace {

Color lane_color(Lane l) {
    return l == Lane::left ? lf::palette::cyan : lf::palette::magenta;
}

// A glowing capsule in the lane's colour: a soft additive halo under a bright core.
Note::Look note_look(Lane l, const PlayLook& look) {
    Note::Look n;
    const Color c = lane_color(l);
    n.build = [c](lf::CanvasItem& note) {
        note.set_flattened(true);  // every note of a lane shares one picture
        auto* halo = note.add<lf::ColorRect>("halo", kNoteSize + Vec2{24, 22}, c.with_alpha(0.28f));
        halo->set_position({-(kNoteSize.x + 24) / 2, -(kNoteSize.y + 22) / 2});
        halo->set_corner_radius(20);
        auto* core = note.add<lf::ColorRect>("core", kNoteSize, c);
        core->set_position({-kNoteSize.x / 2, -kNoteSize.y / 2});
        core->set_corner_radius(kNoteSize.y / 2);
        core->set_edge(Color(1, 1, 1, 0.85f), 2.0);
        auto* shine =
            note.add<lf::ColorRect>("shine", Vec2{kNoteSize.x - 28, 5}, Color(1, 1, 1, 0.7f));
        shine->set_position({-(kNoteSize.x - 28) / 2, -kNoteSize.y / 2 + 5});
        shine->set_corner_radius(2.5);
    };
    n.hit_sound = look.hit_sound;
    n.miss_sound = look.miss_sound;
    return n;
}

// "GOOD" pops and fades in the lane's colour; "MISS" drops, dims and shakes.
void add_feedback(lf::AnimationPlayer& player, lf::Text& text, Color lane) {
    lf::Animation good("GOOD", 0.45);
    good.track<std::string>([&text](const std::string& s) { text.set_text(s); }, {{0.0, "GOOD"}});
    good.track<Color>([&text](const Color& c) { text.style().color = c; },
                      {{0.0, {1, 1, 1, 1}, lf::Ease::SineOut},
                       {0.12, lane},
                       {0.3, lane, lf::Ease::SineIn},
                       {0.45, lane.with_alpha(0)}});
    good.track<Vec2>([&text](const Vec2& s) { text.set_scale(s); },
                     {{0.0, {1.35, 1.35}, lf::Ease::SineOut}, {0.15, {1.0, 1.0}}});
    good.track<bool>([&text](const bool& v) { text.set_visible(v); }, {{0.0, true}, {0.45, false}});
    player.add(std::move(good));

    const Color grey = Color::hex(0x8A90B8);
    lf::Animation miss("MISS", 0.5);
    miss.track<std::string>([&text](const std::string& s) { text.set_text(s); }, {{0.0, "MISS"}});
    miss.track<Color>([&text](const Color& c) { text.style().color = c; },
                      {{0.0, grey}, {0.3, grey, lf::Ease::SineIn}, {0.5, grey.with_alpha(0)}});
    miss.track<Vec2>([&text](const Vec2& s) { text.set_scale(s); }, {{0.0, {1.0, 1.0}}});
    miss.track<double>([&text](const double& r) { text.set_rotation_degrees(r); },
                       {{0.0, 0.0}, {0.05, -6.0}, {0.1, 5.0}, {0.15, -3.0}, {0.2, 0.0}});
    miss.track<bool>([&text](const bool& v) { text.set_visible(v); }, {{0.0, true}, {0.5, false}});
    player.add(std::move(miss));
}

struct LaneBuild {
    lf::CanvasItem* spawn;
    lf::OverlapArea* zone;
    lf::BaseButton* button;
    lf::ParticleEmitter* particles;
    lf::AnimationPlayer* feedback;
};

// `still` takes what never changes, `field` what moves or lights up.
LaneBuild build_lane(basic_scene& scene, lf::CanvasItem& still, lf::CanvasItem& field, Lane l,
                     const char* key_hint) {
    const bool is_left = l == Lane::left;
    const std::string side = is_left ? "left" : "right";
    const double x = is_left ? kLeftLaneX : kRightLaneX;
    const Color c = lane_color(l);

    // The lane itself: a dark glass strip with neon edges that brighten towards the hit line.
    auto* strip = still.add<lf::ColorRect>("lane_" + side, Vec2{kLaneWidth, 720 + 200},
                                           Color::hex(0x0B1030, 0.62f));
    strip->set_position({x - kLaneWidth / 2, -100});
    for (double edge : {-kLaneWidth / 2, kLaneWidth / 2}) {
        still.add<lf::Polyline>("edge",
                                std::vector<Vec2>{{x + edge, 0}, {x + edge, kHitLineY + 60}}, 2.0,
                                c.with_alpha(0.35f));
    }

    // The hit line and the zone's extent, so the window a player has is visible.
    auto* window = still.add<lf::ColorRect>(
        "zone_mark_" + side, Vec2{kLaneWidth - 8, kZoneBottom - kZoneTop}, c.with_alpha(0.10f));
    window->set_position({x - kLaneWidth / 2 + 4, kSpawnY + kZoneTop});
    window->set_corner_radius(10);
    still.add<lf::Polyline>(
        "hit_line_" + side,
        std::vector<Vec2>{{x - kLaneWidth / 2 + 6, kHitLineY}, {x + kLaneWidth / 2 - 6, kHitLineY}},
        4.0, c);

    // The lane button under the hit line: its pad shows the key, and a pointer press on it
    // presses the lane. It never takes the keyboard focus, so the arrows stay with the lanes.
    auto* button = field.add<lf::BaseButton>("lane_button_" + side);
    button->set_rect({{x - kLaneWidth / 2, kHitLineY - 40}, {kLaneWidth, 130}});
    button->set_focus_mode(lf::FocusMode::None);
    button->set_flattened(true);
    button->button_down.connect(&scene, [&scene, l] {
        if (l == Lane::left)
            scene.left_hited_press();
        else
            scene.right_hited_press();
    });
    auto* pad =
        button->add<lf::ColorRect>("pad", Vec2{kLaneWidth - 20, 54}, Color::hex(0x101428, 0.9f));
    pad->set_position({10, 58});
    pad->set_corner_radius(14);
    pad->set_edge(c.with_alpha(0.8f), 2.0);
    auto* hint = pad->add<lf::Text>(
        "key", key_hint,
        lf::TextStyle{
            .size = 24, .color = c, .h_align = lf::HAlign::Center, .v_align = lf::VAlign::Center});
    hint->set_box_size({kLaneWidth - 20, 54});

    auto* particles = field.add<lf::ParticleEmitter>("particles_" + side);
    particles->set_position({x, kHitLineY});
    particles->amount = 22;
    particles->lifetime = 0.45;
    particles->spread_degrees = 75;
    particles->speed_min = 160;
    particles->speed_max = 420;
    particles->gravity = {0, 700};
    particles->emission_extents = {kLaneWidth / 2 - 20, 4};
    particles->size_start = 10;
    particles->size_end = 2;
    particles->color_start = Color(1, 1, 1, 1);
    particles->color_end = c.with_alpha(0);
    particles->seed = is_left ? 0x1EF7 : 0x5167;

    // Spawn point, zone: the zone straight below the spawn point around the 650-unit point.
    auto* spawn = field.add<lf::CanvasItem>("spawn_" + side);
    spawn->set_position({x, kSpawnY});
    auto* zone = field.add<lf::OverlapArea>(
        "hit_zone_" + side,
        lf::Rect{{-kLaneWidth / 2, kZoneTop}, {kLaneWidth, kZoneBottom - kZoneTop}});
    zone->set_position({x, kSpawnY});
    zone->set_monitorable(false);

    auto* text = field.add<lf::Text>("judge_" + side, "",
                                     lf::TextStyle{.size = 34,
                                                   .color = c,
                                                   .h_align = lf::HAlign::Center,
                                                   .v_align = lf::VAlign::Center,
                                                   .letter_spacing = 3,
                                                   .shadow = Color(0, 0, 0, 0.6f)});
    text->set_box_size({kLaneWidth + 40, 50});
    text->set_position({x - (kLaneWidth + 40) / 2, kHitLineY - 120});
    text->set_pivot({(kLaneWidth + 40) / 2, 25});
    text->hide();
    auto* feedback = scene.add<lf::AnimationPlayer>(is_left ? "hit_left_anima" : "hit_right_anima");
    add_feedback(*feedback, *text, c);

    return {spawn, zone, button, particles, feedback};
}

}  // namespace

void build_play_layout(basic_scene& scene, const PlayLook& look) {
    auto* stage = scene.add<lf::CanvasLayer>("stage", play_layers::stage);

    // Everything under the notes that never changes is drawn once into one picture.
    auto* still = stage->add<lf::CanvasItem>("still");
    still->set_flattened(true);
    // Its edges lie outside the window, so the picture comes out opaque and is copied, not blended.
    auto* backdrop = still->add<lf::ColorRect>("backdrop", Vec2{4200, 4200}, lf::palette::night);
    backdrop->set_position({-100, -100});
    if (look.background) {
        auto* pic = still->add<lf::Sprite>("background", look.background);
        pic->set_size(lf::ContentScale::kBase);
        pic->set_modulate(Color(0.34f, 0.34f, 0.46f, 1.0f));
    }

    auto* lanes = still->add<lf::CanvasItem>("lanes");
    auto* field = stage->add<lf::CanvasItem>("field");
    // A shaded well behind the lanes so notes read clearly over any picture, with soft sides.
    const double well_left = kLeftLaneX - kLaneWidth / 2 - 30;
    const double well_width = kRightLaneX - kLeftLaneX + kLaneWidth + 60;
    constexpr double kSoftSide = 90.0;
    auto* well = lanes->add<lf::ColorRect>("well", Vec2{well_width + 2 * kSoftSide, 1000},
                                           Color::hex(0x05060F, 0.62f));
    well->set_position({well_left - kSoftSide, -100});
    well->set_material(std::make_shared<lf::ShaderMaterial>(
        [](const lf::ShaderMaterial&, lf::DrawContext& ctx, const lf::Rect& r, Color c) {
            const Color clear = c.with_alpha(0);
            const double a = r.left(), b = a + kSoftSide, d = r.right(), e = d - kSoftSide;
            auto v = [](double x, double y, Color col) { return lf::Vertex2D{{x, y}, col, {}}; };
            const lf::Vertex2D tris[] = {
                v(a, r.top(), clear), v(b, r.top(), c),        v(b, r.bottom(), c),
                v(a, r.top(), clear), v(b, r.bottom(), c),     v(a, r.bottom(), clear),
                v(b, r.top(), c),     v(e, r.top(), c),        v(e, r.bottom(), c),
                v(b, r.top(), c),     v(e, r.bottom(), c),     v(b, r.bottom(), c),
                v(e, r.top(), c),     v(d, r.top(), clear),    v(d, r.bottom(), clear),
                v(e, r.top(), c),     v(d, r.bottom(), clear), v(e, r.bottom(), c),
            };
            ctx.triangles(tris);
        }));
    const LaneBuild l = build_lane(scene, *lanes, *field, Lane::left, "A");
    const LaneBuild r = build_lane(scene, *lanes, *field, Lane::right, "D");
    scene.left_spawn = l.spawn;
    scene.right_spawn = r.spawn;
    scene.left_zone = l.zone;
    scene.right_zone = r.zone;
    scene.left_button = l.button;
    scene.right_button = r.button;
    scene.left_particles = l.particles;
    scene.right_particles = r.particles;
    scene.hit_left_anima = l.feedback;
    scene.hit_right_anima = r.feedback;

    auto* kill = field->add<lf::OverlapArea>(
        "kill_zone", lf::Rect{{kLeftLaneX - kLaneWidth, kKillTop},
                              {kRightLaneX - kLeftLaneX + 2 * kLaneWidth, kKillHeight}});
    kill->set_position({0, kSpawnY});
    kill->set_monitorable(false);
    scene.kill_zone = kill;

    // HUD: the combo above the lanes, the score in the corner.
    auto* hud = scene.add<lf::CanvasLayer>("hud", play_layers::hud);
    auto* combo = hud->add<lf::Text>("ongoing_label", "连击",
                                     lf::TextStyle{.size = 46,
                                                   .color = lf::palette::gold,
                                                   .h_align = lf::HAlign::Center,
                                                   .v_align = lf::VAlign::Center,
                                                   .letter_spacing = 2,
                                                   .shadow = Color(0, 0, 0, 0.55f)});
    combo->set_box_size({420, 70});
    combo->set_position({640 - 210, 250});
    combo->set_pivot({210, 35});
    combo->hide();
    scene.ongoing_label = combo;
    scene.ongoing_animation_player = scene.add<lf::AnimationPlayer>("ongoing_animation_player");
    lf::Animation pulse("label_anima", 0.25);
    pulse.track<bool>([combo](const bool& v) { combo->set_visible(v); }, {{0.0, true}});
    pulse.track<Vec2>([combo](const Vec2& s) { combo->set_scale(s); },
                      {{0.0, {1.25, 1.25}, lf::Ease::SineOut}, {0.25, {1.0, 1.0}}});
    scene.ongoing_animation_player->add(std::move(pulse));

    auto* score = hud->add<lf::Text>("score_label", "得分:0",
                                     lf::TextStyle{.size = 32,
                                                   .color = lf::palette::text,
                                                   .h_align = lf::HAlign::Right,
                                                   .shadow = Color(0, 0, 0, 0.5f)});
    score->set_box_size({400, 44});
    score->set_position({1280 - 40 - 400, 34});
    scene.score_label = score;

    if (!look.title.empty()) {
        auto* title = hud->add<lf::Text>(
            "title", look.title,
            lf::TextStyle{
                .size = 24, .color = lf::palette::text_dim, .shadow = Color(0, 0, 0, 0.5f)});
        title->set_position({40, 40});
    }

    // The progress bar: a thin line across the top that fills with the song.
    scene.bar_health = scene.add<lf::CanvasLayer>("bar_health", play_layers::progress);
    scene.jindu_bar = scene.bar_health->add<lf::ProgressBar>("jindu_bar");
    scene.jindu_bar->set_rect({{0, 0}, {1280, 4}});
    scene.jindu_bar->set_fill_color(lf::palette::gold);
    scene.jindu_bar->set_back_color(Color(1, 1, 1, 0.12f));
    scene.jindu_bar->set_corner_radius(0);
    scene.jindu_bar->set_mouse_filter(lf::MouseFilter::Ignore);
    const Note::Look left_note = note_look(Lane::left, look);
    const Note::Look right_note = note_look(Lane::right, look);
    scene.HIT = [left_note, right_note](Lane lane) {
        return std::make_unique<Note>(lane == Lane::left ? left_note : right_note);
    };
    scene.connect_zones();
}

void fit_play_layout(basic_scene& scene, Vec2 visible) {
    const double dx = (visible.x - lf::ContentScale::kBase.x) / 2;
    for (const char* path : {"stage/field", "stage/still/lanes"})
        if (auto* item = scene.find_as<lf::CanvasItem>(path)) item->set_position({dx, 0});
    if (auto* pic = scene.find_as<lf::Sprite>("stage/still/background")) {
        // Cover the whole area, keeping the picture's shape, centred.
        const double s =
            std::max(visible.x / lf::ContentScale::kBase.x, visible.y / lf::ContentScale::kBase.y);
        const Vec2 size = lf::ContentScale::kBase * s;
        pic->set_size(size);
        pic->set_position((visible - size) / 2);
    }
    if (scene.score_label) scene.score_label->set_position({visible.x - 40 - 400, 34});
    if (auto* combo = scene.find_as<lf::Text>("hud/ongoing_label"))
        combo->set_position({640 - 210 + dx, 250});
    if (scene.jindu_bar) scene.jindu_bar->set_size({visible.x, 4});
}

}  // namespace lanefall
