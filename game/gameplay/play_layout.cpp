#include "game/gameplay/play_layout.hpp"

#include <algorithm>

#include "engine/anim/handle_setter.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/canvas/particles.hpp"
#include "engine/canvas/text.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/still_layer.hpp"
#include "game/lang/lang.hpp"

namespace lanefall {

using namespace geometry;
using namespace layout;
using lf::Color;
using lf::Vec2;

namespace {

Color lane_color(Lane l) {
    return l == Lane::left ? lf::palette::cyan : lf::palette::magenta;
}

// A note's picture. It emerges from the dark over its first units of fall, so where the field
// does not reach the window's top edge (a very tall window) notes arrive rather than pop in.
class NoteLook : public lf::CanvasItem {
  public:
    static constexpr double kEmergeDistance = 70.0;
    NoteLook() : lf::CanvasItem("look") { set_opacity(0.0); }
    void update(double) override {
        // The note hangs from its spawn point, so its y is the distance fallen.
        if (auto* note = dynamic_cast<lf::CanvasItem*>(parent()))
            set_opacity(std::clamp(note->position().y / kEmergeDistance, 0.0, 1.0));
    }
};

// A glowing capsule in the lane's colour: a soft additive halo under a bright core.
Note::Look note_look(Lane l, const PlayLook& look) {
    Note::Look n;
    const Color c = lane_color(l);
    n.build = [c](lf::CanvasItem& owner) {
        auto& note = *owner.add<NoteLook>();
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
void add_feedback(lf::AnimationPlayer& player, lf::Handle<lf::Text> text, Color lane) {
    using lf::set_via;
    lf::Animation good("GOOD", 0.45);
    good.track<std::string>(set_via(text, &lf::Text::set_text), {{0.0, "GOOD"}});
    good.track<Color>(
        set_via<Color>(text, [](lf::Text& t, const Color& c) { t.style().color = c; }),
        {{0.0, {1, 1, 1, 1}, lf::Ease::SineOut},
         {0.12, lane},
         {0.3, lane, lf::Ease::SineIn},
         {0.45, lane.with_alpha(0)}});
    good.track<Vec2>(set_via(text, &lf::CanvasItem::set_scale),
                     {{0.0, {1.35, 1.35}, lf::Ease::SineOut}, {0.15, {1.0, 1.0}}});
    good.track<double>(set_via(text, &lf::CanvasItem::set_rotation_degrees), {{0.0, 0.0}});
    good.track<bool>(set_via(text, &lf::CanvasItem::set_visible), {{0.0, true}, {0.45, false}});
    player.add(std::move(good));

    const Color grey = Color::hex(0x8A90B8);
    lf::Animation miss("MISS", 0.5);
    miss.track<std::string>(set_via(text, &lf::Text::set_text), {{0.0, "MISS"}});
    miss.track<Color>(
        set_via<Color>(text, [](lf::Text& t, const Color& c) { t.style().color = c; }),
        {{0.0, grey}, {0.3, grey, lf::Ease::SineIn}, {0.5, grey.with_alpha(0)}});
    miss.track<Vec2>(set_via(text, &lf::CanvasItem::set_scale), {{0.0, {1.0, 1.0}}});
    miss.track<double>(set_via(text, &lf::CanvasItem::set_rotation_degrees),
                       {{0.0, 0.0}, {0.05, -6.0}, {0.1, 5.0}, {0.15, -3.0}, {0.2, 0.0}});
    miss.track<bool>(set_via(text, &lf::CanvasItem::set_visible), {{0.0, true}, {0.5, false}});
    player.add(std::move(miss));
}

std::string side_of(Lane l) {
    return l == Lane::left ? "left" : "right";
}
double lane_x(Lane l) {
    return l == Lane::left ? kLeftLaneX : kRightLaneX;
}

struct LaneBuild {
    lf::Handle<lf::CanvasItem> spawn;
    lf::Handle<lf::OverlapArea> zone;
    lf::Handle<lf::BaseButton> button;
    lf::Handle<lf::ParticleEmitter> particles;
    lf::Handle<lf::AnimationPlayer> feedback;
};

LaneBuild build_lane(basic_scene& scene, lf::CanvasItem& field, lf::CanvasItem& over, Lane l,
                     const char* key_hint) {
    const bool is_left = l == Lane::left;
    const std::string side = side_of(l);
    const double x = lane_x(l);
    const Color c = lane_color(l);

    // The lane button under the hit line: its pad shows the key, and a pointer press on it
    // presses the lane. It never takes the keyboard focus, so the arrows stay with the lanes.
    // The zone's extent, so the window a player has is visible; under the notes, and moved by
    // basic_scene::set_note_time when the note speed stretches the zone.
    auto* mark = field.add<lf::ColorRect>(
        "zone_mark_" + side, Vec2{kLaneWidth - 8, kZoneBottom - kZoneTop}, c.with_alpha(0.10f));
    mark->set_position({x - kLaneWidth / 2 + 4, kSpawnY + kZoneTop});
    mark->set_corner_radius(10);

    auto* button = field.add<lf::BaseButton>("lane_button_" + side);
    button->set_rect({{x - kLaneWidth / 2, kButtonTop}, {kLaneWidth, kButtonHeight}});
    button->set_focus_mode(lf::FocusMode::None);
    button->set_flattened(true);
    button->button_down.connect(&scene, [&scene, l] { scene.player_press(l, scene.lane_clock()); });
    auto* pad = button->add<lf::ColorRect>("pad", kPadSize, Color::hex(0x101428, 0.9f));
    pad->set_position(kPadOffset);
    pad->set_corner_radius(14);
    pad->set_edge(c.with_alpha(0.8f), 2.0);
    // The key on the pad, under the notes; fit_play_layout keeps its type sharp at any scale.
    pad->add<lf::Text>(
        "key", key_hint,
        lf::TextStyle{
            .size = 24, .color = c, .h_align = lf::HAlign::Center, .v_align = lf::VAlign::Center});

    // Spawn point, zone: the zone straight below the spawn point around the 650-unit point.
    auto* spawn = field.add<lf::CanvasItem>("spawn_" + side);
    spawn->set_position({x, kSpawnY});
    auto* zone = field.add<lf::OverlapArea>(
        "hit_zone_" + side,
        lf::Rect{{-kLaneWidth / 2, kZoneTop}, {kLaneWidth, kZoneBottom - kZoneTop}});
    zone->set_position({x, kSpawnY});
    zone->set_monitorable(false);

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

    // "GOOD" and "MISS" sit over the notes, never under them.
    auto* text = over.add<lf::Text>("judge_" + side, "",
                                    lf::TextStyle{.size = 34,
                                                  .color = c,
                                                  .h_align = lf::HAlign::Center,
                                                  .v_align = lf::VAlign::Center,
                                                  .letter_spacing = 3,
                                                  .shadow = Color(0, 0, 0, 0.6f)});
    text->hide();
    auto* feedback = scene.add<lf::AnimationPlayer>(is_left ? "hit_left_anima" : "hit_right_anima");
    add_feedback(*feedback, text->handle<lf::Text>(), c);

    return {spawn->handle<lf::CanvasItem>(), zone->handle<lf::OverlapArea>(),
            button->handle<lf::BaseButton>(), particles->handle<lf::ParticleEmitter>(),
            feedback->handle<lf::AnimationPlayer>()};
}

}  // namespace

FieldFit field_fit(Vec2 visible) {
    const double s =
        std::clamp(visible.y / kFieldSize.y, 1.0, std::max(1.0, visible.x / kFieldMinWidth));
    return {s, {visible.x / 2 - kFieldCentreX * s, visible.y - kFieldSize.y * s}};
}

StillInput still_input(const lf::TextureRef& background) {
    StillInput in{{}, std::nullopt, Color(0.34f, 0.34f, 0.46f, 1.0f)};
    if (background && !background->path().empty())
        in.file = background->path();
    else if (background)
        in.plain = lf::placeholder_color();
    return in;
}

void build_play_layout(basic_scene& scene, const PlayLook& look) {
    auto* stage = scene.add<lf::CanvasLayer>("stage", play_layers::stage);

    // Everything under the notes that never changes, composed into one picture of the window.
    const StillInput still = still_input(look.background);
    auto* layer = stage->add<StillLayer>(still.file, still.plain, still.tint);
    if (look.still_work) layer->adopt(std::move(*look.still_work));
    auto* field = stage->add<lf::CanvasItem>("field");

    // Drawn over the notes: the keys, "GOOD" and "MISS".
    auto* hud = scene.add<lf::CanvasLayer>("hud", play_layers::hud);
    auto* over = hud->add<lf::CanvasItem>("over_field");

    const LaneBuild l = build_lane(scene, *field, *over, Lane::left, "A");
    const LaneBuild r = build_lane(scene, *field, *over, Lane::right, "D");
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
    scene.kill_zone = kill->handle<lf::OverlapArea>();

    // The combo stands in the field under the notes, so a note passing through it always reads
    // over it; it is a little faint for the same reason.
    auto* combo = field->add<lf::Text>("ongoing_label", tr("连击"),
                                       lf::TextStyle{.size = 46,
                                                     .color = lf::palette::gold.with_alpha(0.8f),
                                                     .h_align = lf::HAlign::Center,
                                                     .v_align = lf::VAlign::Center,
                                                     .letter_spacing = 2,
                                                     .shadow = Color(0, 0, 0, 0.55f)});
    combo->set_z_index(-1);
    combo->set_position({kFieldCentreX - kComboSize.x / 2, kComboCentreY - kComboSize.y / 2});
    combo->set_box_size(kComboSize);
    combo->set_pivot(kComboSize / 2);
    combo->hide();
    scene.ongoing_label = combo->handle<lf::Text>();
    auto* pulse_player = scene.add<lf::AnimationPlayer>("ongoing_animation_player");
    scene.ongoing_animation_player = pulse_player->handle<lf::AnimationPlayer>();
    lf::Animation pulse("label_anima", 0.25);
    pulse.track<bool>(lf::set_via(scene.ongoing_label, &lf::CanvasItem::set_visible),
                      {{0.0, true}});
    pulse.track<Vec2>(lf::set_via(scene.ongoing_label, &lf::CanvasItem::set_scale),
                      {{0.0, {1.25, 1.25}, lf::Ease::SineOut}, {0.25, {1.0, 1.0}}});
    pulse_player->add(std::move(pulse));

    // The corners: the score at the top right, the title at the top left.
    auto* score = hud->add<lf::Text>("score_label", std::string(tr("得分:")) + "0",
                                     lf::TextStyle{.size = 32,
                                                   .color = lf::palette::text,
                                                   .h_align = lf::HAlign::Right,
                                                   .shadow = Color(0, 0, 0, 0.5f)});
    score->set_box_size(kScoreSize);
    scene.score_label = score->handle<lf::Text>();
    if (!look.title.empty()) {
        auto* title = hud->add<lf::Text>(
            "title", look.title,
            lf::TextStyle{
                .size = 24, .color = lf::palette::text_dim, .shadow = Color(0, 0, 0, 0.5f)});
        title->set_position(kTitlePos);
    }
    if (!look.mark.empty()) {
        auto* mark = hud->add<lf::Text>(
            "run_mark", look.mark,
            lf::TextStyle{.size = 18, .color = lf::palette::cyan, .shadow = Color(0, 0, 0, 0.5f)});
        // Level with the middle of the pause button, to its right.
        mark->set_position({kPauseButton.right() + 16, kPauseButton.pos.y + 14});
    }

    // The progress bar: a thin line across the top that fills with the song.
    auto* bar_layer = scene.add<lf::CanvasLayer>("bar_health", play_layers::progress);
    scene.bar_health = bar_layer->handle<lf::CanvasLayer>();
    auto* bar = bar_layer->add<lf::ProgressBar>("jindu_bar");
    bar->set_fill_color(lf::palette::gold);
    bar->set_back_color(Color(1, 1, 1, 0.12f));
    bar->set_corner_radius(0);
    bar->set_mouse_filter(lf::MouseFilter::Ignore);
    scene.jindu_bar = bar->handle<lf::ProgressBar>();

    const Note::Look left_note = note_look(Lane::left, look);
    const Note::Look right_note = note_look(Lane::right, look);
    scene.HIT = [left_note, right_note](Lane lane) {
        return std::make_unique<Note>(lane == Lane::left ? left_note : right_note);
    };
    scene.connect_zones();
    fit_play_layout(scene, lf::ContentScale::kBase);
}

void fit_play_layout(basic_scene& scene, Vec2 visible) {
    const FieldFit f = field_fit(visible);

    if (auto* item = scene.find_as<lf::CanvasItem>("stage/field")) {
        item->set_position(f.origin);
        item->set_scale({f.scale, f.scale});
    }

    const double s = f.scale;
    // Texts over the field follow its transform with their type scaled, not the element, so
    // they are rasterised sharp.
    auto place = [&](const std::string& path, lf::Rect rect, double size) {
        auto* t = scene.find_as<lf::Text>("hud/over_field/" + path);
        if (!t) return;
        t->set_position(f.origin + rect.pos * s);
        t->set_box_size(rect.size * s);
        t->set_pivot(rect.size * s / 2);
        t->style().size = size * s;
    };
    for (Lane l : {Lane::left, Lane::right}) {
        const std::string side = side_of(l);
        const double x = lane_x(l);
        // The key on its pad stays inside the scaled field, under the notes: its type grows
        // and the element shrinks back, so it is rasterised at the size it is drawn.
        if (auto* key = scene.find_as<lf::Text>("stage/field/lane_button_" + side + "/pad/key")) {
            key->set_scale({1 / s, 1 / s});
            key->set_box_size(kPadSize * s);
            key->style().size = 24 * s;
        }
        place("judge_" + side,
              {{x - kJudgeSize.x / 2, kJudgeCentreY - kJudgeSize.y / 2}, kJudgeSize}, 34);
    }

    if (auto* score = scene.score_label.get())
        score->set_position({visible.x - kCornerMargin - kScoreSize.x, kScoreTop});
    if (auto* bar = scene.jindu_bar.get()) bar->set_rect({{0, 0}, {visible.x, kProgressHeight}});
}

}  // namespace lanefall
