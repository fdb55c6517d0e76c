// Backends without a display: the window takes injected events, the renderer records what it was
// asked to draw, so tests can check order, transforms and text without pixels.
#pragma once

#include <deque>

#include "engine/canvas/tessellator.hpp"
#include "engine/platform/window.hpp"

namespace lf {

class NullRenderer : public Renderer {
  public:
    struct Draw {
        DrawKind kind;
        std::string item;   // name of the element that drew it
        Transform2D xform;  // local to window pixels
        Color color;
        Rect rect;
        std::string text;  // Text draws
        const Texture* texture = nullptr;
        // Window-pixel corners of `rect` through `xform` (Rect, Image and Text boxes).
        Rect pixel_bounds() const { return xform.apply(rect); }
    };

    explicit NullRenderer(Vec2 size = ContentScale::kBase) : size_(size) {}

    std::string name() const override { return "null"; }
    Vec2 output_size() const override { return size_; }
    void set_output_size(Vec2 s) { size_ = s; }
    void render(const DrawList& list, const ContentScale& view, Color clear) override;
    void present() override { ++presented_; }
    bool save_png(const std::filesystem::path& file, std::string& error) override;
    // A plain frame of the last clear colour: enough for the screenshot path to run.
    bool read_frame(Image& out, std::string& error) override;
    GlyphSource& glyphs() override { return glyphs_; }

    // The last frame's draws in order, and how it tessellated.
    const std::vector<Draw>& draws() const { return draws_; }
    const Mesh& mesh() const { return mesh_; }
    std::size_t frames_rendered() const { return rendered_; }
    std::size_t frames_presented() const { return presented_; }
    Color last_clear() const { return clear_; }
    // The draws made by the element named `item`.
    std::vector<Draw> draws_of(const std::string& item) const;

  private:
    void record(const DrawList& list, std::size_t first, std::size_t end, const Transform2D& base,
                Color tint);

    Vec2 size_;
    EstimatedGlyphs glyphs_;
    Tessellator tess_;
    Mesh mesh_;
    std::vector<Draw> draws_;
    std::size_t rendered_ = 0, presented_ = 0;
    Color clear_;
};

class NullWindow : public Window {
  public:
    explicit NullWindow(Vec2 size = ContentScale::kBase) : size_(size), renderer_(size) {}

    Vec2 pixel_size() const override { return size_; }
    bool fullscreen() const override { return fullscreen_; }
    void set_fullscreen(bool on) override {
        fullscreen_ = on;
        ++fullscreen_switches_;
    }
    int fullscreen_switches() const { return fullscreen_switches_; }
    void poll(WindowEvents& out, const ContentScale& view) override;
    NullRenderer& renderer() override { return renderer_; }
    void inject(const WindowInput& in) override;

    // Delivered by the next poll. Pointer positions are window pixels, converted as SDL's are.
    void push(InputEvent e) { pending_.push_back(std::move(e)); }
    void resize(Vec2 pixels);
    void close() { close_ = true; }

  private:
    Vec2 size_;
    bool fullscreen_ = false;
    bool resized_ = false;
    bool close_ = false;
    int fullscreen_switches_ = 0;
    std::deque<InputEvent> pending_;
    Vec2 pointer_;  // where scripted wheel turns happen
    NullRenderer renderer_;
};

}  // namespace lf
