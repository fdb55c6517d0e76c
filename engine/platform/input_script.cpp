/*
 * Turns a text script into steps sorted by time, so that a frame can find its own with a binary
 * search. load reads the file within limits and hands its text to parse, which takes each line
 * through split_line, frame_number and read_action; the last appends to the script. The helpers
 * for lines and actions return their error as text, empty for success, and the first bad line ends
 * the parse. One line may become several steps whose order matters.
 */
#include "engine/platform/input_script.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>

namespace lf {

namespace {

using Kind = WindowInput::Kind;

// The whole word must be the number: `12x` yields 12 but stops short of the end, so it is refused.
// from_chars skips no leading spaces, takes no plus sign and ignores the locale.
template <class T>
bool number(const std::string& word, T& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// `120` or `120.4`: the frame and how far into it.
bool frame_number(const std::string& word, std::uint64_t& frame, double& fraction) {
    const auto dot = word.find('.');
    // `120.4` is cut into 120 and 4. Without a dot, `dot` is npos and substr takes the whole word.
    if (!number(word.substr(0, dot), frame)) return false;
    fraction = 0.0;
    if (dot == std::string::npos) return true;
    const std::string digits = word.substr(dot + 1);
    // Digits are checked first because from_chars would also take an exponent, as in `5e-1`.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    // A long run of nines can round up to 1.0, which is refused to keep the fraction below 1.
    return number("0." + digits, fraction) && fraction < 1.0;
}

// SDL's key names ("Return", "Escape", "Left"); a single letter in either case is that key.
key::Code key_named(const std::string& name) {
    // SDL's codes for letter keys are the lowercase characters, so `A` and `a` both give SDLK_a.
    if (name.size() == 1)
        return static_cast<key::Code>(std::tolower(static_cast<unsigned char>(name[0])));
    return SDL_GetKeyFromName(name.c_str());
}

// Fills `steps` from one line's words after the frame; the message when they do not fit.
std::string read_action(const std::vector<std::string>& w, const std::string& rest, ScriptStep step,
                        std::vector<ScriptStep>& steps) {
    const std::string& action = w[1];
    // The caller makes sure the action word exists, so w[1] is valid and the subtraction cannot
    // wrap.
    const std::size_t args = w.size() - 2;
    // An empty result means the count fits. It must be tested before w[2] or w[3] is read.
    auto want = [&](std::size_t n, const char* usage) -> std::string {
        return args == n ? std::string() : "\"" + action + "\" takes " + usage;
    };
    // Pushes a copy, so `step` can be changed for the next push without touching the steps already
    // added.
    auto add = [&](Kind kind) {
        step.input.kind = kind;
        steps.push_back(step);
    };
    // Takes whole numbers only: `3.5` fails because the int parse stops at the dot. On failure
    // `out` is left as it was.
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
        // `key` passes both tests and gives a press, then a release; `down` and `up` give one step
        // each.
        if (action != "up") add(Kind::KeyDown);
        if (action != "down") add(Kind::KeyUp);
        return {};
    }
    if (action == "move" || action == "click") {
        if (auto e = want(2, "x and y in window pixels"); !e.empty()) return e;
        if (!point(step.input.pos)) return "\"" + action + "\" takes whole pixels 0 or more";
        // A click is three steps at one position: the move, the press and the release.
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
        // The size travels in `pos`. point lets 0 through, so the minimum of 1 is checked here.
        if (!point(step.input.pos) || step.input.pos.x < 1 || step.input.pos.y < 1)
            return "\"resize\" takes whole pixels 1 or more";
        add(Kind::Resize);
        return {};
    }
    if (action == "screenshot") {
        if (rest.empty()) return "\"screenshot\" takes the path of the PNG to write";
        // A non-empty `shot` is what marks a screenshot; the step's input stays at its defaults
        // and is not injected.
        step.shot = rest;
        steps.push_back(step);
        return {};
    }
    return "unknown action \"" + action +
           "\" (key, down, up, move, click, wheel, pad, focus-lost, focus-gained, resize, "
           "screenshot, close)";
}

// One word of a line: its text (quotes taken off) and where it stood.
struct Word {
    // `begin` and `end` are offsets into the line, `end` one past the word. For a quoted word they
    // take in the quotes, so that parse can cut out the text as written.
    std::string text;
    std::size_t begin = 0, end = 0;
    bool quoted = false;
};

// A line's words. Words are separated by spaces or tabs; a word in double quotes may hold both
// and `#` (`\"` and `\\` inside stand for `"` and `\`); a `#` that begins a word starts a
// comment to the end of the line. The message when a quote is left open.
std::string split_line(const std::string& line, std::vector<Word>& words) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    // Counting the carriage return as blank lets files with CRLF line ends parse.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (;;) {
        while (i < n && blank(line[i])) ++i;
        // This is tested only where a word would begin, so `a#b` stays one word.
        if (i >= n || line[i] == '#') return {};
        Word w;
        w.begin = i;
        if (line[i] == '"') {
            w.quoted = true;
            for (++i;; ++i) {
                if (i >= n) return "a quote is not closed";
                if (line[i] == '"') break;
                // Only these two pairs lose their backslash; in a quoted `C:\dir` it is kept.
                if (line[i] == '\\' && i + 1 < n && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                w.text += line[i];
            }
            ++i;
            // `"a"b` is refused rather than read as one word or two.
            if (i < n && !blank(line[i])) return "a quoted word must end at a space";
        } else {
            while (i < n && !blank(line[i])) w.text += line[i++];
        }
        w.end = i;
        words.push_back(std::move(w));
    }
}

// Scripts are a few hundred lines; anything near this is not one.
constexpr std::uintmax_t kMaxScriptBytes = 4 << 20;

}  // namespace

