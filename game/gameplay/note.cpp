#include "game/gameplay/note.hpp"

#include "game/gameplay/play_geometry.hpp"

namespace lanefall {

using namespace geometry;

Note::Note(const Look& look) : lf::CanvasItem("note"), speed(kNoteSpeed) {
    if (look.build) look.build(*this);
    auto* area = add<lf::OverlapArea>(
        "body", lf::Rect{{-kNoteSize.x / 2, -kBodyHeight / 2}, {kNoteSize.x, kBodyHeight}});
    area->add_to_group(kBodyGroup);
    area->set_monitoring(false);
    body = area->handle<lf::OverlapArea>();
    auto* player = add<lf::AnimationPlayer>("animation_player");
    animation_player = player->handle<lf::AnimationPlayer>();

    // Hit: a bright flash that swells and fades; the note falls on, invisible, to the kill zone.
    lf::Animation hit("hited", 0.22);
    hit.track<lf::Vec2>([this](const lf::Vec2& s) { set_scale(s); },
                        {{0.0, {1.0, 1.0}, lf::Ease::SineOut}, {0.22, {1.35, 1.6}}});
    hit.track<lf::Color>(
        [this](const lf::Color& c) { set_modulate(c); },
        {{0.0, {2.0f, 2.0f, 2.0f, 1.0f}, lf::Ease::SineInOut}, {0.22, {1.0f, 1.0f, 1.0f, 0.0f}}});
    if (look.hit_sound) hit.call(0.0, [this, sound = look.hit_sound] { sound(*this); });
    player->add(std::move(hit));

    // Miss: dims and shakes a little, with a muted thud.
    lf::Animation miss("easer", 0.3);
    miss.track<lf::Color>(
        [this](const lf::Color& c) { set_modulate(c); },
        {{0.0, {1.0f, 1.0f, 1.0f, 1.0f}, lf::Ease::SineOut}, {0.3, {0.45f, 0.45f, 0.55f, 0.35f}}});
    miss.track<double>([this](const double& r) { set_rotation_degrees(r); },
                       {{0.0, 0.0}, {0.06, -4.0}, {0.12, 3.0}, {0.18, -2.0}, {0.24, 0.0}});
    if (look.miss_sound) miss.call(0.0, look.miss_sound);
    player->add(std::move(miss));
}

void Note::hited() {
    animation_player->play("hited");
}

void Note::easer_audio() {
    animation_player->play("easer");
}

void Note::_die() {
    queue_free();
}

void Note::fixed_update(double step) {
    // Straight down in screen coordinates, whatever the spawn point's own transform.
    set_position(position() + lf::Vec2{0.0, speed * step});
}

Note* Note::of_body(lf::OverlapArea* area) {
    if (!area || !area->is_in_group(kBodyGroup)) return nullptr;
    return dynamic_cast<Note*>(area->parent());
}

}  // namespace lanefall
