/*
 * Reads argv in two passes. CLI11 first fills a table of options, writing switches and plain
 * strings straight into Launch and leaving the values that need converting as text in Flags. A
 * second pass turns that text into numbers, a window size, a loaded replay or an input script, and
 * stops at the first fault with one message. The man page entries come from walking the same table
 * without parsing anything, so an option added to the table reaches the parser and the page
 * together.
 */
#include "app/command_line.hpp"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <regex>

#include "engine/log/log.hpp"
#include "game/app/version.hpp"
#include "game/records/world_scr.hpp"
#include "game/replay/replay_store.hpp"
#include "game/replay/run_plan.hpp"

namespace lanefall {

namespace {

// Whole text as a number of type T, or nothing.
template <class T>
std::optional<T> number(const std::string& text) {
    // from_chars skips no leading spaces, takes no plus sign and ignores the locale, so a decimal
    // point is read the same everywhere.
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "12ms" parses as 12 but leaves ptr at the "m", so it is refused. Empty text and a value too
    // large for T come back as an error code instead.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    // from_chars reads "nan" and "inf" as floating-point values. A NaN makes every comparison
    // false, so it would slip through range tests such as *v <= 0 || *v > 1.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// An empty string means the flag was not given, and its check is skipped.
struct Flags {
    std::string step_dt, frames, audio_offset, window, screenshot, input_script, fps, rate, replay;
};

// The flags CLI11 leaves as text, checked with messages a player can read. Empty when all is well.
std::string check(const Flags& f, const CLI::App& app, Launch& l) {
    // Values are stored as they pass, so a later fault leaves l half filled. The caller then drops
    // the whole Launch.
    Options& opt = l.options;
    auto got = [](const std::string& s) { return ", got \"" + s + "\""; };
    if (!f.step_dt.empty()) {
        const auto v = number<double>(f.step_dt);
        // Zero has to be refused here: run() takes a step_dt of 0 or less to mean wall-clock time.
        if (!v || *v <= 0 || *v > 1)
            return "--step-dt: expected seconds above 0 and at most 1, such as 0.0166667" +
                   got(f.step_dt);
        opt.step_dt = *v;
    }
    if (!f.frames.empty()) {
        // With an unsigned type from_chars accepts no minus sign, so "-1" fails to parse rather
        // than wrapping to a huge count.
        const auto v = number<std::uint64_t>(f.frames);
        if (!v || *v < 1 || *v > 1'000'000'000)
            return "--frames: expected a whole number of frames from 1 to 1000000000" +
                   got(f.frames);
        opt.frames = *v;
    }
    if (!f.audio_offset.empty()) {
        const auto v = number<double>(f.audio_offset);
        if (!v || std::abs(*v) > 500)
            return "--audio-offset: expected milliseconds from -500 to 500" + got(f.audio_offset);
        opt.audio_offset_ms = *v;
    }
    if (!f.fps.empty()) {
        // Read as an int, "59.94" stops at the point and is refused, not rounded.
        const auto v = number<int>(f.fps);
        if (!v || *v < kMinFps || *v > kMaxFps)
            return "--fps: expected a whole number of frames a second from " +
                   std::to_string(kMinFps) + " to " + std::to_string(kMaxFps) + got(f.fps);
        opt.fps = *v;
    }
    if (!f.rate.empty()) {
        const auto v = number<double>(f.rate);
        // Only the rates the stages offer: 0.5 to 1.5 in steps of 0.05.
        if (!v || !RunPlan::playable(*v))
            return "--rate: expected a rate from 0.5 to 1.5 in steps of 0.05, such as 0.75" +
                   got(f.rate);
        opt.rate = RunPlan::clamp_rate(*v);
    }
    if (!f.replay.empty()) {
        // Looks at the flag's text, so even an explicit --rate 1 is refused next to --replay, and
        // before the file is read.
        if (!f.rate.empty()) return "--rate: a replay plays at the rate it was played at";
        std::string why;
        auto r = ReplayStore::load(f.replay, why);
        if (!r) return "--replay: cannot play " + why;
        // Shared and const, so copies of Options point at one replay instead of duplicating it.
        opt.replay = std::make_shared<const Replay>(std::move(*r));
    }
    // count() tells an empty id that was typed from a flag that was left out; opt.screen alone is
    // empty in both cases.
    if (app.count("--screen") && opt.screen.empty())
        return "--screen: the screen id is empty; --list-screens prints every id";
    if (!f.window.empty()) {
        // At most five digits a side keeps both numbers at 99999 or below, so the std::stoi calls
        // cannot overflow. The regex is built once, on first use.
        static const std::regex wxh(R"((\d{1,5})[xX](\d{1,5}))");
        std::smatch m;
        if (!std::regex_match(f.window, m, wxh))
            return "--window: expected WIDTHxHEIGHT such as 1280x720" + got(f.window);
        opt.window_width = std::stoi(m[1]);
        opt.window_height = std::stoi(m[2]);
        // The largest picture the game draws in one piece (lf::kMaxPixelSide).
        if (opt.window_width < 320 || opt.window_height < 180 || opt.window_width > 8192 ||
            opt.window_height > 8192)
            return "--window: " + f.window + " is outside 320x180 to 8192x8192";
    }
    if (!f.screenshot.empty()) {
        opt.screenshot = f.screenshot;
        // A bare "shot.png" has an empty parent path, which is no directory. Making it absolute
        // first yields the current folder.
        const auto parent = std::filesystem::absolute(opt.screenshot).parent_path();
        if (!std::filesystem::is_directory(parent))
            return "--screenshot: no folder " + parent.string();
    }
    if (!f.input_script.empty()) {
        std::string error;
        auto loaded = lf::InputScript::load(f.input_script, error);
        // The text is passed on as it is, and it must not be empty, because the caller reads an
        // empty string as success.
        if (!loaded) return error;
        l.script = std::move(*loaded);
    }
    return {};
}

// Every flag, with the words --help and the man page both print: the one table of options.
void add_options(CLI::App& app, Launch& l, Flags& f) {
    // CLI11 keeps references to the variables bound below, so l and f must outlive the parse. A
    // value that needs a range or file check is bound to f; the rest go directly to their place.
    Options& opt = l.options;
    app.set_version_flag("--version", std::string("lanefall ") + version());
    app.add_option("--data-dir", l.data_dir, "Folder for the save and settings files")
        ->type_name("DIR");
    app.add_option("--screen", opt.screen, "Open this screen first")->type_name("ID");
    app.add_flag("--list-screens", l.list_screens, "Print every screen id, one a line, and quit");
    app.add_flag("--scan-songs", l.scan_songs,
                 "Scan your music library, print one line per file, and quit");
    app.add_option("--step-dt", f.step_dt, "Advance every frame by exactly this, without waiting")
        ->type_name("SECONDS");
    app.add_option("--frames", f.frames, "Quit after this many frames")->type_name("N");
    app.add_option("--screenshot", f.screenshot, "Save the last frame as a PNG at exit")
        ->type_name("PATH");
    app.add_option("--window", f.window, "Window size, for instance 1280x720")->type_name("WxH");
    app.add_flag("--fullscreen", opt.fullscreen, "Start in fullscreen");
    app.add_option("--fps", f.fps, "Frames a second at most, 30 to 1000 (default 60)")
        ->type_name("N");
    app.add_flag("--mute", opt.mute, "Run without an audio device");
    // IsMember refuses other names during the parse, so check() has no test for this one. It also
    // adds its list to the type name, which options_as_roff cuts off again.
    app.add_option("--renderer", l.renderer, "auto (the GPU when there is one), software or gpu")
        ->type_name("NAME")
        ->check(CLI::IsMember({"auto", "software", "gpu"}));
    app.add_flag("--print-first-frame", l.print_first_frame,
                 "Print the milliseconds from start to the first frame shown");
    app.add_option("--assets", l.assets_dir, "Read the game's content from this folder")
        ->type_name("DIR");
    app.add_option("--input-script", f.input_script,
                   "Play the input in this file, each line at its frame (for tests)")
        ->type_name("FILE");
    app.add_flag("--verbose", opt.verbose, "Print what the game finds and sets up");
    app.add_flag("--autoplay", opt.autoplay, "Let the play screen play itself");
    app.add_option("--audio-offset", f.audio_offset,
                   "Delay the notes by this many milliseconds (-500 to 500) to match your speakers")
        ->type_name("MS");
    app.add_option("--rate", f.rate, "Play the song at this speed, 0.5 to 1.5 (never a best)")
        ->type_name("R");
    app.add_option("--replay", f.replay, "Play back a kept run (a file in the replays folder)")
        ->type_name("FILE");
    // For the sync check and for chasing timing faults: not a player's option.
    app.add_option("--audio-capture", opt.audio_capture, "Write everything mixed to this WAV")
        ->type_name("PATH")
        ->group("");
    // For the screen-switch benchmark: each frame's times and screen, a line each.
    app.add_option("--frame-log", opt.frame_log, "Write each frame's wall and CPU milliseconds")
        ->type_name("PATH")
        ->group("");
}

}  // namespace

// The Launch and Flags here only give the table something to bind to; they are never filled from a
// command line.
std::string options_as_roff() {
    CLI::App app{"Lanefall, a two-lane rhythm game"};
    Launch l;
    Flags f;
    add_options(app, l, f);
    // roff takes a plain "-" as a hyphen that may break a line: flags are spelt with "\-".
    const auto roff = [](const std::string& text) {
        // For example, "--step-dt" becomes "\-\-step\-dt", and a backslash becomes "\e", which
        // roff prints as a backslash.
        std::string out;
        for (char c : text) {
            if (c == '-')
                out += "\\-";
            else if (c == '\\')
                out += "\\e";
            else
                out += c;
        }
        return out;
    };
    std::string out;
    for (const CLI::Option* o : app.get_options()) {
        if (o->get_group().empty()) continue;  // hidden: not a player's option
        const std::string name = o->get_name(false, true);
        std::string lng;
        // Walks the comma-separated names. For "-h,--help" the parts are "-h" at 0 and "--help" at
        // 3; the last part finds no comma, so min() ends it at size 9, and at = 10 stops the loop.
        // With several long names the last one wins.
        for (std::size_t at = 0; at <= name.size();) {
            const std::size_t comma = std::min(name.find(',', at), name.size());
            const std::string part = name.substr(at, comma - at);
            if (part.rfind("--", 0) == 0) lng = part;
            at = comma + 1;
        }
        if (lng.empty()) continue;
        const std::string full_type = o->get_type_name();
        const std::string type = full_type.substr(0, full_type.find(':'));  // "NAME:{a,b}": NAME
        out += ".TP\n";
        // Switches take no value and get the plain .B form. .BI sets its arguments in alternating
        // bold and italic with no gap between them, so the space before the type sits inside the
        // quotes.
        if (o->get_expected_min() > 0 && !type.empty())
            out += ".BI " + roff(lng) + " \" " + roff(type) + "\"\n";
        else
            out += ".B " + roff(lng) + "\n";
        std::string d = o->get_description();
        // The cast matters because tolower is undefined for a negative char.
        if (!d.empty()) d[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(d[0])));
        out += roff(d) + "\n";
    }
    return out;
}

std::optional<Launch> parse_command_line(int argc, char** argv, int& status) {
    CLI::App app{"Lanefall, a two-lane rhythm game"};
    Launch l;
    Options& opt = l.options;
    Flags f;
    add_options(app, l, f);

    // The help and version exceptions derive from ParseError, so they must be caught before it, or
    // --help would end as a usage error. For these two app.exit prints the text and returns 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        status = app.exit(e);
        return std::nullopt;
    } catch (const CLI::CallForVersion& e) {
        status = app.exit(e);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        lf::log_error("%s (see --help)", e.what());
        status = kUsageError;
        return std::nullopt;
    }
    // Runs only after a successful parse, since that is what fills f and the counts check() relies
    // on.
    if (const std::string error = check(f, app, l); !error.empty()) {
        lf::log_error("%s", error.c_str());
        status = kUsageError;
        return std::nullopt;
    }
    lf::set_verbose(opt.verbose);
    status = 0;
    return l;
}

}  // namespace lanefall
