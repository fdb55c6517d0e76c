// Pointer, keyboard focus and the controls' events, on a headless tree.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas/canvas.hpp"
#include "engine/core/screen_registry.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui.hpp"

namespace lf {
namespace {

// Counts every event a button can send.
struct Events {
    // Each signal connected in watch() adds to its own counter, so a test can tell a press that
    // was dropped from one that was never sent.
    int down = 0, up = 0, pressed = 0, entered = 0, exited = 0, focused = 0, unfocused = 0;
    // The handlers hold this object's address, so an Events must stay where it is once watch() has
    // run.
    void watch(BaseButton* b) {
        b->button_down.connect([this] { ++down; });
        b->button_up.connect([this] { ++up; });
        b->pressed.connect([this] { ++pressed; });
        b->pointer_entered.connect([this] { ++entered; });
        b->pointer_exited.connect([this] { ++exited; });
        b->focus_entered.connect([this] { ++focused; });
        b->focus_exited.connect([this] { ++unfocused; });
    }
};

class Ui : public ::testing::Test {
  protected:
    Ui() { h.tree().service<UiManager>(); }
    UiManager& ui() { return h.tree().service<UiManager>(); }
    // A Rect is a position followed by a size: {{100, 100}, {200, 60}} reaches from (100, 100) to
    // (300, 160).
    Button* button(Node* parent, const std::string& name, Rect r) {
        auto* b = parent->add<Button>(name, name);
        b->set_rect(r);
        return b;
    }
    void move(Vec2 p) {
        h.push(InputEvent::pointer_motion(p));
        h.step();
    }
    // Press and release are queued together and handled in one step, with no motion before them.
    // The press therefore has to find its control from its own position, not from an earlier
    // hover.
    void click(Vec2 p) {
        h.push(InputEvent::pointer_button(p, true));
        h.push(InputEvent::pointer_button(p, false));
        h.step();
    }
    void key(key::Code k, bool shift = false) {
        h.tap_key(k, shift);
        h.step();
    }
    Harness h;
};

TEST_F(Ui, PointerHoverPressDownAndActivation) {
    auto* b = button(h.root(), "b", {{100, 100}, {200, 60}});
    Events ev;
    ev.watch(b);
    move({150, 120});
    EXPECT_EQ(ev.entered, 1);
    EXPECT_TRUE(b->is_hovered());

    // The step between press and release makes the half-finished press visible: down has fired and
    // the button counts as pressed, yet nothing is activated.
    h.push(InputEvent::pointer_button({150, 120}, true));
    h.step();
    EXPECT_EQ(ev.down, 1);
    EXPECT_EQ(ev.pressed, 0);  // activation waits for the release
    EXPECT_TRUE(b->is_pressed());
    EXPECT_TRUE(b->has_focus());
    h.push(InputEvent::pointer_button({160, 130}, false));
    h.step();
    EXPECT_EQ(ev.pressed, 1);
    EXPECT_EQ(ev.up, 1);

    // Released outside: the press ends without activation.
    h.push(InputEvent::pointer_button({150, 120}, true));
    // All three events go through one step. (500, 500) lies outside the button, so the motion ends
    // the hover, and the release still sends button_up but not pressed.
    h.push(InputEvent::pointer_motion({500, 500}));
    h.push(InputEvent::pointer_button({500, 500}, false));
    h.step();
    EXPECT_EQ(ev.down, 2);
    EXPECT_EQ(ev.up, 2);
    EXPECT_EQ(ev.pressed, 1);
    EXPECT_EQ(ev.exited, 1);
}

TEST_F(Ui, HitTestsUndoScaleAndRotation) {
    auto* b = button(h.root(), "b", {{100, 100}, {100, 40}});
    // The pivot is half of the 100 by 40 size, so every scale and rotation below turns about (150,
    // 120) and the centre stays put.
    b->set_pivot({50, 20});
    // Worked cases: at scale 2 the button spans 50..250 by 80..160, so (60, 85) is inside; at 0.5
    // it spans 125..175 by 110..130, so (110, 105) is out. At 45 degrees a point 20 below the
    // centre is 14.1 off along each of the button's axes, within its half height of 20, while 30
    // below gives 21.2 and misses.
    struct Case {
        double rotation;
        Vec2 scale;
        Vec2 point;
        bool inside;
    } cases[] = {
        {0, {1, 1}, {105, 105}, true},
        {0, {1, 1}, {95, 105}, false},
        {0, {2, 2}, {60, 85}, true},  // doubled about its centre (150, 120)
        {0, {0.5, 0.5}, {110, 105}, false},
        {90, {1, 1}, {150, 165}, true},  // turned upright: 40 wide, 100 tall
        {90, {1, 1}, {105, 120}, false},
        {45, {1, 1}, {150, 140}, true},
        {45, {1, 1}, {150, 150}, false},  // 30 below the centre is past the turned edge
        {45, {1, 1}, {102, 102}, false},
    };
    for (const Case& c : cases) {
        b->set_rotation_degrees(c.rotation);
        b->set_scale(c.scale);
        EXPECT_EQ(b->hit_test(c.point), c.inside)
            << c.rotation << " " << c.point.x << "," << c.point.y;
        // With no other control in the tree, the manager's search must agree with the button's own
        // hit test in every case.
        EXPECT_EQ(ui().control_at(c.point) == b, c.inside);
    }
}

TEST_F(Ui, TopmostControlTakesThePointer) {
    auto* back = button(h.root(), "back", {{0, 0}, {400, 400}});
    auto* overlay = h.root()->add<CanvasLayer>("overlay", 2);
    auto* panel = overlay->add<Panel>("panel", Vec2{200, 200});
    auto* label = overlay->add<Label>("label", "连击");
    // The label covers x 300 to 400, clear of the 200 wide panel, so a click at (350, 50) meets
    // only the label and the button behind it.
    label->set_rect({{300, 0}, {100, 100}});
    Events ev;
    ev.watch(back);
    click({50, 50});  // under the panel on the higher layer
    EXPECT_EQ(ev.down, 0);
    click({350, 50});  // labels let the pointer through
    EXPECT_EQ(ev.down, 1);
    // A hidden control no longer blocks: the same point that was covered before now reaches the
    // button behind.
    panel->hide();
    click({50, 50});
    EXPECT_EQ(ev.down, 2);

    // A disabled control on top blocks without answering.
    auto* off = button(overlay, "off", {{0, 300}, {100, 100}});
    Events off_ev;
    off_ev.watch(off);
    off->set_disabled(true);
    click({50, 350});
    EXPECT_EQ(ev.down, 2);
    EXPECT_EQ(off_ev.down, 0);
}

TEST_F(Ui, TabWalksFocusBothWaysAndSkipsWhatCannotTakeIt) {
    // The buttons are added in the order in which they lie from top to bottom, so the walk a, b, c
    // is the same by tree order and by position.
    auto* a = button(h.root(), "a", {{0, 0}, {100, 40}});
    auto* b = button(h.root(), "b", {{0, 50}, {100, 40}});
    auto* hidden = button(h.root(), "hidden", {{0, 100}, {100, 40}});
    hidden->hide();
    auto* off = button(h.root(), "off", {{0, 150}, {100, 40}});
    off->set_disabled(true);
    auto* c = button(h.root(), "c", {{0, 200}, {100, 40}});
    auto* none = button(h.root(), "none", {{0, 250}, {100, 40}});
    none->set_focus_mode(FocusMode::None);

    key(key::Tab);
    EXPECT_TRUE(a->has_focus());
    key(key::Tab);
    EXPECT_TRUE(b->has_focus());
    key(key::Tab);
    EXPECT_TRUE(c->has_focus());
    key(key::Tab);
    EXPECT_TRUE(a->has_focus());  // wraps
    key(key::Tab, true);
    EXPECT_TRUE(c->has_focus());
    key(key::Tab, true);
    EXPECT_TRUE(b->has_focus());
    // Asking for focus directly is refused as well under FocusMode::None, and the refusal leaves
    // the present holder alone.
    none->grab_focus();
    EXPECT_TRUE(b->has_focus());
}

TEST_F(Ui, ArrowsMoveToTheNearestControlInTheirDirection) {
    auto* left = button(h.root(), "left", {{0, 100}, {100, 40}});
    auto* mid = button(h.root(), "mid", {{200, 100}, {100, 40}});
    auto* right = button(h.root(), "right", {{400, 100}, {100, 40}});
    auto* below = button(h.root(), "below", {{220, 300}, {100, 40}});
    // Measured between centres, this button is nearer to mid than right is (about 141 against
    // 200), but it lies 100 higher. Pressing Right on mid must still choose the one in the same
    // row, so plain distance is not enough.
    auto* far_right_up = button(h.root(), "far", {{300, 0}, {100, 40}});
    (void)far_right_up;
    key(key::Right);  // nothing focused: the first control takes it
    EXPECT_TRUE(left->has_focus());
    key(key::Right);
    EXPECT_TRUE(mid->has_focus());
    key(key::Right);
    EXPECT_TRUE(right->has_focus());
    key(key::Right);  // nothing further: focus stays
    EXPECT_TRUE(right->has_focus());
    // Focus goes back to mid because below is offset from it by only 20 across and 200 down, a
    // clear target for the Down key.
    mid->grab_focus();
    key(key::Down);
    EXPECT_TRUE(below->has_focus());
}

TEST_F(Ui, EnterAndSpacePressDownThenActivateOnRelease) {
    auto* b = button(h.root(), "b", {{0, 0}, {100, 40}});
    Events ev;
    ev.watch(b);
    b->grab_focus();
    EXPECT_EQ(ev.focused, 1);
    EXPECT_TRUE(b->has_focus());

    h.push(InputEvent::key_press(key::Return));
    h.step();
    EXPECT_EQ(ev.down, 1);
    EXPECT_EQ(ev.pressed, 0);
    // An echo is the repeat a held key produces; it arrives as another key press and only this
    // flag tells the two apart.
    InputEvent repeat = InputEvent::key_press(key::Return);
    repeat.echo = true;
    h.push(repeat);
    h.step();
    EXPECT_EQ(ev.down, 1);  // holding the key does not press again
    h.push(InputEvent::key_release(key::Return));
    h.step();
    EXPECT_EQ(ev.pressed, 1);

    // A full tap adds one to both counts, which shows that the echo left no press pending.
    key(key::Space);
    EXPECT_EQ(ev.down, 2);
    EXPECT_EQ(ev.pressed, 2);

    // Losing the window in the middle of a press drops it.
    h.push(InputEvent::key_press(key::Space));
    // The loss of focus is queued between press and release, so down rises to 3 while the later
    // release finds no press to finish and pressed stays at 2.
    h.push(InputEvent::focus_lost());
    h.push(InputEvent::key_release(key::Space));
    h.step();
    EXPECT_EQ(ev.down, 3);
    EXPECT_EQ(ev.pressed, 2);
}

TEST_F(Ui, KeysWithoutAFocusedControlReachTheNodes) {
    struct Listener : Node {
        int keys = 0;
        // The condition adds 1 for a key going down and 0 for anything else, so releases and
        // pointer events leave the count alone.
        void input(InputEvent& e) override { keys += e.type == InputType::Key && e.pressed; }
    };
    auto* l = h.root()->add<Listener>();
    key(key::Return);
    key(key::A);
    key(key::Left);  // no control anywhere to move to
    EXPECT_EQ(l->keys, 3);
    auto* b = button(h.root(), "b", {{0, 0}, {100, 40}});
    // An arrow that also plays a lane does not wake the focus up.
    h.tree().input_map().bind_key("a", key::Left);
    // The arrow is now bound to an action, so it goes on to the listener (3 becomes 4) even though
    // there is a button that could take focus.
    key(key::Left);
    EXPECT_EQ(l->keys, 4);
    EXPECT_FALSE(b->has_focus());
    // Once the button has focus it consumes Return, so of the next two keys only A reaches the
    // listener and the count goes from 4 to 5.
    b->grab_focus();
    key(key::Return);
    key(key::A);  // the game's lane keys are never taken
    EXPECT_EQ(l->keys, 5);
}

TEST_F(Ui, FrozenAndDestroyedControlsGetNothing) {
    auto* b = button(h.root(), "b", {{0, 0}, {100, 40}});
    // The button has to be marked freezable for set_frozen() to cut it off from both the pointer
    // and the keyboard.
    b->set_freeze_mode(FreezeMode::Freezable);
    Events ev;
    ev.watch(b);
    h.tree().set_frozen(true);
    click({50, 20});
    key(key::Tab);
    EXPECT_EQ(ev.down, 0);
    EXPECT_FALSE(b->has_focus());
    h.tree().set_frozen(false);

    // Focus and hover are both placed on the button first, so that its removal has two references
    // in the manager to clear.
    b->grab_focus();
    move({50, 20});
    b->queue_free();
    h.step();
    EXPECT_EQ(ui().focused(), nullptr);
    EXPECT_EQ(ui().hovered(), nullptr);
    // No expectation follows: these inputs are aimed at the spot and the focus of the destroyed
    // button, and must simply pass without reaching it.
    click({50, 20});
    key(key::Return);
}

TEST_F(Ui, HoverFollowsAControlThatMovesUnderAStillPointer) {
    auto* b = button(h.root(), "b", {{0, 0}, {100, 40}});
    Events ev;
    ev.watch(b);
    move({300, 20});
    EXPECT_EQ(ev.entered, 0);
    // The button now covers x 250 to 350, around the pointer at 300. No input is pushed before the
    // step, so hover has to be worked out again without a motion event.
    b->set_position({250, 0});
    h.step();
    EXPECT_EQ(ev.entered, 1);
    b->hide();
    h.step();
    EXPECT_EQ(ev.exited, 1);
}

TEST_F(Ui, ANewScreenUnderAStillPointerIsNotHoveredUntilThePointerMoves) {
    // Each screen is one button over the same spot; the pointer rests there across the switch.
    ScreenRegistry screens;
    int built = 0;
    // Sized before any screen is built, because the buttons' handlers keep the addresses of these
    // elements and a growing vector would move them.
    std::vector<Events> events(3);
    for (const char* id : {"one", "two"})
        screens.add(id, [&] {
            auto b = std::make_unique<Button>("b", "b");
            b->set_rect({{100, 100}, {200, 60}});
            // built picks the slot: the first screen built counts into events[0], the second into
            // events[1].
            events[built++].watch(b.get());
            return b;
        });
    h.tree().set_screen_registry(&screens);
    h.tree().change_screen_now("one");
    move({150, 120});
    EXPECT_EQ(events[0].entered, 1);

    h.tree().change_screen("two");
    h.step();
    h.step();
    EXPECT_EQ(events[1].entered, 0) << "the pointer has not moved onto the new screen's button";
    EXPECT_EQ(ui().hovered(), nullptr);
    // One pixel is enough, and the pointer stays within the button throughout, so it is the motion
    // and not a crossed edge that starts the hover.
    move({151, 120});
    EXPECT_EQ(events[1].entered, 1);
    // The registry is a local while the tree belongs to the fixture and outlives it, so the
    // pointer is taken back before the registry goes.
    h.tree().set_screen_registry(nullptr);
}

TEST_F(Ui, SliderSnapsClampsAndSignalsOnlyChanges) {
    auto* s = h.root()->add<HSlider>("s");
    s->set_rect({{0, 0}, {328, 32}});
    s->set_range(0, 1);
    s->set_step(0.01);
    std::vector<double> seen;
    s->value_changed.connect([&](double v) { seen.push_back(v); });
    // With a step of 0.01, 0.503 snaps down to 0.5 and 0.506 up to 0.51; 2.0 and -1.0 stop at the
    // ends. NaN comes after 0.3, so the expected 0.0 shows that it is turned into the minimum, not
    // ignored.
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0.5},  {0.503, 0.5}, {0.506, 0.51},      {2.0, 1.0},
                 {-1.0, 0.0}, {0.3, 0.3},   {std::nan(""), 0.0}};
    for (const Case& c : cases) {
        s->set_value(c.in);
        EXPECT_DOUBLE_EQ(s->value(), c.out) << c.in;
    }
    // Seven values are set but six signals arrive: 0.503 snaps to the 0.5 already held, which is
    // no change.
    EXPECT_EQ(seen, (std::vector<double>{0.5, 0.51, 1.0, 0.0, 0.3, 0.0}));
    s->set_value_no_signal(0.7);
    EXPECT_DOUBLE_EQ(s->value(), 0.7);
    EXPECT_EQ(seen.size(), 6u);
    s->set_range(5, -5);  // the wrong way round
    EXPECT_DOUBLE_EQ(s->min_value(), -5);
    EXPECT_DOUBLE_EQ(s->max_value(), 5);
}

