// One of the player's own songs as the library keeps it: the catalogue's song fields, its three
// charts and what its analysis learnt, and its kept file (one JSON per song in the data folder).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/sndfile_stream.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/charting/chart_rules.hpp"
#include "game/library/analysis.hpp"

namespace lanefall {

struct OwnSong {
    std::string key;                        // names its kept files: a hash of the source path
    std::filesystem::path music;            // the source file, where it lies
    std::string title, composer;            // from the tags, else the file name and ""
    std::string play_screen;                // unique among every screen of the game
    std::array<charting::Chart, 3> charts;  // in charting::kDifficulties order
    double preview_start = 0, preview_length = 0;
    double bpm = 0, gain_db = 0, loudness = 0, seconds = 0;
    long long mixer_frames = 0;
    std::array<float, kSpectrumBands> spectrum{};
    lf::FileStamp stamp;
    std::uint64_t hash = 0;         // of the file's bytes
    std::filesystem::path picture;  // the embedded cover or the painted picture, in the keep folder

    const charting::Chart& chart(charting::Difficulty d) const {
        return charts[static_cast<std::size_t>(d)];
    }
    // The song as the play screen and the cards take it, charted at `d`.
    SongEntry entry(charting::Difficulty d = charting::kDefaultDifficulty) const;
    // The recording streamed from where it lies, refused once the file is no longer the one
    // analysed; `preview` streams only the preview's stretch.
    lf::SndfileStream::Known stream_known(bool preview) const;
};

// A file the library will not play, kept so that a rescan need not decode it again.
struct SkippedFile {
    std::filesystem::path music;
    std::string why;
    lf::FileStamp stamp;
};

// The kept analysis's JSON text.
std::string kept_json(const OwnSong& song);
std::string kept_json(const SkippedFile& skipped);
// What a kept file holds: a song, a skipped file, or nothing usable (it is analysed again).
struct Kept {
    std::optional<OwnSong> song;
    std::optional<SkippedFile> skipped;
};
Kept parse_kept(std::string_view text);

// Name of a song's kept files: a 64-bit hash of the source path, in hex.
std::string key_of(const std::filesystem::path& music);
// FNV-1a over the file's bytes; nothing when it cannot be read.
std::optional<std::uint64_t> hash_file(const std::filesystem::path& file);

}  // namespace lanefall
