/*
 * Opens the SDL window with its renderer and turns SDL's event queue into WindowEvents. create()
 * makes the window, the renderer and the controllers in that order, and the destructor takes them
 * down in reverse. poll() drains the queue, handles controllers coming and going itself, and
 * passes the rest to translate_sdl_event(), which takes pointer positions from points through
 * pixels to the canvas. inject() builds SDL events from scripted input and queues them, so they
 * take the same path through poll() as real ones.
 */
#include "engine/platform/sdl_window.hpp"

#include <filesystem>

#include "engine/log/log.hpp"

namespace lf {

RendererChoice resolve_renderer(RendererChoice choice) {
    if (choice != RendererChoice::Auto) return choice;
    // A DRM render node is what a real GPU offers; without one, OpenGL would be llvmpipe.
    std::error_code ec;
    // When /dev/dri cannot be opened, the error code makes this the end iterator, so the loop is
    // skipped and Software is chosen. An entry such as renderD128 picks Gpu; card0 alone does not.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().starts_with("renderD")) return RendererChoice::Gpu;
    return RendererChoice::Software;
}

// Quit, close and resize only set flags in `out` and return false, because the result speaks of
// input alone.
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
            // A held key repeats as further SDL_KEYDOWN events; they stay presses, marked as echo
            // so that receivers can tell them from the first.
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
            e.pos = map.to_canvas(ev.wheel.mouseX, ev.wheel.mouseY);
            // Flipped scrolling reports the opposite sign, so it is negated: a flipped -0.5
            // becomes 0.5. preciseY keeps the fractions of smooth wheels.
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
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.input.push_back(InputEvent::focus_gained());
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
    // Owned from the start, so a failing return below lets the destructor free what was already
    // made. make_unique cannot reach the private constructor.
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
    // Controllers plugged in before now. SDL may announce them as added events too, and
    // open_controller() skips those it already holds.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) w->open_controller(i);
    return w;
}

SdlWindow::~SdlWindow() {
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    // The renderer has to go before its window. Left to member destruction it would outlive
    // SDL_DestroyWindow(), since members are destroyed after this body.
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

void SdlWindow::open_controller(int device_index) {
    if (!SDL_IsGameController(device_index)) return;
    // A device index shifts as controllers come and go, while the instance id stays with one
    // connection, so the map is keyed by the id.
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // Opening a controller twice would raise SDL's reference count, while the map closes it only
    // once.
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
    // The desktop flag includes the plain fullscreen bit, so the test is true for either kind of
    // fullscreen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log_error("cannot switch fullscreen: %s", SDL_GetError());
}

double SdlWindow::refresh_rate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // SDL gives a refresh rate of 0 when it does not know it; that and a failed query fall back to
    // 60, so the result is above zero.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60.0;
}

void SdlWindow::inject(const WindowInput& in) {
    using Kind = WindowInput::Kind;
    if (in.kind == Kind::Resize) {
        // A real resize: SDL reports it through its own events, as when the player drags.
        SDL_SetWindowSize(window_, int(in.pos.x), int(in.pos.y));
        return;
    }
    // Window pixels to SDL's points, the inverse of what poll() applies.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 px = pixel_size();
    // With a window 1280 points wide and 2560 pixels across, sx is 0.5: pixel 600 becomes point
    // 300, which poll() doubles back to 600. Points are whole numbers here, so pixel 601 also ends
    // as 600.
    const double sx = ww > 0 ? ww / px.x : 1.0, sy = wh > 0 ? wh / px.y : 1.0;
    const Uint32 id = SDL_GetWindowID(window_);
    // Zeroed, so fields not set below have known values: a scripted key has no repeat and no
    // modifiers, and arrives as a first press without shift.
    SDL_Event ev{};
    switch (in.kind) {
        case Kind::KeyDown:
        case Kind::KeyUp:
            ev.type = in.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.windowID = id;
            ev.key.state = in.kind == Kind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            ev.key.keysym.sym = in.key;
            ev.key.keysym.scancode = SDL_GetScancodeFromKey(in.key);
            break;
        case Kind::PointerMove:
            // Kept for the wheel, which turns where the last scripted move left the pointer.
            // Buttons bring their own position and leave this one alone.
            scripted_pointer_ = {int(in.pos.x * sx), int(in.pos.y * sy)};
            ev.type = SDL_MOUSEMOTION;
            ev.motion.windowID = id;
            ev.motion.x = scripted_pointer_.x;
            ev.motion.y = scripted_pointer_.y;
            break;
        case Kind::ButtonDown:
        case Kind::ButtonUp:
            ev.type = in.kind == Kind::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            ev.button.windowID = id;
            ev.button.button = Uint8(in.button);
            ev.button.state = in.kind == Kind::ButtonDown ? SDL_PRESSED : SDL_RELEASED;
            ev.button.clicks = 1;
            ev.button.x = int(in.pos.x * sx);
            ev.button.y = int(in.pos.y * sy);
            break;
        case Kind::Wheel:
            ev.type = SDL_MOUSEWHEEL;
            ev.wheel.windowID = id;
            ev.wheel.y = in.wheel > 0 ? 1 : -1;
            // translate_sdl_event() reads this value, so a turn of 0.25 arrives whole; y holds
            // only a direction.
            ev.wheel.preciseY = float(in.wheel);
            ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            ev.wheel.mouseX = scripted_pointer_.x;
            ev.wheel.mouseY = scripted_pointer_.y;
            break;
        case Kind::PadDown:
        case Kind::PadUp:
            ev.type = in.kind == Kind::PadDown ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
            ev.cbutton.button = Uint8(in.button);
            ev.cbutton.state = in.kind == Kind::PadDown ? SDL_PRESSED : SDL_RELEASED;
            break;
        case Kind::FocusLost:
        case Kind::FocusGained:
        case Kind::Close:
            ev.type = SDL_WINDOWEVENT;
            // poll() drops window events whose id is not this window's, so focus and close need it
            // set.
            ev.window.windowID = id;
            ev.window.event = in.kind == Kind::Close       ? SDL_WINDOWEVENT_CLOSE
                              : in.kind == Kind::FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                                                           : SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        case Kind::Resize:
            return;
    }
    if (SDL_PushEvent(&ev) < 0) log_error("cannot queue scripted input: %s", SDL_GetError());
}

void SdlWindow::poll(WindowEvents& out, const ContentScale& view) {
    // One mapping serves the whole call. `out` is added to, not cleared, so a caller reusing it
    // clears it first.
    PointerMapping map;
    map.view = view;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Vec2 px = pixel_size();
    // A window without a size keeps the scale of 1, which avoids dividing by zero.
    if (ww > 0 && wh > 0) map.points_to_pixels = {px.x / ww, px.y / wh};
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_CONTROLLERDEVICEADDED) {
            // For an added device `which` is a device index, for a removed one the instance id
            // that keys the map.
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
        // The window system may have dropped what the window showed.
        if (ev.type == SDL_WINDOWEVENT && (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                           ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                                           ev.window.event == SDL_WINDOWEVENT_RESTORED ||
                                           ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            renderer().invalidate();
        translate_sdl_event(ev, map, out);
    }
}

}  // namespace lf
