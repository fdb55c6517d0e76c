// The game as a whole: its scene tree, its table of screens and the options it was started with.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/core/scene_tree.hpp"
#include "engine/core/screen_registry.hpp"
#include "engine/jobs/jobs.hpp"
#include "engine/platform/paths.hpp"
#include "game/app/options.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/records/data_folder_lock.hpp"
#include "game/records/world_scr.hpp"
#include "game/sound/sound_bank.hpp"

namespace lanefall {

class WorldScr;

class Game {
  public:
    // The first screen when the command line names none.
    static constexpr const char* kDefaultScreen = "ui_bujian/start";

    // Loads the catalogue, starts the audio, creates the three global services (SoundManager,
    // WorldScr, ZhuanchangWorld, in that order) and registers every screen; opens none yet.
    // Throws CatalogueError naming the catalogue's fault. The content files are checked on a
    // worker meanwhile; check_content_done() and open_first_screen() throw ContentFaults listing
    // every content file that is missing or unusable. Runs on the null backends too: nothing
    // here needs a window.
    explicit Game(Options options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    lf::SceneTree& tree() { return tree_; }
    lf::ScreenRegistry& screens() { return screens_; }
    const Options& options() const { return options_; }
    // Frames a second on the wall clock: --fps, else config.ini's [display] fps, else 60.
    int fps() const { return options_.fps.value_or(run_config_.fps); }
    // The audio buffer asked of the device: config.ini's [audio] buffer_frames, else 480.
    int buffer_frames() const { return run_config_.buffer_frames; }
    const lf::Assets& assets() const { return assets_; }
    const std::filesystem::path& data_dir() const { return options_.data_dir; }
    const Catalogue& catalogue() const { return catalogue_; }
    // The game's short sounds, decoded once for the whole run.
    const SoundBank& sounds() const { return *sounds_; }
    // The records and settings service (created with the game, lives as long as it).
    WorldScr& world() { return *world_; }

    // A whole number drawn uniformly from lo to hi inclusive. The generator is seeded from the
    // system at start; tests seed it to make draws repeatable.
    int random_int(int lo, int hi);
    void seed_random(std::uint64_t seed) { rng_.seed(seed); }

    // Why this game may not write into its data folder now, or empty when it may (taking the
    // folder's lock when the game that held it has quit).
    std::string data_folder_refusal();

    // The screen named by --screen; else the song of --replay; else the start screen.
    std::string first_screen_id() const;
    // Why the --replay run cannot be played against this catalogue (its song is gone, its chart
    // has changed since); empty when it can, or when there is none.
    std::string replay_fault() const;
    // Waits for the check of the content files; throws ContentFaults once when it found any.
    void check_content_done();
    // False, with nothing opened, when no screen has that id. Waits for the content check
    // first, so that no screen ever reads a broken file.
    bool open_first_screen();

  private:
    Options options_;
    DataFolderLock data_lock_;
    RunConfig run_config_;  // what config.ini sets for the run, read before anything opens
    lf::Assets assets_;
    Catalogue catalogue_;
    std::shared_ptr<const SoundBank> sounds_;
    WorldScr* world_ = nullptr;
    // The content check, running while the window opens; its faults, one line each.
    lf::Job<std::vector<std::string>> content_check_;
    std::mt19937_64 rng_{std::random_device{}()};
    lf::ScreenRegistry screens_;  // before the tree: the tree points at it until it is gone
    lf::SceneTree tree_;
};

}  // namespace lanefall
