/*
 * Turns input events into calls on controls, keeping handles to the focused, hovered and pressed
 * one. Motion, wheel and button 1 events first store the pointer's position and renew the hover,
 * then go to the control holding the press or the one under the pointer. Signals emitted on the
 * way run handlers that may change the tree, so the handles are written before the signals go out.
 * update repeats the hover test from the stored position and drops a press whose control can no
 * longer take input.
 */
#include "engine/ui/ui_manager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/canvas/canvas.hpp"
#include "engine/input/input_map.hpp"

namespace lf {

namespace {

// Measured on the canvas, so that controls under different parents can be compared.
Vec2 centre_of(const Control* c) {
    const Rect r = c->global_transform().apply(Rect{{0, 0}, c->size()});
    return r.pos + r.size * 0.5;
}

}  // namespace

// A focused control taken out of the tree reads as no focus, though its handle is still stored.
Control* UiManager::focused() const {
    Control* c = focused_.get();
    return c && c->is_inside_tree() ? c : nullptr;
}

void UiManager::set_focus(Control* c) {
    Control* old = focused();
    if (c == old) return;
    // A refused control leaves the present focus where it is.
    if (c && (!c->is_inside_tree() || c->focus_mode() == FocusMode::None)) return;
    // Stored before any signal, so a focus_exited handler that asks focused() already gets the new
    // control.
    focused_ = c ? c->handle<Control>() : Handle<Control>();
    if (old) {
        old->cancel_press();
        old->focus_exited.emit();
    }
    // The old control's handlers have run by now and may have destroyed c, so the handle is asked
    // before c is touched.
    if (c && focused_.alive()) c->focus_entered.emit();
}

Control* UiManager::control_at(Vec2 p) const {
    std::vector<const Control*> stack;
    visit_in_draw_order(tree_.root(), [&stack](const CanvasItem& item, const Transform2D&, Color) {
        if (auto* c = dynamic_cast<const Control*>(&item);
            c && c->mouse_filter() == MouseFilter::Stop)
            stack.push_back(c);
    });
    // What is drawn last lies on top, so the walk runs backwards and the first hit wins. Frozen
    // controls and those queued for deletion are skipped, which lets the pointer reach what lies
    // behind them.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        const Control* c = *it;
        if (c->is_frozen() || c->is_queued_for_deletion() || !c->hit_test(p)) continue;
        // A disabled control blocks what lies behind it without answering itself.
        return c->disabled() ? nullptr : const_cast<Control*>(c);
    }
    return nullptr;
}

std::vector<Control*> UiManager::focus_chain() const {
    std::vector<Control*> out;
    visit_in_draw_order(tree_.root(), [&out](const CanvasItem& item, const Transform2D&, Color) {
        if (auto* c = dynamic_cast<const Control*>(&item);
            c && c->focus_mode() == FocusMode::All && c->is_interactive())
            out.push_back(const_cast<Control*>(c));
    });
    return out;
}

bool UiManager::focus_next(bool backwards) {
    const std::vector<Control*> chain = focus_chain();
    if (chain.empty()) return false;
    Control* cur = focused();
    // The chain's size stands for "not in the chain": Tab then starts at the first control and
    // Shift+Tab at the last.
    std::size_t at = chain.size();
    for (std::size_t i = 0; i < chain.size(); ++i)
        if (chain[i] == cur) at = i;
    std::size_t next;
    if (at == chain.size())
        next = backwards ? chain.size() - 1 : 0;
    else
        next = backwards ? (at + chain.size() - 1) % chain.size() : (at + 1) % chain.size();
    set_focus(chain[next]);
    return true;
}

bool UiManager::focus_toward(Vec2 dir) {
    const std::vector<Control*> chain = focus_chain();
    if (chain.empty()) return false;
    Control* cur = focused();
    if (!cur || !cur->is_interactive()) {
        set_focus(chain.front());
        return true;
    }
    const Vec2 from = centre_of(cur);
    Control* best = nullptr;
    double best_score = std::numeric_limits<double>::infinity();
    for (Control* c : chain) {
        if (c == cur) continue;
        const Vec2 d = centre_of(c) - from;
        // For a unit axis direction, along is the distance travelled that way and across the
        // distance off the line. Controls level with this one or behind it drop out at the test
        // below.
        const double along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0) continue;
        const double across = std::abs(d.x * dir.y - d.y * dir.x);
        // Controls in line are preferred over nearer ones off to the side.
        const double score = along + 2.0 * across;
        if (score < best_score) {
            best_score = score;
            best = c;
        }
    }
    // With nothing that way the focus stays, and the caller leaves the event unhandled for the
    // nodes.
    if (!best) return false;
    set_focus(best);
    return true;
}

