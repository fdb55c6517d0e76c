// The start-up check of the content folder: every file the game will need, present and usable.
#include "game/app/content_check.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/vorbis_decoder.hpp"
#include "engine/jobs/jobs.hpp"
#include "engine/platform/mapped_file.hpp"

namespace lanefall {

namespace {

constexpr const char* kUiPictures[] = {
    "note",       "lane_button_left", "lane_button_right", "hit_zone_left", "hit_zone_right",
    "ring_outer", "ring_inner",       "particle",          "panel_frame",   "panel_frame_small"};

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Walks the chunks: signature, IHDR first with a usable size, at least one IDAT, IEND last, and
// every chunk inside the file. Decoding every picture would cost most of a second at each start;
// this catches what goes wrong with files on disk (empty, foreign, cut short) by reading only the
// chunk headers.
std::string png_fault(const std::filesystem::path& file, std::uintmax_t size) {
    std::ifstream in(file, std::ios::binary);
    std::uint8_t head[8 + 8 + 13];
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || !std::equal(sig, sig + 8, head))
        return "not a PNG image";
    if (be32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return "PNG image without its header";
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return "PNG image of unusable size";
    std::uintmax_t at = 8 + 12 + 13;
    bool data = false;
    while (at + 12 <= size) {
        std::uint8_t chunk[8];
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) break;
        const std::uint32_t len = be32(chunk);
        if (len > size - at - 12) break;
        data |= std::memcmp(chunk + 4, "IDAT", 4) == 0;
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) return data ? "" : "PNG image without pixels";
        at += 12 + std::uintmax_t(len);
    }
    return "PNG image cut short";
}

}  // namespace

ContentFaults::ContentFaults(std::vector<std::string> faults)
    : std::runtime_error(faults.empty() ? "content faults" : faults.front()),
      faults_(std::move(faults)) {}

std::vector<ContentFile> required_content_files(const Catalogue& cat) {
    using R = ContentRole;
    std::vector<ContentFile> files;
    for (const char* f : {content::hit, content::miss, content::tick, content::tick_go,
                          content::start_music, content::options_music})
        files.push_back({f, R::Sound});
    for (std::size_t i = 0; i < content::start_background_count; ++i)
        files.push_back({content::start_background(i), R::Picture});
    for (const char* name : kUiPictures) files.push_back({content::ui_picture(name), R::Picture});
    for (const AlbumEntry& a : cat.albums)
        files.insert(files.end(), {{a.picture, R::Picture}, {a.preview, R::Sound}});
    for (const SongEntry& s : cat.songs)
        files.insert(files.end(),
                     {{s.music, R::Sound}, {s.preview, R::Sound}, {s.picture, R::Picture}});
    return files;
}

std::string content_file_fault(const std::filesystem::path& file, ContentRole role) {
    std::error_code ec;
    const auto st = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(st)) return "missing content file";
    if (!std::filesystem::is_regular_file(st)) return "not a regular file";
    if (role == ContentRole::Picture) return png_fault(file, std::filesystem::file_size(file, ec));
    // Mapped, not read: the songs are some sixty megabytes, and only their pages are walked.
    std::string error;
    const auto mapped = lf::MappedFile::open(file, &error);
    if (!mapped) return "cannot read the file";
    auto dec = lf::VorbisDecoder::open(mapped->bytes(), lf::kSampleRate, &error);
    if (!dec) return error;
    if (dec->length_frames() <= 0) return "Ogg Vorbis without sound";
    return "";
}

std::vector<std::string> content_faults(const Catalogue& catalogue, const lf::Assets& assets) {
    struct Item {
        std::string relative;
        ContentRole role;
        bool optional;
    };
    std::vector<Item> items;
    // A file named for two uses is checked for each.
    std::set<std::pair<std::string, ContentRole>> seen;
    auto add = [&](const ContentFile& f, bool optional) {
        if (!f.relative.empty() && seen.insert({f.relative, f.role}).second)
            items.push_back({f.relative, f.role, optional});
    };
    for (const ContentFile& f : required_content_files(catalogue)) add(f, false);
    add({content::ui_press, ContentRole::Sound}, true);
    add({content::ui_focus, ContentRole::Sound}, true);

    // A hundred files and as many megabytes: checked side by side, so start-up barely notices.
    std::vector<lf::Job<std::string>> checks;
    for (const Item& it : items)
        checks.push_back(lf::run_job("checking " + it.relative,
                                     [file = assets.root() / it.relative, role = it.role] {
                                         return content_file_fault(file, role);
                                     }));
    lf::wait_all(checks);

    std::vector<std::string> faults;
    for (std::size_t i = 0; i < items.size(); ++i) {
        lf::JobResult<std::string> r = checks[i].take();
        const std::string fault = r ? *r : r.failure();
        if (fault.empty() || (items[i].optional && fault == "missing content file")) continue;
        faults.push_back(fault + ": " + (assets.root() / items[i].relative).string());
    }
    return faults;
}

void check_content(const Catalogue& catalogue, const lf::Assets& assets) {
    std::vector<std::string> faults = content_faults(catalogue, assets);
    if (!faults.empty()) throw ContentFaults(std::move(faults));
}

}  // namespace lanefall
