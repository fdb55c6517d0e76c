// The tree's canvas: content scaling, the glyph source for text metrics, and drawing order.
#pragma once

#include <functional>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/text_layout.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/signal.hpp"

namespace lf {

class Canvas : public TreeService {
  public:
    explicit Canvas(SceneTree& tree) : tree_(tree) {}

    const ContentScale& view() const { return view_; }
    // Layouts that fill the window read this (at least 1280x720) and follow `view_changed`.
    Vec2 visible_size() const { return view_.visible; }
    double scale() const { return view_.scale; }
    void set_window_size(Vec2 pixels);
    Signal<Canvas> view_changed;

    // The renderer's glyphs, so that measured text matches drawn text; estimates until one is set.
    GlyphSource& glyphs() { return glyphs_ ? *glyphs_ : estimated_; }
    void set_glyphs(GlyphSource* g) { glyphs_ = g; }
    // Text size in canvas units, as it will be drawn at the current scale.
    Vec2 measure(std::string_view text, const TextStyle& style) {
        return measure_text(glyphs(), text, style, view_.scale);
    }

    // Hints that text will be drawn soon, so its glyphs can be made ready elsewhere meanwhile:
    // one text, or every text `root`'s subtree would draw now (it need not be in the tree).
    void ask_ahead(std::string_view text, const TextStyle& style);
    void ask_ahead_under(const Node& root);

    // The whole tree's drawing for this frame.
    void build(DrawList& out) const;

  private:
    SceneTree& tree_;
    ContentScale view_;
    GlyphSource* glyphs_ = nullptr;
    EstimatedGlyphs estimated_;
};

// For elements as their text is set or they join a tree: asks the tree's canvas ahead, so the
// glyphs get made while the rest of a screen is built (nothing when the node is in no tree).
void ask_ahead_from(const Node& node, std::string_view text, const TextStyle& style);

// Visits visible canvas items in drawing order: layers by number (items under no layer count as
// layer 0 and come before layers numbered 0), then tree order with z_index ordering siblings.
// `xform` is the item's transform to canvas coordinates, `tint` its inherited modulate.
using DrawVisitor =
    std::function<void(const CanvasItem& item, const Transform2D& xform, Color tint)>;
void visit_in_draw_order(const Node* root, const DrawVisitor& visit);

// Every visible item's draw() into `out`, in drawing order.
void build_draw_list(const Node* root, DrawList& out);

}  // namespace lf
