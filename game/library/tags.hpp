// A sound file's title, artist and embedded cover, read with TagLib.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lanefall {

struct SongTags {
    std::string title, artist;        // empty when the file has none
    std::vector<std::uint8_t> cover;  // the picture's bytes as embedded (JPEG or PNG)
};

// What the file's tags say; an untagged or unreadable file gives empty tags.
SongTags read_tags(const std::filesystem::path& file);

}  // namespace lanefall
