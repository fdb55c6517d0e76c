/*
 * Translates key codes and gamepad button numbers to and from text through two constant tables,
 * whose rows pair a number with a stored name and a display label. Letters and digits have no
 * rows: plain_char picks them out and the character itself becomes the text. The other lookups
 * scan a table from the top and take the first match, so codes and names must stay unique within
 * their table. What key_name and pad_name write, key_from_name and pad_from_name read back to the
 * same number; labels are for display and need not read back.
 */
#include "engine/input/key_names.hpp"

#include <array>
#include <cctype>

namespace lf {

namespace {

struct Named {
    key::Code code;
    const char* name;   // as a settings file writes it
    const char* label;  // as a hint shows it
};

// The added bit 30 keeps scancodes apart from character codes: scancode 57 would otherwise equal
// '9', which is also 57.
constexpr key::Code sc(int scancode) {
    return key::scancode_key(scancode);
}

// The keys a player may reach for besides letters and digits, under SDL's names.
constexpr std::array kNamed{
    Named{key::Return, "Return", "Enter"},
    Named{key::Escape, "Escape", "Esc"},
    Named{key::Backspace, "Backspace", "Backspace"},
    Named{key::Tab, "Tab", "Tab"},
    Named{key::Space, "Space", "Space"},
    Named{'`', "`", "`"},
    Named{'-', "-", "-"},
    Named{'=', "=", "="},
    Named{'[', "[", "["},
    Named{']', "]", "]"},
    Named{'\\', "\\", "\\"},
    Named{';', "Semicolon", ";"},
    Named{'\'', "'", "'"},
    Named{',', "Comma", ","},
    Named{'.', ".", "."},
    Named{'/', "/", "/"},
    Named{127, "Delete", "Del"},
    Named{sc(57), "CapsLock", "Caps"},
    Named{sc(58), "F1", "F1"},
    Named{sc(59), "F2", "F2"},
    Named{sc(60), "F3", "F3"},
    Named{sc(61), "F4", "F4"},
    Named{sc(62), "F5", "F5"},
    Named{sc(63), "F6", "F6"},
    Named{sc(64), "F7", "F7"},
    Named{sc(65), "F8", "F8"},
    Named{sc(66), "F9", "F9"},
    Named{sc(67), "F10", "F10"},
    Named{key::F11, "F11", "F11"},
    Named{key::F12, "F12", "F12"},
    Named{sc(73), "Insert", "Ins"},
    Named{key::Home, "Home", "Home"},
    Named{key::PageUp, "PageUp", "PgUp"},
    Named{key::End, "End", "End"},
    Named{key::PageDown, "PageDown", "PgDn"},
    Named{key::Right, "Right", "→"},
    Named{key::Left, "Left", "←"},
    Named{key::Down, "Down", "↓"},
    Named{key::Up, "Up", "↑"},
    Named{sc(84), "Keypad /", "Num /"},
    Named{sc(85), "Keypad *", "Num *"},
    Named{sc(86), "Keypad -", "Num -"},
    Named{sc(87), "Keypad +", "Num +"},
    Named{key::KeypadEnter, "Keypad Enter", "Num Enter"},
    Named{sc(89), "Keypad 1", "Num 1"},
    Named{sc(90), "Keypad 2", "Num 2"},
    Named{sc(91), "Keypad 3", "Num 3"},
    Named{sc(92), "Keypad 4", "Num 4"},
    Named{sc(93), "Keypad 5", "Num 5"},
    Named{sc(94), "Keypad 6", "Num 6"},
    Named{sc(95), "Keypad 7", "Num 7"},
    Named{sc(96), "Keypad 8", "Num 8"},
    Named{sc(97), "Keypad 9", "Num 9"},
    Named{sc(98), "Keypad 0", "Num 0"},
    Named{sc(99), "Keypad .", "Num ."},
    Named{sc(224), "Left Ctrl", "LCtrl"},
    Named{sc(225), "Left Shift", "LShift"},
    Named{sc(226), "Left Alt", "LAlt"},
    Named{sc(228), "Right Ctrl", "RCtrl"},
    Named{sc(229), "Right Shift", "RShift"},
    Named{sc(230), "Right Alt", "RAlt"},
};

// Labels may hold arrows, which take several bytes in UTF-8, so a label's size() is not its width
// in characters.
struct NamedPad {
    int button;
    const char* name;
    const char* label;
};

// SDL's game controller button numbering and names.
constexpr std::array kPad{
    NamedPad{0, "a", "A"},
    NamedPad{1, "b", "B"},
    NamedPad{2, "x", "X"},
    NamedPad{3, "y", "Y"},
    NamedPad{4, "back", "Back"},
    NamedPad{5, "guide", "Guide"},
    NamedPad{6, "start", "Start"},
    NamedPad{7, "leftstick", "LS"},
    NamedPad{8, "rightstick", "RS"},
    NamedPad{9, "leftshoulder", "LB"},
    NamedPad{10, "rightshoulder", "RB"},
    NamedPad{11, "dpup", "D-pad ↑"},
    NamedPad{12, "dpdown", "D-pad ↓"},
    NamedPad{13, "dpleft", "D-pad ←"},
    NamedPad{14, "dpright", "D-pad →"},
};

// Ignores case one byte at a time. The casts to unsigned char are needed because tolower is
// undefined for negative values other than EOF, which a signed char can hold for bytes above 127.
bool same_name(std::string_view a, std::string_view b) {
    // Equal lengths make the shared index below valid for both views, and stop a prefix such as
    // "F1" from matching "F10".
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Holds for lower-case letters only, so a code of 'A' (65) is not plain; key_from_name lowers its
// input before asking.
bool plain_char(key::Code k) {
    return (k >= 'a' && k <= 'z') || (k >= '0' && k <= '9');
}

}  // namespace

std::optional<key::Code> key_from_name(std::string_view name) {
    if (name.size() == 1) {
        // "A" and "a" both become 97 and return here, while a single character such as "[" fails
        // plain_char and goes on to the table.
        const auto c = static_cast<key::Code>(std::tolower(static_cast<unsigned char>(name[0])));
        if (plain_char(c)) return c;
    }
    // Only stored names are compared, not labels: "escape" finds the Escape key, "Esc" finds
    // nothing.
    for (const Named& n : kNamed)
        if (same_name(name, n.name)) return n.code;
    // SDL's own spellings of the two keys written by name here.
    if (name == ";") return ';';
    if (name == ",") return ',';
    return std::nullopt;
}

std::string key_name(key::Code k) {
    if (plain_char(k)) return std::string(1, static_cast<char>(k));
    for (const Named& n : kNamed)
        if (n.code == k) return n.name;
    // An empty result marks a key that cannot be stored by name, so check for it before writing
    // the name out.
    return {};
}

std::string key_label(key::Code k) {
    if (plain_char(k))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(k))));
    for (const Named& n : kNamed)
        if (n.code == k) return n.label;
    // A visible placeholder, unlike the empty string key_name gives for the same unknown key.
    return "?";
}

std::optional<int> pad_from_name(std::string_view name) {
    for (const NamedPad& p : kPad)
        if (same_name(name, p.name)) return p.button;
    // Covers key names as well: "Return" is no button, so the two kinds of name need their own
    // lookups.
    return std::nullopt;
}

std::string pad_name(int button) {
    for (const NamedPad& p : kPad)
        if (p.button == button) return p.name;
    return {};
}

std::string pad_label(int button) {
    for (const NamedPad& p : kPad)
        if (p.button == button) return p.label;
    return "?";
}

}  // namespace lf
