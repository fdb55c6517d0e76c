// The SDL window: "Lanefall", resizable, with its renderer; SDL events become input events.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/sdl_renderer.hpp"
#include "engine/platform/system_event_time.hpp"
#include "engine/platform/window.hpp"

namespace lf {

// Which of SDL's renderers draws the window. Without a GPU, OpenGL runs on the CPU anyway and
// costs more than SDL's own software renderer, which then writes straight into the window.
enum class RendererChoice { Auto, Software, Gpu };

// Auto: the GPU when the machine has a render device, else software.
RendererChoice resolve_renderer(RendererChoice choice);

struct WindowConfig {
    std::string title = "Lanefall";
    int width = 1280;  // in points; the drawable may hold more pixels on high-DPI screens
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    RendererChoice renderer = RendererChoice::Auto;
};

// Pixel scale between SDL's window points and drawable pixels, for pointer positions.
struct PointerMapping {
    Vec2 points_to_pixels{1.0, 1.0};
    ContentScale view;
    Vec2 to_canvas(double x, double y) const {
        return view.to_canvas({x * points_to_pixels.x, y * points_to_pixels.y});
    }
};

// One SDL event as the tree's input: keys (repeats as echo, shift noted), pointer events in
// canvas coordinates, game controller buttons, and window focus. Returns false for events
// that carry no input.
bool translate_sdl_event(const SDL_Event& ev, const PointerMapping& map, WindowEvents& out);

class SdlWindow : public Window {
  public:
    // SDL's video and game controller parts must be started; fails with a message.
    static std::unique_ptr<SdlWindow> create(const WindowConfig& config, const FontFile& font,
                                             std::string& error);
    ~SdlWindow() override;

    Vec2 pixel_size() const override;
    bool fullscreen() const override;
    void set_fullscreen(bool on) override;
    void poll(WindowEvents& out, const ContentScale& view) override;
    bool wait_events(std::chrono::steady_clock::time_point deadline,
                     const ContentScale& view) override;
    void inject(const WindowInput& in) override;
    SdlRenderer& renderer() override { return *renderer_; }
    double refresh_rate() const override;
    SDL_Window* sdl() const { return window_; }

  private:
    SdlWindow() = default;
    void open_controller(int device_index);
    // Keeps the window within what the renderer draws at full size (SDL's maximum size, which
    // window managers honour); a window made larger anyway is set back to it.
    void keep_within_limit();
    PointerMapping pointer_mapping(const ContentScale& view) const;
    // One event from SDL's queue into `out`, stamped `arrived_ns`; true when it was a press.
    bool receive(const SDL_Event& ev, const PointerMapping& map, WindowEvents& out,
                 std::int64_t arrived_ns);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    SDL_Point scripted_pointer_{0, 0};  // in points: where scripted wheel turns happen
    // Scripted input with the moment the loop gave it, translated by the next poll after what
    // the system delivered.
    std::vector<std::pair<SDL_Event, double>> injected_;
    WindowEvents received_;  // what the waits between frames received, for the next poll
    // The window system's time of the event SDL hands over next, as an age at its arrival.
    SystemEventClock system_clock_;
    std::int64_t next_age_ns_ = 0;
};

}  // namespace lf
