/*
 * Reads config.ini values into GameSettings one at a time, writes them back as text and hands the
 * controls to the input map. read_setting checks a single value and adds a line to `faults` when
 * it is refused, leaving the setting as it was. Clashes between lists can only be judged once
 * every line is in, so settle_controls belongs after the last read_setting and before
 * bind_controls. Text from settings_to_ini uses the section names, keys and separators that
 * read_setting takes.
 */
#include "game/records/game_settings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/input/key_names.hpp"

namespace lanefall {

namespace {

// Returns a view into the same text, so the text must outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// "a, f, Left" as its parts; an empty value is an empty list.
std::vector<std::string_view> split_list(std::string_view v) {
    std::vector<std::string_view> out;
    v = trim(v);
    if (v.empty()) return out;
    while (true) {
        const auto comma = v.find(',');
        // Without a comma, substr takes all that is left. Empty parts are kept: "a,,f" gives three
        // parts and "a," gives two, the last one empty.
        out.push_back(trim(v.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
    return out;
}

std::string fault(std::string_view section, std::string_view key, std::string_view value,
                  std::string_view why) {
    return "config.ini [" + std::string(section) + "] " + std::string(key) + " = \"" +
           std::string(value) + "\": " + std::string(why) + "; the default is used";
}

// A list of key names, each known, none reserved, none twice, at most `most`.
template <typename Code, typename FromName>
std::optional<std::vector<Code>> read_list(std::string_view value, std::size_t most,
                                           FromName from_name, bool keys, std::string* why) {
    // Collected apart from the settings, so a bad part anywhere in the list leaves the caller's
    // old list whole.
    std::vector<Code> out;
    for (std::string_view part : split_list(value)) {
        const auto code = from_name(part);
        if (!code) {
            *why = "no key is called \"" + std::string(part) + "\"";
            return std::nullopt;
        }
        // `keys` is true for keyboard lists only. Pad buttons have no reserved codes, and unlike
        // keys their list may be empty.
        if (keys && key_reserved(static_cast<lf::key::Code>(*code))) {
            *why = std::string(part) + " belongs to the window and cannot be bound";
            return std::nullopt;
        }
        if (std::find(out.begin(), out.end(), *code) != out.end()) {
            *why = std::string(part) + " is listed twice";
            return std::nullopt;
        }
        out.push_back(static_cast<Code>(*code));
    }
    // Counted after every part has been read, so an unknown or repeated name is reported before an
    // overlong list.
    if (out.size() > most) {
        *why = "at most " + std::to_string(most) + " may be bound";
        return std::nullopt;
    }
    if (out.empty() && keys) {
        *why = "a key is needed";
        return std::nullopt;
    }
    return out;
}

// Case matters: "True" is neither and gives nullopt.
std::optional<bool> read_bool(std::string_view v) {
    if (v == "true" || v == "1" || v == "on" || v == "yes") return true;
    if (v == "false" || v == "0" || v == "off" || v == "no") return false;
    return std::nullopt;
}

template <typename T>
std::optional<T> read_number(std::string_view v) {
    T out{};
    const char* end = v.data() + v.size();
    const auto [stop, ec] = std::from_chars(v.data(), end, out);
    // The whole text must be used up: "60fps" stops at the f and is refused, as is "60.5" when T
    // is int. An empty value fails too.
    if (ec != std::errc() || stop != end) return std::nullopt;
    return out;
}

// Joined with the comma that split_list cuts at.
std::string key_list(const std::vector<lf::key::Code>& keys) {
    std::string out;
    for (lf::key::Code k : keys) {
        if (!out.empty()) out += ", ";
        out += lf::key_name(k);
    }
    return out;
}

std::string pad_list(const std::vector<int>& pads) {
    std::string out;
    for (int p : pads) {
        if (!out.empty()) out += ", ";
        out += lf::pad_name(p);
    }
    return out;
}

const char* bool_text(bool b) {
    return b ? "true" : "false";
}

bool read_controls(ControlSettings& c, std::string_view key, std::string_view value,
                   std::string* why) {
    const ControlSettings defaults;
    if (key == "left" || key == "right" || key == "retry") {
        // Retry takes a single key, the lanes up to kKeysPerLane.
        const std::size_t most = key == "retry" ? 1 : ControlSettings::kKeysPerLane;
        auto keys = read_list<lf::key::Code>(value, most, lf::key_from_name, true, why);
        if (!keys) return false;
        (key == "left" ? c.left : key == "right" ? c.right : c.retry) = *keys;
        return true;
    }
    if (key == "pad_left" || key == "pad_right") {
        auto pads =
            read_list<int>(value, ControlSettings::kPadsPerLane, lf::pad_from_name, false, why);
        // `why` has been filled by read_list at this point, and the old buttons stay.
        if (!pads) return false;
        (key == "pad_left" ? c.pad_left : c.pad_right) = *pads;
        return true;
    }
    *why = "no such setting";
    return false;
}

}  // namespace

// Whatever is neither left nor right gives the retry list. The reference is to the member itself,
// so changes through it change the settings.
std::vector<lf::key::Code>& ControlSettings::keys(Binding b) {
    return b == Binding::left ? left : b == Binding::right ? right : retry;
}
const std::vector<lf::key::Code>& ControlSettings::keys(Binding b) const {
    return b == Binding::left ? left : b == Binding::right ? right : retry;
}

// Asks left, then right, then retry, and the first match wins. After settle_controls a key has at
// most one owner, so the order no longer matters.
std::optional<Binding> ControlSettings::key_owner(lf::key::Code k) const {
    for (Binding b : {Binding::left, Binding::right, Binding::retry})
        if (std::find(keys(b).begin(), keys(b).end(), k) != keys(b).end()) return b;
    return std::nullopt;
}

// Pads have lists for the two lanes only, so retry is never the answer.
std::optional<Binding> ControlSettings::pad_owner(int button) const {
    if (std::find(pad_left.begin(), pad_left.end(), button) != pad_left.end()) return Binding::left;
    if (std::find(pad_right.begin(), pad_right.end(), button) != pad_right.end())
        return Binding::right;
    return std::nullopt;
}

// Only the first key of the list is shown, and an empty list gives an empty text.
std::string key_hint(const ControlSettings& c, Binding b) {
    const auto& keys = c.keys(b);
    return keys.empty() ? std::string() : lf::key_label(keys.front());
}

// read_list refuses these for every binding.
bool key_reserved(lf::key::Code k) {
    return k == lf::key::Escape || k == lf::key::F11 || k == lf::key::F12;
}

double snap_note_time(double seconds) {
    // Must come first: clamp would let a NaN through, and rounding would keep it.
    if (!std::isfinite(seconds)) return PlayPrefs::kDefaultNoteTime;
    const double v = std::clamp(seconds, PlayPrefs::kMinNoteTime, PlayPrefs::kMaxNoteTime);
    // Divides into steps, rounds to the nearest whole step and scales back, so the result can
    // still differ from the decimal value in its last bits.
    return std::round(v / PlayPrefs::kNoteTimeStep) * PlayPrefs::kNoteTimeStep;
}

// False means only that the section is unknown, and no fault is added then. An unknown key or a
// bad value in a known section returns true with a fault. The fault says the default is used,
// which holds when `s` came in with defaults and no earlier line had set the same key.
bool read_setting(GameSettings& s, std::string_view section, std::string_view key,
                  std::string_view value, std::vector<std::string>& faults) {
    value = trim(value);
    std::string why;
    bool ok = true;
    if (section == "controls") {
        ok = read_controls(s.controls, key, value, &why);
    } else if (section == "play") {
        if (key == "note_time_s") {
            const auto v = read_number<double>(value);
            // The small margin lets through a limit that is off by a rounding error;
            // snap_note_time then clamps it back into range. An empty `v` ends the test before it
            // is read.
            ok = v && std::isfinite(*v) && *v >= PlayPrefs::kMinNoteTime - 1e-9 &&
                 *v <= PlayPrefs::kMaxNoteTime + 1e-9;
            if (ok)
                s.play.note_time_s = snap_note_time(*v);
            else
                why = "not a time from 0.25 to 2 seconds";
        } else if (key == "judgement") {
            ok = value == "standard" || value == "strict";
            if (ok)
                s.play.judgement = value == "strict" ? Judgement::strict : Judgement::standard;
            else
                why = "neither standard nor strict";
        } else {
            ok = false;
            why = "no such setting";
        }
    } else if (section == "interface") {
        // Key and value are judged together, so the text below has to find out which of them was
        // wrong.
        ok = key == "language" && (value == "zh" || value == "en");
        if (ok)
            s.interface.language = std::string(value);
        else
            why = key == "language" ? "neither zh nor en" : "no such setting";
    } else if (section == "display") {
        if (key == "fps") {
            const auto v = read_number<int>(value);
            // from_chars has already refused fractions and numbers too large for an int, so only
            // the range is left to test.
            ok = v && *v >= DisplayPrefs::kMinFps && *v <= DisplayPrefs::kMaxFps;
            if (ok)
                s.display.fps = *v;
            else
                why = "not a whole number of frames from 30 to 1000";
        } else if (key == "fullscreen" || key == "vsync" || key == "timing_meter") {
            const auto v = read_bool(value);
            ok = v.has_value();
            if (ok)
                (key == "fullscreen" ? s.display.fullscreen
                 : key == "vsync"    ? s.display.vsync
                                     : s.display.timing_meter) = *v;
            else
                why = "neither true nor false";
        } else {
            ok = false;
            why = "no such setting";
        }
    } else {
        // Left to the caller, without a fault.
        return false;
    }
    if (!ok) faults.push_back(fault(section, key, value, why));
    return true;
}

// Works on one pair of lists at a time. A clash puts one list of the pair back to its default and
// adds a fault; lists without a clash are left alone.
void settle_controls(ControlSettings& c, std::vector<std::string>& faults) {
    const ControlSettings defaults;
    auto clash = [](const auto& a, const auto& b) {
        return std::any_of(a.begin(), a.end(),
                           [&](auto k) { return std::find(b.begin(), b.end(), k) != b.end(); });
    };
    // Of two lists that share a key, the one the file changed gives way (the later when both
    // did); the defaults never clash among themselves.
    auto settle = [&](auto& earlier, const auto& earlier_default, const char* earlier_name,
                      auto& later, const auto& later_default, const char* later_name,
                      const char* what) {
        if (!clash(earlier, later)) return;
        // If the file moved left onto a default key of right and did not touch right, right equals
        // its default and left gives way. If it changed both, right gives way.
        const bool later_gives = later != later_default;
        auto& victim = later_gives ? later : earlier;
        // The text is made before `victim` is overwritten, so the fault shows what the file asked
        // for. `what` decides whether the codes are named as keys or as pad buttons.
        const std::string list =
            later_gives ? (std::string(what) == "key" ? key_list(later) : pad_list(later))
                        : (std::string(what) == "key" ? key_list(earlier) : pad_list(earlier));
        faults.push_back("config.ini [controls] " +
                         std::string(later_gives ? later_name : earlier_name) + " = \"" + list +
                         "\": a " + what + " is bound twice; the default is used");
        victim = later_gives ? later_default : earlier_default;
    };
    // Pairs are taken in this order and not gone over again, though a list put back to its default
    // may meet one that was settled before.
    settle(c.left, defaults.left, "left", c.right, defaults.right, "right", "key");
    settle(c.left, defaults.left, "left", c.retry, defaults.retry, "retry", "key");
    settle(c.right, defaults.right, "right", c.retry, defaults.retry, "retry", "key");
    settle(c.pad_left, defaults.pad_left, "pad_left", c.pad_right, defaults.pad_right, "pad_right",
           "button");
    // Say the file gives left a default key of right, and right the default key of retry. Left and
    // right do not clash at first; then right meets retry and goes back to its default, which
    // holds the key left took. Only this last test sees that.
    if (clash(c.left, c.right) || clash(c.left, c.retry) || clash(c.right, c.retry) ||
        clash(c.pad_left, c.pad_right)) {
        faults.push_back("config.ini [controls]: the keys still clash; all keys are the defaults");
        // All lists go back, pads included, even when only keys clash. The defaults share nothing,
        // so this always ends the matter.
        c = defaults;
    }
}

// Writes every setting, including those still at their defaults.
std::string settings_to_ini(const GameSettings& s) {
    std::string out;
    out += "[controls]\nleft = " + key_list(s.controls.left) +
           "\nright = " + key_list(s.controls.right) +
           "\npad_left = " + pad_list(s.controls.pad_left) +
           "\npad_right = " + pad_list(s.controls.pad_right) +
           "\nretry = " + key_list(s.controls.retry) + "\n";
    char time[32];
    // Snapped again here, so a time set elsewhere is also written as a finite value on a step; two
    // decimals then fit the buffer easily.
    std::snprintf(time, sizeof time, "%.2f", snap_note_time(s.play.note_time_s));
    out += "\n[play]\nnote_time_s = " + std::string(time) +
           "\njudgement = " + (s.play.judgement == Judgement::strict ? "strict" : "standard") +
           "\n";
    out += "\n[interface]\nlanguage = " + s.interface.language + "\n";
    out += "\n[display]\nfullscreen = " + std::string(bool_text(s.display.fullscreen)) +
           "\nvsync = " + bool_text(s.display.vsync) + "\nfps = " + std::to_string(s.display.fps) +
           "\ntiming_meter = " + bool_text(s.display.timing_meter) + "\n";
    return out;
}

void bind_controls(lf::InputMap& map, const ControlSettings& c) {
    // All three actions are cleared before anything is bound; clearing afterwards would take away
    // the new bindings. Retry gets keys only, since no pad list exists for it.
    for (const char* a : {kLeftLane, kRightLane, kRetryAction}) map.clear(a);
    for (lf::key::Code k : c.left) map.bind_key(kLeftLane, k);
    for (lf::key::Code k : c.right) map.bind_key(kRightLane, k);
    for (lf::key::Code k : c.retry) map.bind_key(kRetryAction, k);
    for (int p : c.pad_left) map.bind_gamepad(kLeftLane, p);
    for (int p : c.pad_right) map.bind_gamepad(kRightLane, p);
}

}  // namespace lanefall
