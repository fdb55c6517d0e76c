/*
 * Turns an analysed song into the records that the play screen and the audio stream take, and into
 * JSON text and back so that a rescan can skip the analysis. kept_json writes either a song or a
 * skipped file, and parse_kept tells the two apart by the "skipped" field. Reading is strict: a
 * missing field, an unsorted chart or another version gives an empty Kept, never a half-filled
 * song. key_of hashes a path and hash_file the contents, both from the same starting value.
 */
#include "game/library/own_song.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "game/transition/screen_ids.hpp"

namespace lanefall {

namespace {

using nlohmann::json;
// Raised whenever what an analysis holds changes: older kept files are then analysed again.
constexpr int kKeptVersion = 1;

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull, kFnvPrime = 1099511628211ull;

// Zero-padded to 16 digits, so 255 gives 00000000000000ff; the 17th byte holds the terminator.
std::string hex(std::uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

json chart_json(const charting::Chart& c) {
    return {{"a_value", c.left}, {"b_value", c.right}};
}

// Throws when a side is missing or its values ever fall, and parse_kept then drops the whole song.
// Equal neighbours and empty sides pass.
charting::Chart chart_from(const json& j) {
    charting::Chart c;
    c.left = j.at("a_value").get<std::vector<double>>();
    c.right = j.at("b_value").get<std::vector<double>>();
    if (!std::is_sorted(c.left.begin(), c.left.end()) ||
        !std::is_sorted(c.right.begin(), c.right.end()))
        throw std::runtime_error("chart out of order");
    return c;
}

json stamp_json(const lf::FileStamp& s) {
    return {{"size", s.size}, {"time_ns", s.mtime_ns}};
}

lf::FileStamp stamp_from(const json& j) {
    return {j.at("size").get<std::uintmax_t>(), j.at("time_ns").get<std::int64_t>()};
}

}  // namespace

SongEntry OwnSong::entry(charting::Difficulty d) const {
    SongEntry e;
    e.music_name = title;
    e.composer = composer;
    e.album_stage = screen_id::stage_mine;
    e.play_screen = play_screen;
    e.opening = Opening::fade;
    e.a_value = chart(d).left;
    e.b_value = chart(d).right;
    e.music = music.string();
    e.picture = picture.string();
    e.own = OwnMusic{gain_db, mixer_frames, stamp.size, stamp.mtime_ns};
    return e;
}

lf::SndfileStream::Known OwnSong::stream_known(bool preview) const {
    lf::SndfileStream::Known k;
    k.gain_db = gain_db;
    k.stamp = stamp;
    if (preview) {
        k.start_seconds = preview_start;
        // Seconds become frames, with any fraction of a frame cut off.
        k.length_frames = static_cast<long long>(preview_length * lf::kSampleRate);
        k.fade_out = true;
    } else {
        k.length_frames = mixer_frames;
    }
    return k;
}

std::string kept_json(const OwnSong& s) {
    json j;
    j["version"] = kKeptVersion;
    j["title"] = s.title;
    j["composer"] = s.composer;
    j["music"] = s.music.string();
    j["play_screen"] = s.play_screen;
    // The normal chart is written twice, here at the top level and again under "charts";
    // parse_kept reads only the second.
    const charting::Chart& normal = s.chart(charting::Difficulty::normal);
    j["a_value"] = normal.left;
    j["b_value"] = normal.right;
    json charts = json::object();
    for (charting::Difficulty d : charting::kDifficulties)
        charts[std::string(charting::difficulty_name(d))] = chart_json(s.chart(d));
    j["charts"] = charts;
    j["preview"] = {{"start", s.preview_start}, {"length", s.preview_length}};
    j["tempo"] = s.bpm;
    j["gain_db"] = s.gain_db;
    j["loudness"] = s.loudness;
    j["seconds"] = s.seconds;
    j["frames"] = s.mixer_frames;
    j["spectrum"] = s.spectrum;
    j["picture"] = s.picture.string();
    j["file"] = stamp_json(s.stamp);
    // Must follow the line above: assigning the stamp replaces the whole "file" object and would
    // wipe the hash.
    j["file"]["hash"] = hex(s.hash);
    return j.dump(1);
}

std::string kept_json(const SkippedFile& s) {
    json j;
    j["version"] = kKeptVersion;
    j["music"] = s.music.string();
    j["skipped"] = s.why;
    j["file"] = stamp_json(s.stamp);
    return j.dump(1);
}

Kept parse_kept(std::string_view text) {
    Kept out;
    try {
        const json j = json::parse(text);
        // Tested before the other fields, because another version may lay them out differently.
        if (j.at("version").get<int>() != kKeptVersion) return out;
        if (j.contains("skipped")) {
            out.skipped = SkippedFile{j.at("music").get<std::string>(),
                                      j.at("skipped").get<std::string>(), stamp_from(j.at("file"))};
            return out;
        }
        // Filled apart from `out`, so a throw half way leaves no partial song there. The key is
        // not in the text and is still empty in the song returned.
        OwnSong s;
        s.title = j.at("title").get<std::string>();
        s.composer = j.at("composer").get<std::string>();
        s.music = j.at("music").get<std::string>();
        s.play_screen = j.at("play_screen").get<std::string>();
        for (charting::Difficulty d : charting::kDifficulties)
            s.charts[static_cast<std::size_t>(d)] =
                chart_from(j.at("charts").at(std::string(charting::difficulty_name(d))));
        s.preview_start = j.at("preview").at("start").get<double>();
        s.preview_length = j.at("preview").at("length").get<double>();
        s.bpm = j.at("tempo").get<double>();
        s.gain_db = j.at("gain_db").get<double>();
        s.loudness = j.at("loudness").get<double>();
        s.seconds = j.at("seconds").get<double>();
        s.mixer_frames = j.at("frames").get<long long>();
        s.spectrum = j.at("spectrum").get<std::array<float, kSpectrumBands>>();
        s.picture = j.at("picture").get<std::string>();
        s.stamp = stamp_from(j.at("file"));
        s.hash = std::stoull(j.at("file").at("hash").get<std::string>(), nullptr, 16);
        // Well-formed JSON can still describe nothing playable: no title, no source path or no
        // length counts as nothing kept.
        if (s.title.empty() || s.music.empty() || s.seconds <= 0 || s.mixer_frames <= 0) return out;
        out.song = std::move(s);
    } catch (const std::exception&) {
        out = {};
    }
    return out;
}

std::string key_of(const std::filesystem::path& music) {
    std::uint64_t h = kFnvOffset;
    // The unsigned type matters: a byte such as 0xE3 in a signed char would extend to 64 bits and
    // flip the high bits of the hash too.
    for (unsigned char c : music.string()) h = (h ^ c) * kFnvPrime;
    return hex(h);
}

std::optional<std::uint64_t> hash_file(const std::filesystem::path& file) {
    // With O_NONBLOCK, opening a FIFO for reading returns at once instead of waiting for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::uint64_t h = kFnvOffset;
    // Eight bytes a step keeps this far from the decoder's cost.
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        std::size_t i = 0;
        // Whole words first, then the rest byte by byte: a read of 20 bytes takes two words and
        // four single bytes. The result therefore differs from a hash taken purely byte by byte.
        for (; i + 8 <= static_cast<std::size_t>(n); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, &buf[i], 8);
            h = (h ^ w) * kFnvPrime;
        }
        for (; i < static_cast<std::size_t>(n); ++i) h = (h ^ buf[i]) * kFnvPrime;
    }
    ::close(fd);
    // An empty file gives the starting value, not nullopt, which is kept for a failed open or
    // read.
    return h;
}

}  // namespace lanefall
