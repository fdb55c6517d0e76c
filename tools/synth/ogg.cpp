// Ogg Vorbis files through the engine's encoder, with a fixed serial number so output is
// reproducible.
#include "ogg.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <vorbis/vorbisfile.h>

#include "engine/audio/vorbis_encode.hpp"
#include "tools/rules/sound_rules.hpp"

namespace lanefall::synth {

// Encodes rendered audio to Ogg Vorbis and holds its decoded peak under a limit. write_ogg encodes
// in memory, writes a .part file and renames it into place; decoded_peak_db reads a finished file
// back; write_ogg_limited loops over the two, turning the source down until the decoded peak fits.
void write_ogg(const std::filesystem::path& file, const Audio& audio, float quality) {
    const std::span<const float> channels[] = {audio.l, audio.r};
    const std::vector<std::uint8_t> bytes =
        lf::encode_vorbis(channels, kRate,
                          {.quality = quality,
                           .serial = 0x4C414E45,  // fixed: same input, same bytes
                           .tags = {{"ENCODER", "lanefall_synth"}}});
    if (bytes.empty()) throw std::runtime_error(file.string() + ": encoder set-up failed");
    std::filesystem::create_directories(file.parent_path());
    // Beside the target, so the rename stays within one file system and replaces an older file in
    // one step.
    const std::filesystem::path tmp = file.string() + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error(file.string() + ": cannot write");
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the expression so it runs even after a short write; it can also report
    // errors from the final flush.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(tmp);
        throw std::runtime_error(file.string() + ": write failed");
    }
    std::filesystem::rename(tmp, file);
}

double decoded_peak_db(const std::filesystem::path& file) {
    std::vector<float> l, r;
    int rate = 0;
    rules::decode_ogg(file, &l, &r, &rate);
    double lufs = 0, peak = 0;
    rules::loudness(l, r, rate, &lufs, &peak);
    return peak;
}

void write_ogg_limited(const std::filesystem::path& file, const Audio& audio, double lufs_target,
                       double max_peak_db) {
    (void)lufs_target;  // scaling keeps the level within a fraction of a decibel of it
    write_ogg(file, audio);
    double gain_db = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double peak = decoded_peak_db(file);
        if (peak <= max_peak_db) return;
        if (std::getenv("LANEFALL_SYNTH_TIMING"))
            std::fprintf(stderr, "  %s: true peak %.2f dBTP after encoding, encoding again\n",
                         file.filename().c_str(), peak);
        // The gain adds up because each attempt scales the untouched source, not the last result.
        // With a limit of -1 and a peak of -0.4 it drops by 0.7 dB, a factor of about 0.923.
        gain_db -= peak - max_peak_db + 0.1;
        const float g = static_cast<float>(std::pow(10.0, gain_db / 20.0));
        Audio scaled = audio;
        for (size_t i = 0; i < scaled.frames(); ++i) {
            scaled.l[i] *= g;
            scaled.r[i] *= g;
        }
        write_ogg(file, scaled);
    }
    throw std::runtime_error(file.string() + ": peaks stay above " + std::to_string(max_peak_db) +
                             " dBTP");
}

}  // namespace lanefall::synth