TEST_F(Ui, SliderFollowsTheArrowsAndTheDrag) {
    auto* s = h.root()->add<HSlider>("s");
    s->set_rect({{100, 100}, {328, 32}});
    s->set_value_no_signal(0.5);
    s->grab_focus();
    // One arrow press moves the value by 0.05, so a Right and two Lefts lead from 0.5 to 0.45.
    key(key::Right);
    EXPECT_DOUBLE_EQ(s->value(), 0.55);
    key(key::Left);
    key(key::Left);
    EXPECT_DOUBLE_EQ(s->value(), 0.45);
    key(key::Down);  // not its axis: focus navigation, nothing else here
    EXPECT_DOUBLE_EQ(s->value(), 0.45);

    // The grabber travels between its radius from either end.
    const double r = 32 * 0.34;
    h.push(InputEvent::pointer_button({100 + r, 116}, true));
    h.step();
    EXPECT_DOUBLE_EQ(s->value(), 0.0);
    // With r = 10.88 the grabber travels 328 - 21.76 = 306.24, so a quarter of the way is x =
    // 187.44. The y of 300 is far below the slider, which shows that a drag holds on outside its
    // rect.
    h.push(InputEvent::pointer_motion({100 + r + (328 - 2 * r) * 0.25, 300}));
    h.step();
    EXPECT_DOUBLE_EQ(s->value(), 0.25);
    // The motion to 900 is past the end and is held at 1.0. The last motion would bring the value
    // back to 0 if the release before it had not ended the drag.
    h.push(InputEvent::pointer_motion({900, 116}));
    h.push(InputEvent::pointer_button({900, 116}, false));
    h.push(InputEvent::pointer_motion({100 + r, 116}));
    h.step();
    EXPECT_DOUBLE_EQ(s->value(), 1.0);  // the drag ended with the release

    auto* v = h.root()->add<VSlider>("v");
    v->set_rect({{600, 100}, {32, 300}});
    v->grab_focus();
    key(key::Up);
    EXPECT_DOUBLE_EQ(v->value(), 0.05);
    h.push(InputEvent::pointer_button({616, 100}, true));
    h.push(InputEvent::pointer_button({616, 100}, false));
    h.step();
    EXPECT_DOUBLE_EQ(v->value(), 1.0);  // the top is the maximum
}

