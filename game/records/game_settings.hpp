// What the player sets on the gameplay page: keys, note speed, judgement, language, display.
// Each section of config.ini is read and written here, one function a section, so the settings
// file's reader only hands over (section, key, value) triples.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_map.hpp"

namespace lanefall {

// The lanes' and the retry key's input actions.
inline constexpr const char* kLeftLane = "a";
inline constexpr const char* kRightLane = "d";
inline constexpr const char* kRetryAction = "retry";

// What a key or button is bound to, as the player sets it.
enum class Binding { left, right, retry };

// [controls]: keys and gamepad buttons per lane, and the retry key.
struct ControlSettings {
    static constexpr std::size_t kKeysPerLane = 3;
    static constexpr std::size_t kPadsPerLane = 2;
    std::vector<lf::key::Code> left{lf::key::A, lf::key::F, lf::key::Left};
    std::vector<lf::key::Code> right{lf::key::D, lf::key::J, lf::key::Right};
    std::vector<int> pad_left{lf::pad::LeftShoulder, lf::pad::DpadLeft};
    std::vector<int> pad_right{lf::pad::RightShoulder, lf::pad::DpadRight};
    std::vector<lf::key::Code> retry{'`'};

    std::vector<lf::key::Code>& keys(Binding b);
    const std::vector<lf::key::Code>& keys(Binding b) const;
    // Where a key is bound now, if anywhere.
    std::optional<Binding> key_owner(lf::key::Code k) const;
    std::optional<Binding> pad_owner(int button) const;
    bool operator==(const ControlSettings&) const = default;
};

// Keys that belong to the window or to backing out, never to a lane.
bool key_reserved(lf::key::Code k);

enum class Judgement { standard, strict };

// [play]
struct PlayPrefs {
    static constexpr double kDefaultNoteTime = 1.3;  // seconds a note is in sight
    static constexpr double kMinNoteTime = 0.25;
    static constexpr double kMaxNoteTime = 2.0;
    static constexpr double kNoteTimeStep = 0.05;
    double note_time_s = kDefaultNoteTime;
    Judgement judgement = Judgement::standard;
    bool operator==(const PlayPrefs&) const = default;
};

// [interface]
struct InterfacePrefs {
    std::string language = "zh";  // "zh" or "en"
    bool operator==(const InterfacePrefs&) const = default;
};

// [display]
struct DisplayPrefs {
    static constexpr int kMinFps = 30;
    static constexpr int kMaxFps = 1000;
    bool fullscreen = false;
    bool vsync = true;  // pace by the display; `fps` caps the frames when off
    int fps = 60;
    bool timing_meter = true;
    bool operator==(const DisplayPrefs&) const = default;
};

struct GameSettings {
    ControlSettings controls;
    PlayPrefs play;
    InterfacePrefs interface;
    DisplayPrefs display;
    bool operator==(const GameSettings&) const = default;
};

// Takes one (section, key, value) of config.ini into `s` when it belongs to these settings.
// A value it cannot use leaves that setting at its default and appends one line naming the fault
// to `faults`. Returns false for a section these settings do not hold.
bool read_setting(GameSettings& s, std::string_view section, std::string_view key,
                  std::string_view value, std::vector<std::string>& faults);
// After every line is read: a key or button bound to two things keeps only its first binding
// (left lane, right lane, retry, in that order), the later list falling back to its default,
// and to all defaults if that still clashes; one line in `faults` for each.
void settle_controls(ControlSettings& c, std::vector<std::string>& faults);
// The four sections, [controls], [play], [interface], [display], in that order.
std::string settings_to_ini(const GameSettings& s);

// Binds the lanes' and the retry key's actions in `map` to these keys and buttons, replacing
// whatever they were bound to.
void bind_controls(lf::InputMap& map, const ControlSettings& c);

// The first key of a binding as the key hints show it ("A", "←").
std::string key_hint(const ControlSettings& c, Binding b);

// The note speed as the page steps it: within range, on the 0.05 s grid.
double snap_note_time(double seconds);

}  // namespace lanefall