std::optional<InputScript> InputScript::parse(std::istream& in, const std::string& name,
                                              std::string& error) {
    InputScript script;
    std::string line;
    for (int number_of_line = 1; std::getline(in, line); ++number_of_line) {
        auto fail = [&](const std::string& what) {
            error = name + ":" + std::to_string(number_of_line) + ": " + what;
            return std::nullopt;
        };
        std::vector<Word> words;
        if (const std::string e = split_line(line, words); !e.empty()) return fail(e);
        std::vector<std::string> w;
        for (const Word& word : words) w.push_back(word.text);
        if (w.empty()) continue;
        ScriptStep step;
        if (!frame_number(w[0], step.frame, step.fraction))
            return fail("expected a frame number 0 or more, got \"" + w[0] + "\"");
        // read_action indexes w[1] without checking, so it relies on this test.
        if (w.size() < 2) return fail("expected an action after the frame number");
        // A screenshot's path is one quoted word, or the rest of the line as written, spaces
        // included.
        std::string rest;
        // `120 screenshot my shot.png # last` gives `my shot.png`: the cut runs from the start of
        // the third word to the end of the last, which leaves the comment out. A lone quoted path
        // uses the word's text instead, without quotes and with its escapes resolved.
        if (words.size() == 3 && words[2].quoted)
            rest = words[2].text;
        else if (words.size() > 2)
            rest = line.substr(words[2].begin, words.back().end - words[2].begin);
        // Steps from earlier lines are already in `script`; it is local, so a failure drops them
        // with it.
        if (const std::string e = read_action(w, rest, step, script.steps_); !e.empty())
            return fail(e);
    }
    // `key` gives two steps with equal frame and fraction; an unstable sort could put the release
    // before the press.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const ScriptStep& a, const ScriptStep& b) {
                         return a.frame != b.frame ? a.frame < b.frame : a.fraction < b.fraction;
                     });
    return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& file,
                                             std::string& error) {
    auto fail = [&](const std::string& why) {
        error = file.string() + ": cannot read the input script: " + why;
        return std::nullopt;
    };
    // Without blocking (a FIFO would wait for a writer for ever), and only a regular file of a
    // script's size (a device would read without end).
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    std::string text;
    // The failures below fill `why` instead of returning, so they all reach the one close.
    std::string why;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = "it is a folder";
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else {
        char buf[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal interrupted the read before any data came, so it is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                break;
            }
            if (n == 0) break;
            // The limit counts the bytes read, not st_size, so a file that grows meanwhile is
            // stopped too. Exactly 4194304 bytes still pass.
            if (text.size() + std::size_t(n) > kMaxScriptBytes) {
                why = "larger than " + std::to_string(kMaxScriptBytes) + " bytes";
                break;
            }
            text.append(buf, std::size_t(n));
        }
    }
    ::close(fd);
    if (!why.empty()) return fail(why);
    std::istringstream in(text);
    return parse(in, file.string(), error);
}

std::span<const ScriptStep> InputScript::at(std::uint64_t frame) const {
    // With steps at frames 3, 5, 5 and 9, asking for 5 gives the middle two and asking for 4 gives
    // an empty span.
    const auto lo =
        std::lower_bound(steps_.begin(), steps_.end(), frame,
                         [](const ScriptStep& s, std::uint64_t f) { return s.frame < f; });
    auto hi = lo;
    while (hi != steps_.end() && hi->frame == frame) ++hi;
    // The span points into steps_, so it holds only while this script lives and its steps stay
    // unchanged.
    return {lo, hi};
}

}  // namespace lf
