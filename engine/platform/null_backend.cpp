#include "engine/platform/null_backend.hpp"

#include "engine/canvas/canvas_item.hpp"

namespace lf {

void NullRenderer::render(const DrawList& list, const ContentScale& view, Color clear) {
    ++rendered_;
    clear_ = clear;
    draws_.clear();
    const Transform2D v = view.transform();
    for (const DrawCmd& c : list.commands) {
        Draw d{c.kind,      c.source ? c.source->name() : std::string(),
               v * c.xform, c.color,
               c.rect,      c.kind == DrawKind::Text ? std::string(list.text_of(c)) : std::string(),
               c.texture};
        draws_.push_back(std::move(d));
    }
    tess_.run(list, view, glyphs_, mesh_);
}

bool NullRenderer::save_png(const std::filesystem::path&, std::string& error) {
    error = "the null renderer keeps no pixels";
    return false;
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
    out.resized = out.resized || resized_;
    out.quit = out.quit || close_;
    resized_ = false;
}

}  // namespace lf
