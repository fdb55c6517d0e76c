// Pointer hover and presses, keyboard focus and navigation for every control in the tree.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/control.hpp"

namespace lf {

// Sees input before the nodes: the pointer goes to the topmost control under it; Tab and
// Shift+Tab walk the focusable controls in drawing order, the arrows move to the nearest one in
// their direction (after the focused control had its chance, as sliders use them), and Enter or
// Space activate the focused control. With nothing focused, an arrow focuses the first control
// unless it is also bound to a game action (a lane key): then it goes on to the nodes.
class UiManager : public TreeService {
  public:
    explicit UiManager(SceneTree& tree) : tree_(tree) {}

    void route_input(InputEvent& e) override;
    // Hover follows controls that move under a pointer that stands still.
    void update(double dt) override;

    Control* focused() const;
    Control* hovered() const { return hovered_.get(); }
    Control* pressed() const { return pressed_.get(); }
    // Null clears the focus.
    void set_focus(Control* c);

    // The topmost interactive control that takes the pointer at `canvas_point`.
    Control* control_at(Vec2 canvas_point) const;
    // Controls Tab reaches, in order.
    std::vector<Control*> focus_chain() const;
    bool focus_next(bool backwards);
    bool focus_toward(Vec2 direction);

  private:
    // A new screen starts with nothing hovered: a pointer resting where one of its controls
    // appears has not moved onto it, so it neither lights nor focuses it until it moves.
    void forget_pointer_on_new_screen();
    void pointer_moved(Vec2 p);
    void set_hovered(Control* c);

    SceneTree& tree_;
    Handle<Control> focused_;
    Handle<Control> hovered_;
    Handle<Control> pressed_;
    std::optional<Vec2> pointer_;
    Handle<Node> screen_;
};

}  // namespace lf
