// Whole-file reads and crash-safe whole-file replacement.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanefall {

enum class ReadStatus { Ok, Missing, Unreadable };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
};

// The whole content of `path`; Missing when there is no such file.
ReadResult read_whole_file(const std::filesystem::path& path);

// Replaces `path` by `bytes` so that a crash, a full disk or any other failure leaves either the
// old file whole or the new one whole, never a mixture: the bytes go to a fresh temporary file
// beside it, which is flushed and synced, then renamed over `path`, and the folder is synced.
// On failure the temporary file is removed and false is returned.
bool replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lanefall
