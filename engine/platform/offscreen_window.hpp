// A window without a display: SDL's software renderer drawing into memory, no events. Benchmarks
// and pixel tests run the real frame loop on it.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/sdl_renderer.hpp"
#include "engine/platform/window.hpp"

namespace lf {

class OffscreenWindow : public Window {
  public:
    static std::unique_ptr<OffscreenWindow> create(int width, int height, const FontFile& font,
                                                   std::string& error) {
        auto r = SdlRenderer::offscreen(width, height, font, error);
        if (!r) return nullptr;
        return std::unique_ptr<OffscreenWindow>(new OffscreenWindow(std::move(r)));
    }

    Vec2 pixel_size() const override { return renderer_->output_size(); }
    bool fullscreen() const override { return false; }
    void set_fullscreen(bool) override {}
    void poll(WindowEvents&, const ContentScale&) override {}
    void inject(const WindowInput&) override {}
    SdlRenderer& renderer() override { return *renderer_; }

  private:
    explicit OffscreenWindow(std::unique_ptr<SdlRenderer> r) : renderer_(std::move(r)) {}
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace lf
