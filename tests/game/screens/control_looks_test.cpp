// Focus (what Enter presses) and the pointer's hover look apart on every kind of control, so a
// hovered control never looks like the focused one beside it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/canvas/canvas.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui.hpp"
#include "game/effects/anima_button.hpp"
#include "game/screens/menu_button.hpp"

namespace lanefall {
namespace {

using lf::Look;
using lf::Vec2;

// Checks that focus and hover stay distinguishable, first in the pure state table and then on real
// controls. The second test builds two controls of each kind in a harness, moves pointer and focus
// between them, and compares both the look reported and a hash of the draw commands. Drawing goes
// into a local list, so no picture is compared, only whether two states produce different
// commands.
TEST(ControlLooks, TheStateTableGivesFocusAndHoverTheirOwnLooks) {
    struct Case {
        bool disabled, pressed, focused, hovered;
        Look look;
    };
    // The last two rows fix the precedence: pressed hides focus and hover, and disabled hides them
    // too. Focus and hover together have a look of their own instead of one winning.
    const Case cases[] = {
        {false, false, false, false, Look::Rest},
        {false, false, false, true, Look::Hovered},
        {false, false, true, false, Look::Focused},
        {false, false, true, true, Look::FocusedHovered},
        {false, true, true, true, Look::Pressed},
        {true, false, true, true, Look::Disabled},
    };
    for (const Case& c : cases) {
        const Look l = lf::look_for(c.disabled, c.pressed, c.focused, c.hovered);
        EXPECT_EQ(l, c.look);
        // Expected from the inputs, not from the look, so the helpers must agree with the table:
        // the pressed row has focus set, yet shows_focus must be false.
        EXPECT_EQ(lf::shows_focus(l), c.focused && !c.pressed && !c.disabled);
        EXPECT_EQ(lf::shows_hover(l), c.hovered && !c.pressed && !c.disabled);
    }
}

// An opaque 8 by 8 texture of one grey, where v is the level of all three colour channels.
lf::TextureRef plain(float v) {
    lf::Image img(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) img.set(x, y, lf::Color(v, v, v, 1));
    return lf::Texture::from_image(std::move(img));
}

// Two controls of a kind, one over the other; the pointer and the focus put on them in every
// combination. Each state draws differently from every other, and the control reports it.
TEST(ControlLooks, EveryKindDrawsRestHoverFocusAndBothApart) {
    struct Kind {
        const char* name;
        std::function<lf::Control*(lf::Node&, const char*)> make;
    };
    const Kind kinds[] = {
        {"button", [](lf::Node& p, const char* n) { return p.add<lf::Button>(n, "返回"); }},
        {"menu button",
         [](lf::Node& p, const char* n) {
             return p.add<MenuButton>(n, "开始", "PLAY", lf::palette::cyan);
         }},
        {"slider", [](lf::Node& p, const char* n) { return p.add<lf::HSlider>(n); }},
        {"image button",
         [](lf::Node& p, const char* n) {
             auto* b = p.add<anima_button>(n, plain(0.2f));
             // A different grey from the resting texture, so the hovered state has a picture of
             // its own to draw.
             b->set_texture_hover(plain(0.5f));
             return b;
         }},
    };
    for (const Kind& kind : kinds) {
        // A new harness for each kind keeps focus and pointer position from carrying over from the
        // previous one.
        lf::Harness h;
        h.tree().service<lf::UiManager>();
        lf::Control* a = kind.make(*h.root(), "a");
        lf::Control* b = kind.make(*h.root(), "b");
        a->set_rect({{100, 100}, {300, 62}});
        b->set_rect({{100, 300}, {300, 62}});
        a->set_focus_mode(lf::FocusMode::All);
        b->set_focus_mode(lf::FocusMode::All);
        h.step();
        const auto put = [&](bool focus_a, bool hover_a) {
            // Both points lie at x 200, inside the 100 to 400 span of the controls; y 130 falls in
            // `a` (100 to 162) and y 330 in `b` (300 to 362). The pointer is therefore on one of
            // the two in every state.
            h.push(lf::InputEvent::pointer_motion(hover_a ? Vec2{200, 130} : Vec2{200, 330}));
            (focus_a ? a : b)->grab_focus();
            h.step(0.5);
        };
        const auto drawn = [&](const lf::Control& c) {
            lf::DrawList list;
            lf::DrawContext ctx(list, {}, lf::Color{}, &c);
            c.draw(ctx);
            // Hashes the whole list from the first command to the last, so a difference in any
            // part of the drawing counts.
            return list.content_hash(0, list.commands.size());
        };
        std::set<std::uint64_t> looks;
        for (auto [focus_a, hover_a, want] :
             {std::tuple{false, false, Look::Rest}, std::tuple{false, true, Look::Hovered},
              std::tuple{true, false, Look::Focused},
              std::tuple{true, true, Look::FocusedHovered}}) {
            put(focus_a, hover_a);
            EXPECT_EQ(a->look(), want) << kind.name;
            // The other one holds whichever of the two `a` does not.
            const Look other = !focus_a && !hover_a  ? Look::FocusedHovered
                               : !focus_a && hover_a ? Look::Focused
                               : focus_a && !hover_a ? Look::Hovered
                                                     : Look::Rest;
            EXPECT_EQ(b->look(), other) << kind.name;
            looks.insert(drawn(*a));
        }
        // A set drops equal hashes, so four entries mean four distinct drawings; if Focused and
        // FocusedHovered drew the same commands, the size would be 3.
        EXPECT_EQ(looks.size(), 4u) << kind.name << ": two states draw alike";
    }
}

}  // namespace
}  // namespace lanefall
