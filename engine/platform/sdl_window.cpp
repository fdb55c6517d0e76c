#include "engine/platform/sdl_window.hpp"

#include <filesystem>

#include "engine/platform/log.hpp"

namespace lf {

RendererChoice resolve_renderer(RendererChoice choice) {
    if (choice != RendererChoice::Auto) return choice;
    // A DRM render node is what a real GPU offers; without one, OpenGL would be llvmpipe.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().starts_with("renderD")) return RendererChoice::Gpu;
    return RendererChoice::Software;
}

bool translate_sdl_event(const SDL_Event& ev, const PointerMapping& map, WindowEvents& out) {
    switch (ev.type) {
        case SDL_QUIT:
            out.quit = true;
            return false;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = ev.type == SDL_KEYDOWN;
            const bool shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
            InputEvent e = down ? InputEvent::key_press(ev.key.keysym.sym, shift)
                                : InputEvent::key_release(ev.key.keysym.sym);
            e.shift = shift;
            e.echo = down && ev.key.repeat != 0;
            out.input.push_back(std::move(e));
            return true;
        }
        case SDL_MOUSEMOTION:
            out.input.push_back(
                InputEvent::pointer_motion(map.to_canvas(ev.motion.x, ev.motion.y)));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.input.push_back(InputEvent::pointer_button(map.to_canvas(ev.button.x, ev.button.y),
                                                           ev.type == SDL_MOUSEBUTTONDOWN,
                                                           ev.button.button));
            return true;
        case SDL_MOUSEWHEEL: {
            InputEvent e;
            e.type = InputType::PointerWheel;
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            e.pos = map.to_canvas(x, y);
            e.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.preciseY
                                                                   : ev.wheel.preciseY;
            out.input.push_back(std::move(e));
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out.input.push_back(
                InputEvent::gamepad_button(ev.cbutton.button, ev.type == SDL_CONTROLLERBUTTONDOWN));
            return true;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.input.push_back(InputEvent::focus_lost());
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    out.resized = true;
                    return false;
                case SDL_WINDOWEVENT_CLOSE:
                    out.quit = true;
                    return false;
                default:
                    return false;
            }
        default:
            return false;
    }
}

std::unique_ptr<SdlWindow> SdlWindow::create(const WindowConfig& config, const FontFile& font,
                                             std::string& error) {
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->window_, 320, 180);
    const bool software = resolve_renderer(config.renderer) == RendererChoice::Software;
    w->renderer_ = SdlRenderer::for_window(w->window_, config.vsync, software, font, error);
    if (!w->renderer_) return nullptr;
    // The game reads keys, not text: no input method popping up over it.
    SDL_StopTextInput();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) w->open_controller(i);
    return w;
}

SdlWindow::~SdlWindow() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::open_controller(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    if (controllers_.count(id)) return;
    if (SDL_GameController* c = SDL_GameControllerOpen(device_index)) {
        controllers_[id] = c;
        log_info("game controller attached: %s", SDL_GameControllerName(c));
    }
}

Vec2 SdlWindow::pixel_size() const {
    return renderer_->output_size();
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log_error("cannot switch fullscreen: %s", SDL_GetError());
}

double SdlWindow::refresh_rate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60.0;
}

void SdlWindow::poll(WindowEvents& out, const ContentScale& view) {
    PointerMapping map;
    map.view = view;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 px = pixel_size();
    if (ww > 0 && wh > 0) map.points_to_pixels = {px.x / ww, px.y / wh};
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_CONTROLLERDEVICEADDED) {
            open_controller(ev.cdevice.which);
            continue;
        }
        if (ev.type == SDL_CONTROLLERDEVICEREMOVED) {
            if (auto it = controllers_.find(ev.cdevice.which); it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
            }
            continue;
        }
        if (ev.type == SDL_WINDOWEVENT && ev.window.windowID != SDL_GetWindowID(window_)) continue;
        translate_sdl_event(ev, map, out);
    }
}

}  // namespace lf
