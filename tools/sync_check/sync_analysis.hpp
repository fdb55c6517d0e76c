// Reads a capture of the mix and tells how far each hit sound lies from the music's moment it
// belongs to: the music bus is matched sample for sample against the recording, the effects bus
// is searched for the hit sound's waveform.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lanefall::sync {

struct Capture {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    long long frames() const {
        return channels ? static_cast<long long>(samples.size()) / channels : 0;
    }
    float at(long long frame, int channel) const {
        return samples[static_cast<std::size_t>(frame * channels + channel)];
    }
};

// A float WAV as the engine's capture writes it; false with a reason otherwise.
bool read_capture(const std::filesystem::path& file, Capture& out, std::string& error);

struct HitError {
    double chart_time = 0.0;  // seconds into the recording
    double error_ms = 0.0;    // hit sound onset minus the moment the music plays chart_time
};

struct Report {
    int charted = 0;              // chart entries inside the captured span
    int aligned = 0;              // of these, where the music could be found in the capture
    int onsets = 0;               // hit sounds found in the capture
    bool paired_in_order = true;  // one sound per beat, so the n-th sound is the n-th beat's
    std::vector<HitError> hits;
    double mean_ms = 0, sd_ms = 0, max_abs_ms = 0, drift_ms_per_min = 0;
    double within_1ms = 0;  // share of hits within ±1 ms
};

struct Inputs {
    const Capture* capture = nullptr;
    int music_channel = 3;  // master L, master R, SFX, MUSIC
    int sfx_channel = 2;
    std::vector<float> recording;  // mono, as the capture sums it
    std::vector<float> hit;        // mono, at the level it plays
    std::vector<double> chart;     // both lanes, sorted
    double search_seconds = 1.6;   // how far from its beat a hit sound is looked for
};

Report analyse(const Inputs& in);
// The figures of the hits whose chart time lies in [from, to).
Report summarise(const std::vector<HitError>& hits, double from = -1e9, double to = 1e9);

}  // namespace lanefall::sync
