#include "game/gameplay/note.hpp"

#include <algorithm>

#include "game/gameplay/play_geometry.hpp"

namespace lanefall {

using namespace geometry;

namespace {
// A hit note's picture glides from where it was hit onto the line this fast.
constexpr double kSettleSeconds = 0.08;
}  // namespace

Note::Note(const Look& look) : lf::CanvasItem("note"), speed(kNoteSpeed) {
    if (look.build) look.build(*this);
    for (std::size_t i = 0; i < child_count(); ++i)
        if (auto* c = dynamic_cast<lf::CanvasItem*>(child(i)))
            pictures_.push_back({c->handle<lf::CanvasItem>(), c->position()});
    auto* area = add<lf::OverlapArea>(
        "body", lf::Rect{{-kNoteSize.x / 2, -kBodyHeight / 2}, {kNoteSize.x, kBodyHeight}});
    area->add_to_group(kBodyGroup);
    area->set_monitoring(false);
    body = area->handle<lf::OverlapArea>();
    auto* player = add<lf::AnimationPlayer>("animation_player");
    animation_player = player->handle<lf::AnimationPlayer>();

    // Hit: a bright flash that swells and fades on the line; the body falls on to the kill zone.
    lf::Animation hit("hited", 0.22);
    // The pictures swell about their own centres, so the falling body keeps its place.
    hit.track<lf::Vec2>(
        [this](const lf::Vec2& s) {
            for (const Part& p : pictures_)
                if (lf::CanvasItem* c = p.item.get()) c->set_scale(s);
        },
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
    if (!hit_) {
        hit_ = true;
        hit_y_ = position().y;
        since_hit_ = 0.0;
    }
    animation_player->play("hited");
}

double Note::shown_y() const {
    if (!hit_) return position().y;
    const double u = std::min(1.0, since_hit_ / kSettleSeconds);
    const double eased = u * u * (3 - 2 * u);
    return hit_y_ + (kHitDistance - hit_y_) * eased;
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
    if (!hit_) return;
    since_hit_ += step;
    const double dy = shown_y() - position().y;
    for (const Part& p : pictures_)
        if (lf::CanvasItem* c = p.item.get()) c->set_position(p.at + lf::Vec2{0.0, dy});
}

Note* Note::of_body(lf::OverlapArea* area) {
    if (!area || !area->is_in_group(kBodyGroup)) return nullptr;
    return dynamic_cast<Note*>(area->parent());
}

}  // namespace lanefall
