/*
 * Works out an element's transform, tint, visibility and layer by walking up its parents on each
 * call, with nothing cached. The walks end at the nearest layer, matching the drawing pass, which
 * starts each layer with a fresh transform and tint.
 */
#include "engine/canvas/canvas_item.hpp"

namespace lf {

Transform2D CanvasItem::global_transform() const {
    Transform2D t = local_transform();
    for (const Node* n = parent(); n; n = n->parent()) {
        if (dynamic_cast<const CanvasLayer*>(n)) break;
        if (auto* ci = dynamic_cast<const CanvasItem*>(n)) t = ci->local_transform() * t;
    }
    return t;
}

Color CanvasItem::global_modulate() const {
    Color c = modulate_;
    for (const Node* n = parent(); n; n = n->parent()) {
        if (dynamic_cast<const CanvasLayer*>(n)) break;
        if (auto* ci = dynamic_cast<const CanvasItem*>(n)) c = ci->modulate() * c;
    }
    return c;
}

bool CanvasItem::is_visible_in_tree() const {
    if (!visible_) return false;
    for (const Node* n = parent(); n; n = n->parent()) {
        // The layer's own flag settles it: nodes above a layer do not affect whether it draws.
        if (auto* l = dynamic_cast<const CanvasLayer*>(n)) return l->visible();
        if (auto* ci = dynamic_cast<const CanvasItem*>(n); ci && !ci->visible()) return false;
    }
    return true;
}

CanvasLayer* CanvasItem::layer() const {
    for (Node* n = parent(); n; n = n->parent())
        if (auto* l = dynamic_cast<CanvasLayer*>(n)) return l;
    return nullptr;
}

}  // namespace lf
