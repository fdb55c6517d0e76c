/*
 * Keeps a list of playable songs in step with the player's music folders. One listing pass takes
 * over kept analyses that still match and posts a job for each other file it can stamp. Results
 * gather in Shared under its mutex until update() moves them into `raw_`, from which rebuild()
 * derives `songs_` with distinct titles. configure() has to come first, as scans and updates
 * return at once without Shared. `raw_` and `songs_` have no lock, so they belong to the thread
 * that calls update().
 */
#include "game/library/library.hpp"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "engine/platform/screenshot_writer.hpp"
#include "game/library/song_picture.hpp"
#include "game/library/tags.hpp"
#include "game/records/ini_text.hpp"
#include "game/records/safe_file.hpp"
#include "game/transition/screen_ids.hpp"

namespace lanefall {

namespace fs = std::filesystem;

// What crosses between threads. The mutex guards the plain members, while `cancel` is atomic so
// that a decode can poll it without locking. The counters cover posted jobs only, not files
// answered from kept analyses. Jobs hold their own shared_ptr, so a late one can still write its
// result after configure() has moved on to a new object.
struct Library::Shared {
    std::mutex mutex;
    std::vector<ScanLine> done;     // finished since the game thread last took them
    std::vector<fs::path> present;  // every file the last listing found, once it is complete
    bool listed = false;            // `present` waits to be taken
    int total = 0, finished = 0;
    std::atomic<bool> listing{false};
    std::atomic<bool> cancel{false};
};

namespace {

// Compares bytes as unsigned, so UTF-8 letters above 127 are not taken for blanks. A string of
// blanks becomes empty.
std::string trimmed(std::string s) {
    const auto not_space = [](unsigned char c) { return c > ' '; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

// Writes through a temporary file beside, so a half-written picture never stands in for one.
bool write_png_atomically(const lf::Image& image, const fs::path& file) {
    // In the same folder as the target, so the rename stays on one file system and swaps the
    // picture in one step.
    const fs::path tmp = file.parent_path() / ("." + file.filename().string() + ".tmp-png");
    std::string error;
    if (!lf::write_png(image, tmp, error)) return false;
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// A failed write is not reported: it costs no more than another analysis at the next scan.
void keep(const LibraryConfig& cfg, const fs::path& file, const std::string& text) {
    if (!cfg.keep) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    replace_file_atomically(file, text);
}

// Covers and painted pictures: kept beside the analyses, or (a game that may not write into its
// data folder) in a folder of this run's own under the temporary folder.
fs::path picture_folder(const LibraryConfig& cfg) {
    // The process id keeps two running games out of each other's folder.
    if (cfg.keep) return cfg.data_dir / "library";
    std::error_code ec;
    return fs::temp_directory_path(ec) / ("lanefall-library-" + std::to_string(::getpid()));
}

fs::path kept_file(const LibraryConfig& cfg, const std::string& key) {
    return cfg.data_dir / "library" / (key + ".json");
}

// The kept analysis when it still describes the file as it is now.
std::optional<ScanLine> reuse_kept(const LibraryConfig& cfg, const fs::path& music,
                                   const lf::FileStamp& now) {
    const std::string key = key_of(music);
    const ReadResult read = read_whole_file(kept_file(cfg, key), 64u << 20);
    if (read.status != ReadStatus::Ok) return std::nullopt;
    Kept kept = parse_kept(read.bytes);
    // A file rejected before is answered with its kept reason, without decoding, as long as its
    // stamp is the same.
    if (kept.skipped && kept.skipped->music == music && kept.skipped->stamp == now)
        return ScanLine{music, nullptr, kept.skipped->why};
    // The path is compared as well as the key, so an entry made for another file is not taken.
    if (!kept.song || kept.song->music != music) return std::nullopt;
    std::error_code ec;
    // A kept song whose picture is gone counts as not kept, because analysing it again also makes
    // the picture again.
    if (!fs::is_regular_file(kept.song->picture, ec)) return std::nullopt;
    if (!(kept.song->stamp == now)) {
        // Touched but the same bytes (copied back, restored): the analysis still holds.
        if (kept.song->stamp.size != now.size || hash_file(music) != kept.song->hash)
            return std::nullopt;
        // Written back with the new stamp, so the next scan matches at once and need not hash
        // again.
        kept.song->stamp = now;
        keep(cfg, kept_file(cfg, key), kept_json(*kept.song));
    }
    kept.song->key = key;
    return ScanLine{music, std::make_shared<OwnSong>(std::move(*kept.song)), {}};
}

// Runs on a worker and uses only its arguments, so it takes no lock. Each outcome comes back as a
// line: a song, a rejection or a cancelled job.
ScanLine analyse_file(const LibraryConfig& cfg, const fs::path& music, const lf::FileStamp& stamp,
                      const std::atomic<bool>& cancel) {
    const std::string key = key_of(music);
    std::string why;
    std::optional<SoundAnalysis> a = analyse_sound(music, &cancel, &why);
    if (!a) {
        // An empty reason means cancelled. That is not kept, or the next scan would take the file
        // for a rejected one and never analyse it.
        if (!why.empty()) keep(cfg, kept_file(cfg, key), kept_json(SkippedFile{music, why, stamp}));
        return {music, nullptr, why.empty() ? "cancelled" : why};
    }
    auto song = std::make_shared<OwnSong>();
    song->key = key;
    song->music = music;
    const SongTags tags = read_tags(music);
    song->title = tags.title.empty() ? music.stem().string() : tags.title;
    song->composer = tags.artist;
    // Checks against the configured screens only; two songs of the library differ by their keys.
    song->play_screen = free_play_screen(key, cfg.taken_screens);
    song->charts = charting::write_charts(a->onsets, a->playing);
    song->preview_start = a->preview_start;
    song->preview_length = a->preview_length;
    song->bpm = a->bpm;
    song->gain_db = a->gain_db;
    song->loudness = a->loudness;
    song->seconds = a->seconds;
    song->mixer_frames = a->mixer_frames;
    song->spectrum = a->spectrum;
    song->stamp = stamp;
    // Zero when the file cannot be hashed. The number also goes into the painted picture, so that
    // depends on the bytes of the music.
    song->hash = hash_file(music).value_or(0);
    const fs::path folder = picture_folder(cfg);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The cover's bytes are stored just as the tags hold them, hence the neutral extension. If
    // they cannot be written the path is cleared, which leads into the painted picture below.
    if (!tags.cover.empty()) {
        song->picture = folder / (key + ".cover");
        if (!replace_file_atomically(
                song->picture, std::string_view(reinterpret_cast<const char*>(tags.cover.data()),
                                                tags.cover.size())))
            song->picture.clear();
    }
    if (song->picture.empty()) {
        song->picture = folder / (key + ".png");
        if (!write_png_atomically(paint_song_picture(a->spectrum, a->bpm, song->hash ^ 0x9e37),
                                  song->picture))
            song->picture.clear();
    }
    // Whatever the disk allowed, the song plays; unkept, it is analysed again next time.
    if (!song->picture.empty()) keep(cfg, kept_file(cfg, key), kept_json(*song));
    return {music, std::move(song), {}};
}

}  // namespace

std::vector<fs::path> library_folders_from_config(const fs::path& ini) {
    const ReadResult read = read_whole_file(ini);
    if (read.status != ReadStatus::Ok) return {};
    std::string value;
    // Each matching entry overwrites the one before, so the last `folders` line counts.
    read_ini(read.bytes, [&value](const IniEntry& e) {
        if (e.section == "library" && e.key == "folders") value = e.value;
    });
    std::vector<fs::path> out;
    std::size_t at = 0;
    // The equals sign gives the part after the last semicolon its turn: "/a;/b" is cut at 2 and at
    // its end, 5, and `at` becomes 6. An empty value makes one pass whose empty part is dropped.
    while (at <= value.size()) {
        const std::size_t end = std::min(value.find(';', at), value.size());
        std::string part = trimmed(value.substr(at, end - at));
        // Only a bare "~" or a leading "~/" is replaced, so "~/Music" becomes HOME plus "/Music".
        // "~name/x" stays as written, and so does everything when HOME is unset or empty.
        if (part == "~" || part.rfind("~/", 0) == 0) {
            const char* home = std::getenv("HOME");
            if (home && *home) part = std::string(home) + part.substr(1);
        }
        if (!part.empty()) out.emplace_back(part);
        at = end + 1;
    }
    return out;
}

// Only the numbers go through the fixed buffer; the path is appended as a string, so a long one is
// not cut.
std::string scan_line_text(const ScanLine& line) {
    char tail[96];
    if (!line.song) return "skipped: " + line.music.string() + ": " + line.why;
    const charting::Chart& c = line.song->chart(charting::kDefaultDifficulty);
    std::snprintf(tail, sizeof tail, ": %zu notes, BPM %.0f, %.0f s", c.size(), line.song->bpm,
                  line.song->seconds);
    return "song: " + line.music.string() + tail;
}

std::string free_play_screen(std::string_view key,
                             const std::set<std::string, std::less<>>& taken) {
    std::string id = std::string(screen_id::own_play_folder) + std::string(key);
    // The plain id is tried first, then the same with "-2", "-3" and so on until one is free.
    for (int n = 2; taken.contains(id); ++n)
        id = std::string(screen_id::own_play_folder) + std::string(key) + "-" + std::to_string(n);
    return id;
}

Library::~Library() {
    // Set before the queue is dropped, so a decode under way stops at its next chunk. Without
    // configure() there is nothing to cancel.
    if (shared_) shared_->cancel = true;
    queue_.reset();
}

// Pictures any run can make again: the user's cache folder, never the data folder.
fs::path cache_folder() {
    // An empty or relative XDG_CACHE_HOME is passed over for HOME. The last resort carries the
    // user id, so that users sharing a temporary folder stay apart.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / "lanefall";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache/lanefall";
    std::error_code ec;
    return fs::temp_directory_path(ec) / ("lanefall-" + std::to_string(::getuid()));
}

fs::path Library::album_picture() const {
    const fs::path file = cache_folder() / "album_mine.png";
    std::error_code ec;
    // Only existence is tested: a changed painting shows up only once the old file is removed.
    if (!fs::exists(file, ec)) {
        fs::create_directories(file.parent_path(), ec);
        write_png_atomically(paint_song_picture({0.10f, 0.22f, 0.12f, 0.08f, 0.18f, 0.30f}, 96, 7),
                             file);
    }
    return file;
}

// The old queue is dropped before `config_` changes, because its listing job reads `config_`
// through `this`. A fresh Shared keeps results of the old setup out of the new list, and the
// revision grows because the songs are cleared.
void Library::configure(LibraryConfig config) {
    if (shared_) shared_->cancel = true;
    queue_.reset();
    config_ = std::move(config);
    shared_ = std::make_shared<Shared>();
    queue_ = std::make_unique<WorkQueue>(config_.workers);
    songs_.clear();
    raw_.clear();
    ++revision_;
    std::error_code ec;
}

// Also false when the file can no longer be stamped, for example because it is gone.
bool Library::unchanged(const OwnSong& song) {
    lf::FileStamp now;
    return lf::stamp_of(song.music, now) && now == song.stamp;
}

bool Library::busy() const {
    if (!shared_) return false;
    std::lock_guard lock(shared_->mutex);
    // Results not yet taken count as busy, so rescan() starts nothing new until update() has
    // collected them.
    return shared_->listing || shared_->finished < shared_->total || !shared_->done.empty();
}

Library::Progress Library::progress() const {
    if (!shared_) return {};
    std::lock_guard lock(shared_->mutex);
    return {shared_->finished, shared_->total, shared_->listing.load()};
}

void Library::rescan() {
    if (!shared_ || busy()) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->total = shared_->finished = 0;
        // Set before the job is posted, so a second call made before a worker starts already finds
        // the library busy.
        shared_->listing = true;
    }
    std::error_code ec;
    if (config_.keep) fs::create_directories(songs_folder(), ec);
    queue_->post([this, shared = shared_] { list_folders(shared, false); });
}

// Runs on a worker for rescan() and on the caller's thread for scan_and_wait(). The list of files
// is built locally and handed over whole at the end; a cancelled listing returns before that, so
// update() never drops songs against half a list.
void Library::list_folders(const std::shared_ptr<Shared>& shared, bool report_all) {
    std::vector<fs::path> folders{songs_folder()};
    folders.insert(folders.end(), config_.folders.begin(), config_.folders.end());
    std::vector<fs::path> present;
    std::set<fs::path> seen;
    auto line = [&](ScanLine l) {
        std::lock_guard lock(shared->mutex);
        shared->done.push_back(std::move(l));
    };
    for (const fs::path& folder : folders) {
        std::error_code ec;
        auto it = fs::recursive_directory_iterator(
            folder, fs::directory_options::skip_permission_denied, ec);
        // A folder that cannot be opened does not stop the others. Its files are then absent from
        // `present`, so update() takes their songs off the list.
        if (ec) continue;
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (shared->cancel) return;
            if (ec) break;
            const fs::path path = it->path();
            // Hidden files are skipped, and a hidden folder must be marked here, before the
            // iterator advances, or its contents would be walked.
            if (path.filename().string().starts_with(".")) {
                if (it->is_directory(ec)) it.disable_recursion_pending();
                continue;
            }
            std::error_code e2;
            if (it->is_directory(e2)) continue;
            const fs::path music = fs::absolute(path, e2).lexically_normal();
            // Overlapping folders can reach a file twice; the normalised absolute path lets it
            // through once. Links are not resolved, so two names for one file count as two.
            if (!seen.insert(music).second) continue;
            present.push_back(music);
            lf::FileStamp stamp;
            if (!lf::stamp_of(music, stamp)) {
                const bool dangling = it->is_symlink(e2) && !fs::exists(music, e2);
                line({music, nullptr, dangling ? "a link to nothing" : "not a regular file"});
                continue;
            }
            if (std::optional<ScanLine> kept = reuse_kept(config_, music, stamp)) {
                // A rescan stays silent about files already known as rejected; scan_and_wait()
                // reports one line for each.
                if (report_all || kept->song) line(std::move(*kept));
                continue;
            }
            {
                // Counted before the job is posted, so `finished` cannot overtake `total`.
                std::lock_guard lock(shared->mutex);
                ++shared->total;
            }
            // The job gets its own copy of the configuration. Its line and its count are added
            // under one lock, so no reader sees a finished job without its result.
            queue_->post([cfg = config_, music, stamp, shared] {
                ScanLine l = analyse_file(cfg, music, stamp, shared->cancel);
                std::lock_guard lock(shared->mutex);
                shared->done.push_back(std::move(l));
                ++shared->finished;
            });
        }
    }
    std::lock_guard lock(shared->mutex);
    shared->present = std::move(present);
    shared->listed = true;
    shared->listing = false;
}

std::vector<ScanLine> Library::scan_and_wait(bool* readable) {
    std::vector<ScanLine> out;
    if (!shared_) return out;
    bool any = false;
    std::error_code made;
    // The folder the game offers is made on the first scan, as the album screen would.
    if (config_.keep) fs::create_directories(songs_folder(), made);
    std::vector<fs::path> folders{songs_folder()};
    folders.insert(folders.end(), config_.folders.begin(), config_.folders.end());
    for (const fs::path& f : folders) {
        std::error_code ec;
        fs::directory_iterator it(f, ec);
        // One folder that opens is enough for the scan to count as readable.
        if (!ec) any = true;
    }
    if (readable) *readable = any;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->listing = true;
    }
    list_folders(shared_, true);
    // Waits only after the listing has returned, when no more jobs will be posted by it.
    queue_->wait_idle();
    {
        std::lock_guard lock(shared_->mutex);
        // Copied, not moved, since update() below must still find the same lines to fill `raw_`.
        out = shared_->done;
    }
    update(0);
    std::sort(out.begin(), out.end(),
              [](const ScanLine& a, const ScanLine& b) { return a.music < b.music; });
    return out;
}

void Library::update(double) {
    if (!shared_) return;
    if (waits_ && queue_) queue_->wait_idle();
    std::vector<ScanLine> lines;
    std::vector<fs::path> present;
    bool listed = false;
    {
        std::lock_guard lock(shared_->mutex);
        // Swapped out under the lock, so the workers are held up only briefly and the rest runs
        // without it.
        lines.swap(shared_->done);
        if (shared_->listed) {
            present.swap(shared_->present);
            listed = true;
            shared_->listed = false;
        }
    }
    // An idle frame ends here and leaves the revision alone.
    if (lines.empty() && !listed) return;
    // Published before the pruning below, so a song that arrives for a file missing from the list
    // goes again in the same call.
    publish(std::move(lines), listed ? true : false);
    if (listed) {
        // The binary search needs sorted paths, and the listing delivers them in directory order.
        std::sort(present.begin(), present.end());
        const std::size_t before = raw_.size();
        std::erase_if(raw_, [&](const auto& entry) {
            return !std::binary_search(present.begin(), present.end(), entry.first);
        });
        if (raw_.size() != before) rebuild();
    }
}

// A line without a song removes what stood at that path, as when a changed file is now rejected.
// The list is rebuilt once per batch, not per line.
void Library::publish(std::vector<ScanLine> lines, bool) {
    if (lines.empty()) return;
    for (ScanLine& l : lines) {
        if (l.song)
            raw_[l.music] = std::move(l.song);
        else
            raw_.erase(l.music);
    }
    rebuild();
}

void Library::rebuild() {
    songs_.clear();
    // Titles are the records' keys: one already taken (by ours, or by a file earlier in path
    // order) gets the file's name beside it. By path, so thousands of files stay linear.
    std::set<std::string, std::less<>> titles(config_.taken_titles.begin(),
                                              config_.taken_titles.end());
    // With three songs called "Intro", a.ogg keeps the title, b.ogg becomes "Intro · b.ogg", and
    // another b.ogg in a later folder "Intro · b.ogg #2".
    for (const auto& [path, song] : raw_) {
        std::string t = song->title;
        const std::string base = song->title + " · " + path.filename().string();
        if (titles.contains(t)) t = base;
        for (int n = 2; titles.contains(t); ++n) t = base + " #" + std::to_string(n);
        titles.insert(t);
        if (t == song->title) {
            songs_.push_back(song);
            continue;
        }
        // Renamed on a copy: `raw_` keeps the title as analysed, so each rebuild starts from it
        // and suffixes do not pile up.
        auto copy = std::make_shared<OwnSong>(*song);
        copy->title = t;
        songs_.push_back(std::move(copy));
    }
    ++revision_;
}

// The pointer is borrowed from `songs_` and may dangle after a rebuild; to keep a song longer,
// hold its shared_ptr from songs().
const OwnSong* Library::find_by_play_screen(std::string_view id) const {
    for (const auto& s : songs_)
        if (s->play_screen == id) return s.get();
    return nullptr;
}

// Looks for the title after rebuild() made it distinct, so at most one song matches.
const OwnSong* Library::find_by_title(std::string_view title) const {
    for (const auto& s : songs_)
        if (s->title == title) return s.get();
    return nullptr;
}

void Library::forget(std::string_view play_screen) {
    const std::size_t before = raw_.size();
    // Taken out of `raw_` rather than `songs_`, or the next rebuild would bring it back. The song
    // leaves the list at once, without waiting for the scan.
    std::erase_if(raw_,
                  [&](const auto& entry) { return entry.second->play_screen == play_screen; });
    if (raw_.size() != before) rebuild();
    rescan();
}

}  // namespace lanefall
