/*
 * Keeps a control's size and disabled state, and leaves focus and hover to the tree's UiManager,
 * which is asked anew each time. Outside a tree manager() is null, so those queries answer false
 * and focus requests do nothing.
 */
#include "engine/ui/control.hpp"

#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/ui_manager.hpp"

namespace lf {

UiManager* Control::manager() const {
    return tree() ? &tree()->service<UiManager>() : nullptr;
}

void Control::set_size(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    // Sent last and only on a real change, so handlers read the new size and setting the same size
    // again ends the chain.
    resized.emit();
}

void Control::set_disabled(bool d) {
    if (d == disabled_) return;
    disabled_ = d;
    if (d) {
        cancel_press();
        release_focus();
    }
}

bool Control::has_focus() const {
    UiManager* m = manager();
    return m && m->focused() == this;
}

void Control::grab_focus() {
    if (focus_mode_ == FocusMode::None || disabled_) return;
    if (UiManager* m = manager()) m->set_focus(this);
}

void Control::release_focus() {
    if (UiManager* m = manager(); m && m->focused() == this) m->set_focus(nullptr);
}

bool Control::is_hovered() const {
    UiManager* m = manager();
    return m && m->hovered() == this;
}

bool Control::hit_test(Vec2 canvas_point) const {
    return Rect{{0, 0}, size_}.contains(to_local(canvas_point));
}

bool Control::is_interactive() const {
    return is_inside_tree() && !disabled_ && !is_frozen() && !is_queued_for_deletion() &&
           is_visible_in_tree();
}

void Control::draw_focus_ring(DrawContext& ctx, double radius) const {
    const Color clear{0, 0, 0, 0};
    // Around a 220 by 60 control the bright line takes 228 by 68 and the faint one 234 by 74. The
    // radii grow by the same 4 and 7, so the corners stay parallel.
    const Rect r{{-4, -4}, size_ + Vec2{8, 8}};
    ctx.rect({r.pos - Vec2{3, 3}, r.size + Vec2{6, 6}}, clear, radius + 7,
             palette::cyan.with_alpha(0.22f), 3.0);
    ctx.rect(r, clear, radius + 4, palette::cyan.with_alpha(0.9f), 2.0);
}

}  // namespace lf
