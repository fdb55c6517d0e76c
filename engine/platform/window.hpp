// The window and renderer interfaces; SDL and null implementations stand behind them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/text_layout.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/input/input_event.hpp"

namespace lf {

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual std::string name() const = 0;
    // The size of the picture in pixels.
    virtual Vec2 output_size() const = 0;
    // Clears the frame and draws `list` through `view`; shown by present().
    virtual void render(const DrawList& list, const ContentScale& view, Color clear) = 0;
    virtual void present() = 0;
    // Writes the frame last rendered (before it is presented) as a PNG.
    virtual bool save_png(const std::filesystem::path& file, std::string& error) = 0;
    // The pixels of the frame last rendered, for a screenshot written elsewhere.
    virtual bool read_frame(Image& out, std::string& error) = 0;
    // Glyphs exactly as this renderer draws them, for measuring text.
    virtual GlyphSource& glyphs() = 0;
    // What is on screen was lost (exposed, resized): the next frame is drawn whole.
    virtual void invalidate() {}
    // Presenting waits for the display, so the loop need not pace itself.
    virtual bool vsync() const { return false; }
};

// What an input script hands the window: delivered by its next poll the way the system's own
// events are. Positions are window pixels.
struct WindowInput {
    enum class Kind {
        KeyDown,
        KeyUp,
        PointerMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        PadDown,
        PadUp,
        FocusLost,
        FocusGained,
        Resize,
        Close,
    };
    Kind kind = Kind::KeyDown;
    key::Code key = 0;
    int button = 0;      // ButtonDown/Up (1 = left), PadDown/Up (SDL's numbering)
    Vec2 pos;            // pointer events; Resize: the new size
    double wheel = 0.0;  // positive is up
};

struct WindowEvents {
    std::vector<InputEvent> input;  // pointer positions already in canvas coordinates
    bool quit = false;              // the window was closed
    bool resized = false;
    void clear() {
        input.clear();
        quit = false;
        resized = false;
    }
};

class Window {
  public:
    virtual ~Window() = default;
    // The drawable size in pixels (larger than the window's size in points on high-DPI screens).
    virtual Vec2 pixel_size() const = 0;
    virtual bool fullscreen() const = 0;
    virtual void set_fullscreen(bool on) = 0;
    // Everything that happened since the last call; pointers converted through `view`.
    virtual void poll(WindowEvents& out, const ContentScale& view) = 0;
    virtual Renderer& renderer() = 0;
    // Queues scripted input for the next poll.
    virtual void inject(const WindowInput& in) = 0;
    virtual double refresh_rate() const { return 60.0; }
};

}  // namespace lf
