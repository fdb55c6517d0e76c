#include "engine/platform/input_script.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace lf {

namespace {

using Kind = WindowInput::Kind;

template <class T>
bool number(const std::string& word, T& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// `120` or `120.4`: the frame and how far into it.
bool frame_number(const std::string& word, std::uint64_t& frame, double& fraction) {
    const auto dot = word.find('.');
    if (!number(word.substr(0, dot), frame)) return false;
    fraction = 0.0;
    if (dot == std::string::npos) return true;
    const std::string digits = word.substr(dot + 1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    return number("0." + digits, fraction) && fraction < 1.0;
}

// SDL's key names ("Return", "Escape", "Left"); a single letter in either case is that key.
key::Code key_named(const std::string& name) {
    if (name.size() == 1)
        return static_cast<key::Code>(std::tolower(static_cast<unsigned char>(name[0])));
    return SDL_GetKeyFromName(name.c_str());
}

// Fills `steps` from one line's words after the frame; the message when they do not fit.
std::string read_action(const std::vector<std::string>& w, const std::string& rest, ScriptStep step,
                        std::vector<ScriptStep>& steps) {
    const std::string& action = w[1];
    const std::size_t args = w.size() - 2;
    auto want = [&](std::size_t n, const char* usage) -> std::string {
        return args == n ? std::string() : "\"" + action + "\" takes " + usage;
    };
    auto add = [&](Kind kind) {
        step.input.kind = kind;
        steps.push_back(step);
    };
    auto point = [&](Vec2& out) -> bool {
        int x = 0, y = 0;
        if (!number(w[2], x) || !number(w[3], y) || x < 0 || y < 0) return false;
        out = {double(x), double(y)};
        return true;
    };

    if (action == "key" || action == "down" || action == "up") {
        if (auto e = want(1, "one SDL key name, such as Return or a"); !e.empty()) return e;
        step.input.key = key_named(w[2]);
        if (step.input.key == SDLK_UNKNOWN) return "no key named \"" + w[2] + "\"";
        if (action != "up") add(Kind::KeyDown);
        if (action != "down") add(Kind::KeyUp);
        return {};
    }
    if (action == "move" || action == "click") {
        if (auto e = want(2, "x and y in window pixels"); !e.empty()) return e;
        if (!point(step.input.pos)) return "\"" + action + "\" takes whole pixels 0 or more";
        add(Kind::PointerMove);
        if (action == "click") {
            step.input.button = SDL_BUTTON_LEFT;
            add(Kind::ButtonDown);
            add(Kind::ButtonUp);
        }
        return {};
    }
    if (action == "wheel") {
        if (auto e = want(1, "one number, positive for up"); !e.empty()) return e;
        if (!number(w[2], step.input.wheel) || step.input.wheel == 0)
            return "\"wheel\" takes a number other than 0, got \"" + w[2] + "\"";
        add(Kind::Wheel);
        return {};
    }
    if (action == "pad") {
        if (auto e = want(1, "one SDL button name, such as a or dpleft"); !e.empty()) return e;
        step.input.button = SDL_GameControllerGetButtonFromString(w[2].c_str());
        if (step.input.button == SDL_CONTROLLER_BUTTON_INVALID)
            return "no gamepad button named \"" + w[2] + "\"";
        add(Kind::PadDown);
        add(Kind::PadUp);
        return {};
    }
    if (action == "focus-lost" || action == "focus-gained" || action == "close") {
        if (auto e = want(0, "nothing"); !e.empty()) return e;
        add(action == "close"        ? Kind::Close
            : action == "focus-lost" ? Kind::FocusLost
                                     : Kind::FocusGained);
        return {};
    }
    if (action == "resize") {
        if (auto e = want(2, "a width and a height in pixels"); !e.empty()) return e;
        if (!point(step.input.pos) || step.input.pos.x < 1 || step.input.pos.y < 1)
            return "\"resize\" takes whole pixels 1 or more";
        add(Kind::Resize);
        return {};
    }
    if (action == "screenshot") {
        if (rest.empty()) return "\"screenshot\" takes the path of the PNG to write";
        step.shot = rest;
        steps.push_back(step);
        return {};
    }
    return "unknown action \"" + action +
           "\" (key, down, up, move, click, wheel, pad, focus-lost, focus-gained, resize, "
           "screenshot, close)";
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::istream& in, const std::string& name,
                                              std::string& error) {
    InputScript script;
    std::string line;
    for (int number_of_line = 1; std::getline(in, line); ++number_of_line) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number_of_line) + ": " + what;
            return std::nullopt;
        };
        ScriptStep step;
        if (!frame_number(w[0], step.frame, step.fraction))
            return fail("expected a frame number 0 or more, got \"" + w[0] + "\"");
        if (w.size() < 2) return fail("expected an action after the frame number");
        // The screenshot path is the rest of the line, spaces included.
        std::string rest;
        std::istringstream after(line);
        after >> w[0] >> w[1];
        if (std::getline(after >> std::ws, rest)) rest.erase(rest.find_last_not_of(" \t\r") + 1);
        if (const std::string e = read_action(w, rest, step, script.steps_); !e.empty())
            return fail(e);
    }
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const ScriptStep& a, const ScriptStep& b) {
                         return a.frame != b.frame ? a.frame < b.frame : a.fraction < b.fraction;
                     });
    return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file,
                                             std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot read the input script";
        return std::nullopt;
    }
    return parse(in, file.string(), error);
}

std::span<const ScriptStep> InputScript::at(std::uint64_t frame) const {
    const auto lo =
        std::lower_bound(steps_.begin(), steps_.end(), frame,
                         [](const ScriptStep& s, std::uint64_t f) { return s.frame < f; });
    auto hi = lo;
    while (hi != steps_.end() && hi->frame == frame) ++hi;
    return {lo, hi};
}

}  // namespace lf
