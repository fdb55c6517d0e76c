// What the game hears in a sound file: its length, tempo, onsets, where music plays, its
// loudness and the colour of its spectrum. Decoded with libsndfile, analysed with aubio (onsets,
// tempo, beats) and libebur128 (loudness), in one pass that never holds the whole sound.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/charting/chart_rules.hpp"

namespace lanefall {

// Every song, ours and the player's, plays at this integrated loudness (EBU R 128, LUFS): ours
// are mastered there.
inline constexpr double kTargetLoudness = -14.0;
// Shorter sounds are no songs to play.
inline constexpr double kMinSongSeconds = 20.0;
inline constexpr double kPreviewSeconds = 24.0;
inline constexpr std::size_t kSpectrumBands = 6;

struct SoundAnalysis {
    double seconds = 0;          // as decoded
    long long mixer_frames = 0;  // the same at the mixer's rate
    int source_rate = 0, channels = 0;
    double bpm = 0;
    double loudness = 0;  // LUFS
    double gain_db = 0;   // brings the loudness to kTargetLoudness (peaks permitting)
    std::vector<charting::Onset> onsets;  // heard onsets; beats added weakly, to fill silences
    std::vector<charting::Span> playing;
    std::array<float, kSpectrumBands> spectrum{};  // share of the energy per band, low to high
    double preview_start = 0, preview_length = 0;
};

// Null, with the reason in `why` ("too short (12.0 s)", "silent", "truncated ..."), for a file
// that is no song to play; `cancel` stops the work early (null returned, `why` empty).
std::optional<SoundAnalysis> analyse_sound(const std::filesystem::path& file,
                                           const std::atomic<bool>* cancel, std::string* why);

}  // namespace lanefall
