/*
 * Works out which areas' rectangles overlap and tells monitoring areas what changed. An area
 * registers itself on entering the tree; the world then keeps its handle, a serial and the serials
 * it overlapped last time. A pass prunes dead areas, takes the rectangles of those in the tree,
 * compares old overlaps with new, and only then emits the signals.
 */
#include "engine/physics/overlap_area.hpp"

#include <algorithm>

namespace lf {

void OverlapArea::on_enter() {
    tree()->service<OverlapWorld>().add(this);
}

void OverlapWorld::add(OverlapArea* area) {
    // An area already listed keeps its serial, its place in the order and its stored overlaps.
    for (const Entry& e : areas_)
        if (e.area.refers_to(area)) return;
    // Serials grow and are not reused, so a new area is not taken for a destroyed one.
    areas_.push_back({area->handle<OverlapArea>(), next_serial_++, {}});
}

void OverlapWorld::after_fixed_step() {
    // Destroyed areas leave silently: nobody hears about an area that no longer exists.
    std::erase_if(areas_, [](const Entry& e) { return !e.area.alive(); });
    for (Entry& e : areas_) {
        // Erasing keeps the remaining serials in order, as binary_search below needs.
        std::erase_if(e.overlapping, [this](std::uint64_t s) {
            return std::none_of(areas_.begin(), areas_.end(),
                                [s](const Entry& o) { return o.serial == s; });
        });
    }

    struct Report {
        Handle<OverlapArea> monitor;
        Handle<OverlapArea> other;
        bool entered;
    };
    std::vector<Report> reports;
    std::vector<Rect> rects(areas_.size());
    std::vector<bool> active(areas_.size());
    for (std::size_t i = 0; i < areas_.size(); ++i) {
        OverlapArea* a = areas_[i].area.get();
        active[i] = a->is_inside_tree();
        if (active[i]) rects[i] = a->global_rect();
    }

    for (std::size_t i = 0; i < areas_.size(); ++i) {
        Entry& m = areas_[i];
        OverlapArea* ma = m.area.get();
        // A frozen monitor keeps what it had: nothing moves while the tree stands still.
        if (!active[i] || ma->is_frozen()) continue;
        std::vector<std::uint64_t> now;
        // With monitoring off, `now` stays empty, so everything the monitor held is reported as
        // exited.
        if (ma->monitoring()) {
            for (std::size_t j = 0; j < areas_.size(); ++j) {
                if (j == i || !active[j] || !areas_[j].area->monitorable()) continue;
                if (rects[i].intersects(rects[j])) now.push_back(areas_[j].serial);
            }
        }
        // Held {2, 5} and now {5, 7}: 2 exits here, 7 enters in the next loop, 5 is silent.
        for (std::size_t j = 0; j < areas_.size(); ++j) {
            const std::uint64_t s = areas_[j].serial;
            const bool was = std::binary_search(m.overlapping.begin(), m.overlapping.end(), s);
            const bool is = std::find(now.begin(), now.end(), s) != now.end();
            if (was && !is) reports.push_back({m.area, areas_[j].area, false});
        }
        for (std::size_t j = 0; j < areas_.size(); ++j) {
            const std::uint64_t s = areas_[j].serial;
            const bool was = std::binary_search(m.overlapping.begin(), m.overlapping.end(), s);
            const bool is = std::find(now.begin(), now.end(), s) != now.end();
            if (!was && is) reports.push_back({m.area, areas_[j].area, true});
        }
        std::sort(now.begin(), now.end());
        m.overlapping = std::move(now);
    }

    // Handlers may add or destroy areas: areas_ is no longer being walked, and a dead handle drops
    // its report.
    for (Report& r : reports) {
        OverlapArea* mon = r.monitor.get();
        OverlapArea* other = r.other.get();
        if (!mon || !other) continue;
        mon->report(other, r.entered);
    }
}

}  // namespace lf