TEST_F(Ui, ProgressBarFillsItsShare) {
    auto* p = h.root()->add<ProgressBar>("p");
    p->set_size({200, 10});
    for (double v : {-0.5, 0.0, 0.25, 1.0, 7.0}) {
        p->set_value(v);
        EXPECT_DOUBLE_EQ(p->value(), std::clamp(v, 0.0, 1.0));
    }
    p->set_value(0.25);
    DrawList list;
    build_draw_list(h.root(), list);
    // The second command is the filled part: a quarter of 200 is 50 wide.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_DOUBLE_EQ(list.commands[1].rect.size.x, 50);
    p->set_direction(FillDirection::BottomToTop);
    build_draw_list(h.root(), list);
    // Filling upwards, a quarter of the height of 10 is 2.5, so the fill starts at 10 - 2.5 = 7.5.
    // Reading index 1 again relies on the second build replacing the list's contents.
    EXPECT_DOUBLE_EQ(list.commands[1].rect.pos.y, 7.5);
}

TEST_F(Ui, ImageButtonAndImageTakeTheirTexturesSize) {
    // The two textures have the same size, so only their addresses tell which one the button is
    // showing.
    auto normal = Texture::from_image(Image(80, 40));
    auto hover = Texture::from_image(Image(80, 40));
    auto* b = h.root()->add<ImageButton>("ib", normal);
    b->set_texture_hover(hover);
    EXPECT_EQ(b->size(), Vec2(80, 40));
    EXPECT_EQ(b->current_texture(), normal.get());
    move({10, 10});
    EXPECT_EQ(b->current_texture(), hover.get());

    auto* img = h.root()->add<ImageRect>("img", Texture::from_image(Image(200, 100)));
    EXPECT_EQ(img->size(), Vec2(200, 100));
    img->set_size({100, 100});
    img->set_stretch(Stretch::KeepAspectCovered);
    DrawList list;
    build_draw_list(img, list);
    ASSERT_EQ(list.size(), 1u);
    // Covering a 100 square with a 200 by 100 picture needs no scaling, only a crop of 50 from the
    // left and right.
    EXPECT_EQ(list.commands[0].src, (Rect{{50, 0}, {100, 100}}));  // the middle square
    img->set_stretch(Stretch::KeepAspectCentered);
    build_draw_list(img, list);
    // Fitted whole, the picture shrinks by half to 100 by 50, which leaves 25 free above and
    // below.
    EXPECT_EQ(list.commands[0].rect, (Rect{{0, 25}, {100, 50}}));
}

TEST_F(Ui, LabelsMeasureTheirText) {
    auto* l = h.root()->add<Label>("l", "得分:");
    l->style().size = 20;
    l->fit_to_text();
    // Two full-width characters at size 20 make 40 and the colon adds 0.55 of the size, 11, so
    // about 51 is expected.
    EXPECT_NEAR(l->size().x, 20 * 2 + 20 * 0.55, 1.0);
    EXPECT_GE(l->size().y, 20);
}

}  // namespace
}  // namespace lf