void UiManager::set_hovered(Control* c) {
    Control* old = hovered_.get();
    if (c == old) return;
    hovered_ = c ? c->handle<Control>() : Handle<Control>();
    if (old) old->pointer_exited.emit();
    if (c && hovered_.alive()) c->pointer_entered.emit();
}

void UiManager::pointer_moved(Vec2 p) {
    // Kept so that update can test again when the controls move and the pointer does not.
    pointer_ = p;
    set_hovered(control_at(p));
}

void UiManager::forget_pointer_on_new_screen() {
    Node* screen = tree_.current_screen();
    if (screen == screen_.get()) return;
    screen_ = screen ? screen->handle() : Handle<Node>();
    pointer_.reset();
    set_hovered(nullptr);
}

void UiManager::update(double) {
    // Has to come before the hover test below, which would otherwise light a control of the new
    // screen from the old pointer position.
    forget_pointer_on_new_screen();
    // A hovered control that was hidden, disabled or destroyed hears that the pointer left it.
    Control* h = hovered_.get();
    if (pointer_)
        set_hovered(control_at(*pointer_));
    else if (h && !h->is_interactive())
        set_hovered(nullptr);
    // Without this, a slider disabled in mid-drag would keep dragging. Once the handle is reset,
    // the later button release no longer reaches the control.
    if (Control* p = pressed_.get(); p && !p->is_interactive()) {
        p->cancel_press();
        pressed_.reset();
    }
}

void UiManager::route_input(InputEvent& e) {
    forget_pointer_on_new_screen();
    switch (e.type) {
        case InputType::PointerMotion: {
            pointer_moved(e.pos);
            // The pressed control gets the motion wherever the pointer is, so a drag goes on
            // outside its rectangle.
            if (Control* p = pressed_.get()) {
                p->pointer_drag(p->to_local(e.pos));
                e.handled = true;
            } else if (hovered_) {
                e.handled = true;
            }
            return;
        }
        case InputType::PointerButton: {
            if (e.button != 1) return;
            pointer_moved(e.pos);
            if (e.pressed) {
                Control* target = control_at(e.pos);
                if (!target) return;
                e.handled = true;
                if (target->focus_mode() != FocusMode::None) set_focus(target);
                // Taking the focus ran handlers that may have disabled or hidden the target, so it
                // is asked again before the press starts.
                if (!target->is_interactive()) return;
                pressed_ = target->handle<Control>();
                target->pointer_down(target->to_local(e.pos));
            } else if (Control* p = pressed_.get()) {
                // Cleared before pointer_up, so that code run by the release finds no press in
                // progress. The release goes to the control that took the press, with a flag
                // telling whether the pointer is still over it.
                pressed_.reset();
                e.handled = true;
                p->pointer_up(p->to_local(e.pos), p->hit_test(e.pos));
            }
            return;
        }
        case InputType::PointerWheel: {
            pointer_moved(e.pos);
            // The wheel goes to the control under the pointer, focused or not, and stays unhandled
            // if that control has no use for it.
            if (Control* c = control_at(e.pos); c && c->wheel(e.wheel)) e.handled = true;
            return;
        }
        case InputType::FocusLost: {
            // Nothing stays held down while the window is away; the event goes on to the nodes.
            if (Control* p = pressed_.get()) p->cancel_press();
            pressed_.reset();
            // This may be the same control as the pressed one, so cancel_press must bear being
            // called twice. The focus itself is kept.
            if (Control* f = focused()) f->cancel_press();
            return;
        }
        case InputType::FocusGained:
            return;
        case InputType::Key:
        case InputType::GamepadButton:
            break;
    }

    // Tested before the focused control sees the event, so no control can hold on to the focus
    // keys.
    if (e.pressed && (e.has_action(action::ui_focus_next) || e.has_action(action::ui_focus_prev))) {
        if (focus_next(e.has_action(action::ui_focus_prev))) e.handled = true;
        return;
    }
    // Releases come here as well as presses; arrow navigation further down acts on presses alone.
    Control* f = focused();
    if (f && f->is_interactive() && f->key_input(e)) {
        e.handled = true;
        return;
    }
    if (!e.pressed) return;
    Vec2 dir;
    if (e.has_action(action::ui_left))
        dir = {-1, 0};
    else if (e.has_action(action::ui_right))
        dir = {1, 0};
    else if (e.has_action(action::ui_up))
        dir = {0, -1};
    else if (e.has_action(action::ui_down))
        dir = {0, 1};
    else
        return;
    // With nothing focused, an arrow that also plays a lane is the game's, not the interface's.
    if (!f && std::any_of(e.actions.begin(), e.actions.end(),
                          [](const std::string& a) { return !a.starts_with("ui_"); }))
        return;
    if (focus_toward(dir)) e.handled = true;
}

}  // namespace lf
