/*
 * Keeps replays as files in one folder and finds them again by name alone, without opening them. A
 * name holds a prefix for its kind and a hash of the song title; a run's name also has the time
 * and a number, so sorting names sorts runs by age. Saving and pruning both rest on that order,
 * and so does listing a song's replays. Only load reads a file's contents.
 */
#include "game/replay/replay_store.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/log/log.hpp"
#include "game/records/safe_file.hpp"
#include "game/replay/replay.hpp"

namespace lanefall {

namespace fs = std::filesystem;

namespace {

// The differing prefixes keep the bests out of run_files, and so out of the count and the removal
// of old runs.
constexpr const char* kRunPrefix = "run-";
constexpr const char* kBestPrefix = "best-";
constexpr const char* kExtension = ".json";

bool starts_with(const std::string& s, std::string_view p) {
    return s.size() >= p.size() && std::string_view(s).substr(0, p.size()) == p;
}

// The size test comes first, as the unsigned subtraction would wrap for a string shorter than the
// suffix.
bool ends_with(const std::string& s, std::string_view p) {
    return s.size() >= p.size() && std::string_view(s).substr(s.size() - p.size()) == p;
}

std::string stamp() {
    return utc_now_text("%Y%m%d-%H%M%S");
}

// The run files, oldest first (their names begin with the UTC time they were written).
std::vector<fs::path> run_files(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code forms do not throw for file system errors: a folder that does not exist yet
    // sets `ec`, the loop never starts and the list is empty.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (starts_with(name, kRunPrefix) && ends_with(name, kExtension) && it->is_regular_file(ec))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The names of files on disk hold this value, so a change to the hash would leave earlier replays
// unfound by of_song.
std::string song_key(const std::string& title) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : title) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// A negative limit becomes 0, so the casts to size_t further down cannot turn it into a huge one.
ReplayStore::ReplayStore(const fs::path& data_dir, int keep)
    : folder_(data_dir / "replays"), keep_(std::max(0, keep)) {}

std::optional<fs::path> ReplayStore::save(const Replay& run, bool best) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string key = song_key(run.song);
    fs::path file;
    if (best) {
        file = folder_ / (kBestPrefix + key + kExtension);
    } else {
        // Never over another run, and in the order they were played: runs of one second are
        // numbered after the time, before the song, so the names sort as the runs came.
        const std::string base = kRunPrefix + stamp() + "-";
        // Starts one past the runs already saved in this second: with two there, the first number
        // tried is 003.
        int n = 1;
        for (const fs::path& f : run_files(folder_))
            if (starts_with(f.filename().string(), base)) ++n;
        char seq[16];
        // The count alone can land on a taken number once older runs are dropped: if 001 is gone
        // and 002 remains, n starts at 2, finds 002 in use and moves on to 003.
        do {
            std::snprintf(seq, sizeof seq, "%03d-", n++);
            file = folder_ / (base + seq + key + kExtension);
        } while (fs::exists(file, ec));
    }
    if (!replace_file_atomically(file, replay_to_json(run))) {
        lf::log_error("cannot write the replay %s; the records are not affected", file.c_str());
        return std::nullopt;
    }
    // Pruning follows the write, so the new run counts towards the limit and a failed write costs
    // no older run.
    if (!best) drop_oldest_runs();
    return file;
}

void ReplayStore::drop_oldest_runs() const {
    auto runs = run_files(folder_);
    if (runs.size() <= static_cast<std::size_t>(keep_)) return;
    std::error_code ec;
    // The list is oldest first, so with 103 runs and a limit of 100 the entries 0, 1 and 2 go. A
    // file that cannot be removed is passed over and is a candidate again at the next prune.
    for (std::size_t i = 0; i + static_cast<std::size_t>(keep_) < runs.size(); ++i)
        fs::remove(runs[i], ec);
}

std::vector<fs::path> ReplayStore::of_song(const std::string& title) const {
    std::vector<fs::path> out;
    const std::string key = song_key(title);
    std::error_code ec;
    const fs::path best = folder_ / (kBestPrefix + key + kExtension);
    if (fs::is_regular_file(best, ec)) out.push_back(best);
    auto runs = run_files(folder_);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        const std::string name = it->filename().string();
        // The key is searched for within the name because the time and number ahead of it differ
        // from run to run.
        if (name.find(key) != std::string::npos) out.push_back(*it);
    }
    return out;
}

std::optional<Replay> ReplayStore::load(const fs::path& file, std::string& why) {
    // The size limit is handed to the read, ahead of any parsing.
    const ReadResult read = read_whole_file(file, kMaxReplayBytes);
    if (read.status != ReadStatus::Ok) {
        why = file.string() + ": " +
              (read.status == ReadStatus::Missing ? std::string("no such file") : read.why);
        return std::nullopt;
    }
    auto r = replay_from_json(read.bytes, why);
    if (!r) why = file.string() + ": " + why;
    return r;
}

}  // namespace lanefall
