// Drawing order and the canvas service.
#include "engine/canvas/canvas.hpp"

#include <algorithm>

namespace lf {

// A 1600x900 window gets scale min(1600/960, 900/720) = 1.25 and a visible area of 1280x720. The
// new view is stored before the signal, so listeners already read it, and an equal view emits
// nothing.
void Canvas::set_window_size(Vec2 pixels) {
    const ContentScale v = ContentScale::fit(pixels);
    if (v == view_) return;
    view_ = v;
    view_changed.emit();
}

void Canvas::ask_ahead(std::string_view text, const TextStyle& style) {
    glyphs().ask_ahead(text, raster_px(style.size, view_.scale), style);
}

// Builds a throwaway draw list, so the texts asked for are the ones the elements' draw() emits,
// hidden elements left out. Texts inside flattened groups are found too, as they lie in the same
// flat list.
void Canvas::ask_ahead_under(const Node& root) {
    DrawList list;
    build_draw_list(&root, list);
    for (const DrawCmd& c : list.commands)
        if (c.kind == DrawKind::Text) ask_ahead(list.text_of(c), c.style);
}

void ask_ahead_from(const Node& node, std::string_view text, const TextStyle& style) {
    if (text.empty() || !node.tree()) return;
    if (auto* canvas = node.tree()->find_service<Canvas>()) canvas->ask_ahead(text, style);
}

void Canvas::build(DrawList& out) const {
    build_draw_list(tree_.root(), out);
}

namespace {

// Nodes that are not canvas items have no z_index and sort as 0.
int z_of(const Node* n) {
    auto* ci = dynamic_cast<const CanvasItem*>(n);
    return ci ? ci->z_index() : 0;
}

// Carries transform and tint down the tree: `node` handles one node and `children` its children in
// z order, each calling the other.
struct Walker {
    const DrawVisitor& visit;
    // Set when drawing: a flattened element's subtree is drawn between these, in its own
    // coordinates and untinted.
    DrawList* groups = nullptr;
    // While set, a flattened element inside a group is drawn like any other, so groups never nest.
    bool in_group = false;

    void children(const Node* n, const Transform2D& xf, Color tint) {
        const auto& kids = n->children();
        // Children already in z order are walked directly; otherwise a list of pointers is sorted,
        // which leaves the tree's own order alone.
        bool sorted = true;
        for (std::size_t i = 1; i < kids.size() && sorted; ++i)
            sorted = z_of(kids[i - 1].get()) <= z_of(kids[i].get());
        if (sorted) {
            for (const auto& c : kids) node(c.get(), xf, tint);
            return;
        }
        std::vector<const Node*> order;
        order.reserve(kids.size());
        for (const auto& c : kids) order.push_back(c.get());
        // Stable, so equal values keep child order: z values 1, 0, 1, 0 draw as the second,
        // fourth, first and third child.
        std::stable_sort(order.begin(), order.end(),
                         [](const Node* a, const Node* b) { return z_of(a) < z_of(b); });
        for (const Node* c : order) node(c, xf, tint);
    }

    void node(const Node* n, const Transform2D& xf, Color tint) {
        if (dynamic_cast<const CanvasLayer*>(n)) return;  // drawn in its own pass
        if (auto* ci = dynamic_cast<const CanvasItem*>(n)) {
            if (!ci->visible()) return;
            // The parent's transform stands on the left, so a point goes through the element's own
            // transform first.
            const Transform2D t = xf * ci->local_transform();
            const Color c = tint * ci->modulate();
            if (groups && ci->flattened() && !in_group) {
                group(*ci, t, c);
                return;
            }
            visit(*ci, t, c);
            children(n, t, c);
            return;
        }
        // A plain node adds no transform or tint, but items below it still draw.
        children(n, xf, tint);
    }

    void group(const CanvasItem& item, const Transform2D& xf, Color tint) {
        if (tint.a <= 0.f) return;
        if (tint.r > 1.f || tint.g > 1.f || tint.b > 1.f) {
            // Brighter than white lifts each shape on its own, which a picture cannot show.
            visit(item, xf, tint);
            children(&item, xf, tint);
            return;
        }
        // Kept as an index because the visits below add commands, which may move the vector's
        // storage and leave `g` dangling.
        const std::size_t at = groups->commands.size();
        DrawCmd& g = groups->commands.emplace_back();
        g.kind = DrawKind::Group;
        g.xform = xf;
        g.color = tint;
        g.source = &item;
        g.own_size = item.flattened_at_own_size();
        in_group = true;
        // The group command already holds the transform and tint, so the subtree starts from fresh
        // ones; otherwise both would apply twice.
        visit(item, {}, {});
        children(&item, {}, {});
        in_group = false;
        // Leaves out the group command itself: with the group at 5 and the list grown to 9, the
        // count is 3. A group that drew nothing is removed again.
        const std::size_t count = groups->commands.size() - at - 1;
        if (count == 0)
            groups->commands.pop_back();
        else
            groups->commands[at].count = static_cast<std::uint32_t>(count);
    }
};

// Layers inside skipped layers are found too, so that their items draw.
void find_layers(const Node* n, std::vector<const CanvasLayer*>& out) {
    for (const auto& c : n->children()) {
        if (auto* l = dynamic_cast<const CanvasLayer*>(c.get())) out.push_back(l);
        find_layers(c.get(), out);
    }
}

// Three passes: layers below 0, the items under no layer, then layers from 0 up. `node` stops at
// each layer, so a layer's items draw only in that layer's pass. A root that is itself a layer
// must therefore be in the list too.
void walk(const Node* root, const DrawVisitor& visit, DrawList* groups) {
    if (!root) return;
    std::vector<const CanvasLayer*> layers;
    if (auto* l = dynamic_cast<const CanvasLayer*>(root)) layers.push_back(l);
    find_layers(root, layers);
    // Stable, so layers with the same number keep tree order.
    std::stable_sort(layers.begin(), layers.end(), [](const CanvasLayer* a, const CanvasLayer* b) {
        return a->layer() < b->layer();
    });
    Walker w{visit, groups};
    std::size_t i = 0;
    for (; i < layers.size() && layers[i]->layer() < 0; ++i)
        if (layers[i]->visible()) w.children(layers[i], {}, {});
    // The items outside every layer; the root may itself be an item.
    w.node(root, {}, {});
    for (; i < layers.size(); ++i)
        if (layers[i]->visible()) w.children(layers[i], {}, {});
}

}  // namespace

// Without a list for groups, flattened elements are visited like the rest, with their full
// transform and tint.
void visit_in_draw_order(const Node* root, const DrawVisitor& visit) {
    walk(root, visit, nullptr);
}

// The list the items draw into must also be the one given for groups, since a group's count is
// measured by how far it grew. Each item gets a new context, so a local transform set in one
// draw() does not reach the next.
void build_draw_list(const Node* root, DrawList& out) {
    out.clear();
    walk(
        root,
        [&out](const CanvasItem& item, const Transform2D& xf, Color tint) {
            DrawContext ctx(out, xf, tint, &item);
            item.draw(ctx);
        },
        &out);
}

}  // namespace lf
