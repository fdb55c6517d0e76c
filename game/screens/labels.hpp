// The screens' one way to place a line of text: a label filling a rectangle, centred vertically.
#pragma once

#include <string>

#include "engine/ui/widgets.hpp"

namespace lanefall {

inline lf::Label* add_label(lf::Node& parent, std::string name, std::string text, lf::Rect rect,
                            double size, lf::Color color, lf::HAlign align = lf::HAlign::Left,
                            lf::Color shadow = {0, 0, 0, 0}) {
    auto* l = parent.add<lf::Label>(std::move(name), std::move(text),
                                    lf::TextStyle{.size = size,
                                                  .color = color,
                                                  .h_align = align,
                                                  .v_align = lf::VAlign::Center,
                                                  .shadow = shadow});
    l->set_rect(rect);
    return l;
}

}  // namespace lanefall
