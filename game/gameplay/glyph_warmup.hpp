// Asks ahead for, then files one character a frame, the glyphs of texts that show only later
// (the first "GOOD", the combo, the pause and results panels): a font size's first glyph costs
// about a millisecond, and the frame that first shows a panel would pay for all of them at once.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/node.hpp"

namespace lanefall {

class GlyphWarmup : public lf::Node {
  public:
    GlyphWarmup();

    // Every character of `text` at `size` (canvas units), each once.
    void add(const std::string& text, double size);
    // The texts, captions and labels anywhere under `root`, at their sizes.
    void add_texts_under(const lf::Node& root);
    bool done() const { return queue_.empty(); }

    void update(double dt) override;

  private:
    std::deque<std::pair<std::string, double>> queue_;
    std::set<std::pair<std::string, double>> seen_;
    std::vector<std::pair<std::string, double>> to_ask_;
};

}  // namespace lanefall
