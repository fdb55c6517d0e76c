#include "game/transition/zhuanchang_world.hpp"

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"

namespace lanefall {

ZhuanchangWorld::ZhuanchangWorld() : lf::Node(kName) {
    set_freeze_mode(lf::FreezeMode::Exempt);
    layer_ = add<lf::CanvasLayer>("layer", kLayer);
    // Larger than any window's visible area; the canvas only ever grows right and down.
    cover_ = layer_->add<lf::ColorRect>("cover", lf::Vec2{16384, 16384}, lf::palette::night);
    zhuanchang_anima = add<lf::AnimationPlayer>("zhuanchang_anima");

    auto cover = [this](const double& a) { set_cover(a); };
    lf::Animation black("become_black", kFadeSeconds);
    black.track<double>(cover, {{0.0, 0.0, lf::Ease::SineInOut}, {kFadeSeconds, 1.0}});
    black.call(kFadeSeconds, [this] { change_scene(); });
    zhuanchang_anima->add(std::move(black));

    lf::Animation show("become_show", kFadeSeconds);
    show.track<double>(cover, {{0.0, 1.0, lf::Ease::SineInOut}, {kFadeSeconds, 0.0}});
    zhuanchang_anima->add(std::move(show));

    set_cover(0.0);
}

void ZhuanchangWorld::set_cover(double amount) {
    cover_->set_opacity(amount);
    // Fully clear means not drawn at all, so the layer hides nothing below it.
    cover_->set_visible(amount > 0.0);
}

double ZhuanchangWorld::cover() const {
    return cover_->visible() ? cover_->opacity() : 0.0;
}

void ZhuanchangWorld::play_bleak(const std::string& screen_id) {
    path = screen_id;
    // The next screen's preparation runs during the fade-out; a changed target drops the old.
    if (tree()) tree()->prepare_screen(screen_id);
    zhuanchang_anima->play("become_black");
}

void ZhuanchangWorld::change_scene() {
    // An id that names no screen leaves the current one; uncover it rather than stay black.
    if (!tree() || !tree()->change_screen(path)) play_show();
}

void ZhuanchangWorld::play_show() {
    zhuanchang_anima->play("become_show");
}

ZhuanchangWorld* ZhuanchangWorld::of(const lf::Node* any) {
    if (!any || !any->tree()) return nullptr;
    return any->tree()->root()->find_as<ZhuanchangWorld>(kName);
}

ZhuanchangWorld::State ZhuanchangWorld::state() const {
    const std::string& cur = zhuanchang_anima->current();
    if (cur == "become_black")
        return zhuanchang_anima->is_playing() ? State::Covering : State::Covered;
    if (cur == "become_show" && zhuanchang_anima->is_playing()) return State::Uncovering;
    return State::Clear;
}

}  // namespace lanefall
