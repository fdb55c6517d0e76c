/*
 * Keeps frames and input in memory instead of on a screen. Rendering flattens the draw list into a
 * record of single draws, then runs the tessellator over the same list, so both describe the
 * latest frame alone. Injected events wait in a queue until the window is polled, which is also
 * when pointer positions turn from window pixels into canvas coordinates. Resizing and closing
 * bypass the queue and travel as flags.
 */
#include "engine/platform/null_backend.hpp"

#include "engine/canvas/canvas_item.hpp"

namespace lf {

void NullRenderer::render(const DrawList& list, const ContentScale& view, Color clear) {
    ++rendered_;
    clear_ = clear;
    draws_.clear();
    record(list, 0, list.commands.size(), view.transform(), Color{});
    tess_.run(list, view, glyphs_, mesh_);
}

// Flattened groups are recorded as what they hold, placed and tinted as they will show.
void NullRenderer::record(const DrawList& list, std::size_t first, std::size_t end,
                          const Transform2D& base, Color tint) {
    for (std::size_t i = first; i < end; ++i) {
        const DrawCmd& c = list.commands[i];
        if (c.kind == DrawKind::Group) {
            // The count is cut to what is left of the range, so a group cannot reach past its
            // parent. A group at 2 with count 3 in a range ending at 10 records 3 to 5, then `i`
            // becomes 5 and the loop goes on at 6.
            const std::size_t n = std::min<std::size_t>(c.count, end - i - 1);
            record(list, i + 1, i + 1 + n, base * c.xform, tint * c.color);
            i += n;
            continue;
        }
        Draw d{
            c.kind,         c.source ? c.source->name() : std::string(),
            base * c.xform, c.color * tint,
            c.rect,         c.kind == DrawKind::Text ? std::string(list.text_of(c)) : std::string(),
            c.texture};
        draws_.push_back(std::move(d));
    }
}

bool NullRenderer::save_png(const std::filesystem::path&, std::string& error) {
    error = "the null renderer keeps no pixels";
    return false;
}

bool NullRenderer::read_frame(Image& out, std::string&) {
    out = Image(static_cast<int>(size_.x), static_cast<int>(size_.y));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.set(x, y, clear_);
    return true;
}

std::vector<NullRenderer::Draw> NullRenderer::draws_of(const std::string& item) const {
    std::vector<Draw> out;
    for (const Draw& d : draws_)
        if (d.item == item) out.push_back(d);
    return out;
}

void NullWindow::resize(Vec2 pixels) {
    size_ = pixels;
    renderer_.set_output_size(pixels);
    resized_ = true;
}

void NullWindow::inject(const WindowInput& in) {
    using Kind = WindowInput::Kind;
    // Scripted input keeps the moment the loop gave it.
    auto push = [this, &in](InputEvent e) {
        e.time = in.time;
        // `this->` is needed because the lambda hides the member function of the same name.
        this->push(std::move(e));
    };
    switch (in.kind) {
        case Kind::KeyDown:
            return push(InputEvent::key_press(in.key));
        case Kind::KeyUp:
            return push(InputEvent::key_release(in.key));
        case Kind::PointerMove:
            pointer_ = in.pos;
            return push(InputEvent::pointer_motion(in.pos));
        case Kind::ButtonDown:
        case Kind::ButtonUp:
            return push(InputEvent::pointer_button(in.pos, in.kind == Kind::ButtonDown, in.button));
        case Kind::Wheel: {
            InputEvent e;
            e.type = InputType::PointerWheel;
            // The wheel takes the position of the latest injected move, still in window pixels;
            // button events do not update it.
            e.pos = pointer_;
            e.wheel = in.wheel;
            return push(std::move(e));
        }
        case Kind::PadDown:
        case Kind::PadUp:
            return push(InputEvent::gamepad_button(in.button, in.kind == Kind::PadDown));
        case Kind::FocusLost:
            return push(InputEvent::focus_lost());
        case Kind::FocusGained:
            return push(InputEvent::focus_gained());
        case Kind::Resize:
            return resize(in.pos);
        case Kind::Close:
            return close();
    }
}

void NullWindow::poll(WindowEvents& out, const ContentScale& view) {
    while (!pending_.empty()) {
        InputEvent e = std::move(pending_.front());
        pending_.pop_front();
        if (e.type == InputType::PointerMotion || e.type == InputType::PointerButton ||
            e.type == InputType::PointerWheel)
            e.pos = view.to_canvas(e.pos);
        out.input.push_back(std::move(e));
    }
    // Flags already set by the caller survive. A resize is reported once, while a close is never
    // cleared and so is reported by every later poll.
    out.resized = out.resized || resized_;
    out.quit = out.quit || close_;
    resized_ = false;
}

}  // namespace lf
