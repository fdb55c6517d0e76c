// The base of interface controls: a sized canvas element that takes pointer and keyboard focus.
#pragma once

#include <cstdint>

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"

namespace lf {

class UiManager;

// What a control shows of its state. Focus (what Enter presses) and the pointer's hover look
// apart on every control, so two controls never both look chosen: focus wears the ring and the
// accent, hover only lifts the fill a little.
enum class Look : std::uint8_t { Rest, Hovered, Focused, FocusedHovered, Pressed, Disabled };
constexpr Look look_for(bool disabled, bool pressed, bool focused, bool hovered) {
    if (disabled) return Look::Disabled;
    if (pressed) return Look::Pressed;
    if (focused) return hovered ? Look::FocusedHovered : Look::Focused;
    return hovered ? Look::Hovered : Look::Rest;
}
constexpr bool shows_focus(Look l) {
    return l == Look::Focused || l == Look::FocusedHovered;
}
constexpr bool shows_hover(Look l) {
    return l == Look::Hovered || l == Look::FocusedHovered;
}

enum class FocusMode {
    None,   // never focused
    Click,  // focused by the pointer only
    All,    // by the pointer and by Tab and the arrows
};

enum class MouseFilter {
    Stop,    // takes the pointer: nothing behind it sees it
    Ignore,  // the pointer passes through
};

// Input reaches controls through the tree's UiManager service; the game creates it at start
// (a bare tree, as in tests, needs `tree.service<UiManager>()`).
class Control : public CanvasItem {
  public:
    explicit Control(std::string name = {}) : CanvasItem(std::move(name)) {}

    Vec2 size() const { return size_; }
    void set_size(Vec2 s);
    Rect rect() const { return {position(), size_}; }
    // Places and sizes in one go.
    void set_rect(const Rect& r) {
        set_position(r.pos);
        set_size(r.size);
    }

    FocusMode focus_mode() const { return focus_mode_; }
    void set_focus_mode(FocusMode m) { focus_mode_ = m; }
    MouseFilter mouse_filter() const { return mouse_filter_; }
    void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
    // A disabled control still covers what lies behind it but answers nothing.
    bool disabled() const { return disabled_; }
    void set_disabled(bool d);

    bool has_focus() const;
    void grab_focus();
    void release_focus();
    bool is_hovered() const;
    // The state this control draws; a button adds its press.
    Look look() const { return look_for(disabled_, shows_pressed(), has_focus(), is_hovered()); }

    // A canvas point in this control's own coordinates, through the inverse global transform.
    Vec2 to_local(Vec2 canvas_point) const {
        return global_transform().inverse().apply(canvas_point);
    }
    // Inside the control's rectangle once its scale and rotation are undone.
    bool hit_test(Vec2 canvas_point) const;
    // Shown, enabled, not frozen and inside the tree: may take input.
    bool is_interactive() const;

    Signal<Control> pointer_entered{this};
    Signal<Control> pointer_exited{this};
    Signal<Control> focus_entered{this};
    Signal<Control> focus_exited{this};
    Signal<Control> resized{this};

  protected:
    // Hooks the interface manager calls; positions are local.
    virtual void pointer_down(Vec2 /*local*/) {}
    virtual void pointer_up(Vec2 /*local*/, bool /*inside*/) {}
    virtual void pointer_drag(Vec2 /*local*/) {}
    virtual bool wheel(double /*steps*/) { return false; }
    // Keys and gamepad buttons for the focused control; true when it used the event.
    virtual bool key_input(const InputEvent& /*e*/) { return false; }
    // A press in progress is dropped: focus or window focus went elsewhere.
    virtual void cancel_press() {}
    // Held down right now, as look() shows it.
    virtual bool shows_pressed() const { return false; }

    // The focus ring controls draw around themselves while focused.
    void draw_focus_ring(DrawContext& ctx, double radius) const;

  private:
    friend class UiManager;
    UiManager* manager() const;
    // The manager reports focus and hover through these; no one else can.
    void report_focus(bool entered) { (entered ? focus_entered : focus_exited).emit(); }
    void report_pointer(bool entered) { (entered ? pointer_entered : pointer_exited).emit(); }

    Vec2 size_;
    FocusMode focus_mode_ = FocusMode::None;
    MouseFilter mouse_filter_ = MouseFilter::Stop;
    bool disabled_ = false;
};

}  // namespace lf
