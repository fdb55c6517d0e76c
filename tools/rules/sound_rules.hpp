// How a recording is heard: loudness (EBU R128), true peak, tonal balance, channel balance and its
// edges. Shared by the synthesizer's mastering and the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lanefall::rules {

struct SoundFigures {
    double lufs = -70, true_peak_db = -120;
    double low_share = 0, high_share = 0;   // of the power under 250 Hz and above 2 kHz
    double balance_db = 0;                  // left over right
    double head_db = -120, tail_db = -120;  // level of the first and the last 50 ms
};

// Stereo 48 kHz samples, channels apart.
SoundFigures measure_sound(const std::vector<float>& l, const std::vector<float>& r, int rate);
// Integrated loudness and true peak only (cheaper: no spectrum).
void loudness(const std::vector<float>& l, const std::vector<float>& r, int rate, double* lufs,
              double* true_peak_db);

// Shares of the power under 250 Hz and above 2 kHz, from the mid signal's spectrum.
void band_shares(const std::vector<float>& l, const std::vector<float>& r, int rate, double* low,
                 double* high);
// Integrated loudness only.
double integrated_lufs(const std::vector<float>& l, const std::vector<float>& r, int rate);

// Decodes an Ogg Vorbis file; throws std::runtime_error naming the file when it cannot.
void decode_ogg(const std::filesystem::path& file, std::vector<float>* l, std::vector<float>* r,
                int* rate);

inline constexpr double kTargetLufs = -14.0, kLufsTolerance = 0.5;
inline constexpr double kMaxTruePeakDb = -1.0;
inline constexpr double kMaxLowShare = 0.70, kMinHighShare = 0.08;
inline constexpr double kMaxBalanceDb = 0.5;
inline constexpr double kMaxEdgeDb = -60.0;

std::vector<std::string> sound_faults(const SoundFigures& f);

}  // namespace lanefall::rules
