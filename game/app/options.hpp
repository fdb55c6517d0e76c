// What the command line chose, for every part of the program to read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lanefall {

struct Replay;

struct Options {
    std::filesystem::path data_dir;     // the per-user data folder, resolved and existing
    std::filesystem::path assets_root;  // where content files are read from
    std::string screen;                 // the first screen; empty for the default
    double step_dt = 0.0;               // > 0: fixed frame time, no vsync wait
    std::uint64_t frames = 0;           // > 0: quit after this many frames
    std::filesystem::path screenshot;   // PNG of the last frame at exit
    int window_width = 1280;
    int window_height = 720;
    bool fullscreen = false;
    bool mute = false;  // no audio device
    bool verbose = false;
    bool autoplay = false;  // the play screen plays itself
    // --audio-offset: the player's correction of note timing for this run, over the kept one.
    std::optional<double> audio_offset_ms;
    // --fps: the frame-rate cap for this run, over config.ini's [display] fps.
    std::optional<int> fps;
    std::filesystem::path audio_capture;  // a WAV of everything mixed (for the sync check)
    std::filesystem::path frame_log;      // each frame's times (for the switch benchmark)
    double rate = 1.0;                    // --rate: the song's speed for this run
    // --replay: a kept run to play, read and checked against the catalogue's chart.
    std::shared_ptr<const Replay> replay;
    // The frames follow the wall clock (the program run without --step-dt): a picture made on a
    // worker may then show a few frames late instead of stalling one. Off, every run of the
    // same input draws the same frames (tests, benchmarks).
    bool wall_clock = false;
};

}  // namespace lanefall
