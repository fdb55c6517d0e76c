// The player's own music: the folders it lies in, what a scan finds there, the analyses kept for
// it in the data folder, and the songs ready to play. A scan lists the folders and analyses new
// or changed files on worker threads; the game thread takes what is done once a frame.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_tree.hpp"
#include "game/library/own_song.hpp"
#include "game/library/work_queue.hpp"

namespace lanefall {

struct LibraryConfig {
    std::filesystem::path data_dir;                    // songs/ and the kept analyses live in it
    std::vector<std::filesystem::path> folders;        // more folders, from config.ini
    std::set<std::string, std::less<>> taken_screens;  // the catalogue's and the fixed screens
    std::set<std::string, std::less<>> taken_titles;   // the catalogue's (records keys)
    int workers = 2;
    bool keep = true;  // write the kept analyses (false for a game that may not write)
};

// `[library] folders = /one;/two` of config.ini, "~" meaning the home folder; none when absent.
std::vector<std::filesystem::path> library_folders_from_config(const std::filesystem::path& ini);

// What a scan said of one file.
struct ScanLine {
    std::filesystem::path music;
    std::shared_ptr<const OwnSong> song;  // null: skipped
    std::string why;
};
// `song: PATH: N notes, BPM B, D s` or `skipped: PATH: reason`.
std::string scan_line_text(const ScanLine& line);

// A play-screen id for `key` that no screen in `taken` has; every id is checked here.
std::string free_play_screen(std::string_view key, const std::set<std::string, std::less<>>& taken);

class Library : public lf::TreeService {
  public:
    explicit Library(lf::SceneTree&) {}
    Library() = default;
    ~Library() override;

    void configure(LibraryConfig config);
    const LibraryConfig& config() const { return config_; }
    // The folder the game offers for files: songs/ in the data folder (made when missing).
    std::filesystem::path songs_folder() const { return config_.data_dir / "songs"; }
    std::filesystem::path keep_folder() const { return config_.data_dir / "library"; }

    // Lists the folders and analyses what is new or changed, all on workers; returns at once. A
    // scan already running is left to finish.
    void rescan();
    // Everything at once, on the calling thread's wait: one line per file in path order. False
    // in `readable` when no folder of the library could be read.
    std::vector<ScanLine> scan_and_wait(bool* readable = nullptr);

    // Takes what the workers finished (the game thread, once a frame).
    void update(double dt) override;
    // Frames wait for a scan to finish (runs stepped by a fixed time, so every run of the same
    // input draws the same frames); off, the screens run on while it works.
    void set_waits(bool on) { waits_ = on; }
    // Grows whenever songs() changes.
    std::uint64_t revision() const { return revision_; }
    // Ready songs, in path order.
    const std::vector<std::shared_ptr<const OwnSong>>& songs() const { return songs_; }
    const OwnSong* find_by_play_screen(std::string_view id) const;
    const OwnSong* find_by_title(std::string_view title) const;
    // Analysed of what this scan must analyse; both 0 when nothing is waiting.
    struct Progress {
        int done = 0, total = 0;
        bool listing = false;
    };
    Progress progress() const;
    bool busy() const;
    // A song whose file changed or vanished after its scan: dropped, and analysed again if it is
    // still there.
    void forget(std::string_view play_screen);
    // Whether the song's file is still the one analysed.
    static bool unchanged(const OwnSong& song);

    // The difficulty chosen on the stage's info panel, for the whole run.
    charting::Difficulty difficulty() const { return difficulty_; }
    void set_difficulty(charting::Difficulty d) { difficulty_ = d; }
    // The picture of the album card, painted the first time it is asked for into the user's
    // cache folder (it is the same for everyone, and never belongs in the data folder).
    std::filesystem::path album_picture() const;

  private:
    struct Shared;
    void list_folders(const std::shared_ptr<Shared>& shared, bool report_all);
    void publish(std::vector<ScanLine> lines, bool complete);
    void rebuild();

    LibraryConfig config_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<WorkQueue> queue_;
    std::map<std::filesystem::path, std::shared_ptr<const OwnSong>> raw_;  // as analysed
    std::vector<std::shared_ptr<const OwnSong>> songs_;                    // titled uniquely
    std::uint64_t revision_ = 0;
    charting::Difficulty difficulty_ = charting::kDefaultDifficulty;
    bool waits_ = false;
};

}  // namespace lanefall
