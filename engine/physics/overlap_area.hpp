// Overlap areas: rectangles in canvas coordinates that report areas entering and leaving them.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"

namespace lf {

class OverlapArea : public CanvasItem {
  public:
    // `rect` is in the area's own coordinates, usually {{0, 0}, size}.
    explicit OverlapArea(std::string name = "Area", Rect rect = {{0, 0}, {1, 1}})
        : CanvasItem(std::move(name)), rect_(rect) {}

    Rect rect() const { return rect_; }
    void set_rect(Rect r) { rect_ = r; }
    // Axis-aligned bounds in canvas coordinates.
    Rect global_rect() const { return global_transform().apply(rect_); }

    // A monitoring area reports others; a monitorable one can be reported.
    bool monitoring() const { return monitoring_; }
    void set_monitoring(bool m) { monitoring_ = m; }
    bool monitorable() const { return monitorable_; }
    void set_monitorable(bool m) { monitorable_ = m; }

    Signal<OverlapArea, OverlapArea*> area_entered{this};
    Signal<OverlapArea, OverlapArea*> area_exited{this};

    void on_enter() override;

  private:
    friend class OverlapWorld;
    void report(OverlapArea* other, bool entered) {
        (entered ? area_entered : area_exited).emit(other);
    }

    Rect rect_;
    bool monitoring_ = true;
    bool monitorable_ = true;
};

// The overlap pass, run after every fixed step. Reports go out after the whole pass is computed,
// monitors in the order they joined the tree, exits before entries, others in joining order.
class OverlapWorld : public TreeService {
  public:
    explicit OverlapWorld(SceneTree&) {}
    void add(OverlapArea* area);
    void after_fixed_step() override;
    std::size_t area_count() const { return areas_.size(); }

  private:
    struct Entry {
        Handle<OverlapArea> area;
        std::uint64_t serial;
        std::vector<std::uint64_t> overlapping;  // serials, sorted
    };
    std::vector<Entry> areas_;
    std::uint64_t next_serial_ = 1;
};

}  // namespace lf
