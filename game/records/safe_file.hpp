// Whole-file reads of small data files and crash-safe whole-file replacement.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lanefall {

// No save or settings file written by the game comes near this; anything larger is not one.
inline constexpr std::size_t kMaxDataFileBytes = 1 << 20;

enum class ReadStatus { Ok, Missing, Unreadable };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;
    std::string why;  // for Unreadable: what is wrong with the file
};

// The whole content of `path` when it is a regular file of at most `max_bytes`. Anything else (a
// folder, a FIFO, a device, a larger file, an I/O error) is Unreadable and is never waited on:
// the file is opened without blocking and only read once it is known to be a regular file.
ReadResult read_whole_file(const std::filesystem::path& path,
                           std::size_t max_bytes = kMaxDataFileBytes);

// Replaces `path` by `bytes` so that a crash, a full disk or any other failure leaves either the
// old file whole or the new one whole, never a mixture: the bytes go to a fresh temporary file
// beside it, which is flushed and synced, then renamed over `path`, and the folder is synced.
// On failure the temporary file is removed and false is returned.
bool replace_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// True for the names replace_file_atomically gives its temporary files (".<name>.tmp-XXXXXX").
bool is_temporary_name(std::string_view filename);

// Moves `path` (whatever it is: file, folder, FIFO, link) to a name of its own beside it,
// "<name>.bad-<UTC time>" with "-2", "-3"... when that is taken, never replacing anything. The
// moved entry is the very same file, so its bytes are kept exactly. The new path, or nothing
// when it could not be moved.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& path);

// A write past the process's file-size limit fails with EFBIG instead of killing the process.
void ignore_file_size_signal();

}  // namespace lanefall
