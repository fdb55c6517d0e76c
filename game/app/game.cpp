#include "game/app/game.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/sdl_audio_device.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/app/content_check.hpp"
#include "game/app/library_setup.hpp"
#include "game/app/routes.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/lang/lang.hpp"
#include "game/library/library.hpp"
#include "game/records/safe_file.hpp"
#include "game/records/save_notice.hpp"
#include "game/records/world_scr.hpp"
#include "game/replay/replay.hpp"
#include "game/replay/run_plan.hpp"
#include "game/screens/start_pictures.hpp"
#include "game/selection/card_media.hpp"
#include "game/sound/placeholder_sounds.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

Game::Game(Options options)
    : options_(std::move(options)),
      data_lock_(options_.data_dir),
      run_config_(read_run_config(options_.data_dir)),
      assets_(options_.assets_root),
      catalogue_(load_catalogue(assets_.path(content::catalogue), reserved_screen_ids())),
      sounds_(std::make_shared<SoundBank>(assets_.root())) {
    // Reading every file takes longer than opening SDL and the window: done beside them.
    // The job owns copies of what it reads, so dropping it (a game that ends early) never waits.
    content_check_ = lf::run_job(
        "checking the content files",
        [catalogue = catalogue_, assets = assets_] { return content_faults(catalogue, assets); });
    tree_.set_screen_registry(&screens_);
    // The English texts: installed beside the game (<bin>/../share/locale), else the build's.
    const auto installed = lf::executable_dir() / ".." / "share" / "locale";
    std::error_code ec;
    set_locale_dir(std::filesystem::exists(installed / "en" / "LC_MESSAGES" / "lanefall.mo", ec)
                       ? installed
                       : std::filesystem::path(LANEFALL_BUILD_LOCALE_DIR));
    bind_lane_actions(tree_.input_map());
    tree_.input_map().bind_key(kWatchReplayAction, lf::key::R);
    tree_.input_map().bind_gamepad(kWatchReplayAction, lf::pad::X);
    // Engine services first, so that they see input before anything the game adds.
    tree_.service<lf::Canvas>();
    tree_.service<lf::UiManager>();
    for (const std::string& r : run_config_.refused)
        lf::log_error("%s: %s; using the default", (options_.data_dir / "config.ini").c_str(),
                      r.c_str());
    tree_.service<RunPlan>().set_rate(options_.rate);
    if (options_.replay) tree_.service<RunPlan>().set_replay(options_.replay);
    std::unique_ptr<lf::AudioDevice> device;
    if (!options_.mute)
        device = std::make_unique<lf::SdlAudioDevice>(run_config_.buffer_frames, options_.verbose);
    tree_.service<lf::AudioService>().start(
        std::move(device), {.verbose = options_.verbose, .capture = options_.audio_capture});

    // The global services, before the first screen and in this order: loading the settings in
    // WorldScr's start step sets the bus volumes through SoundManager.
    lf::Node* root = tree_.root();
    auto* sound = root->add<SoundManager>(content_ui_sound_loader(sounds_));
    // Content scaling needs no step of its own: the canvas fits every window size from the
    // first frame on.
    auto* world = root->add<WorldScr>(options_.data_dir, *sound);
    world_ = world;
    // A second game on the same folder still plays, but must not write over the first one's
    // files or take its temporary files for stale ones; it takes the folder over at a save once
    // the first has quit. Where no lock can be had, no game can tell whether another writes.
    world->set_lock(&data_lock_);
    if (data_lock_.busy())
        lf::log_error(
            "another Lanefall is using %s; this one saves no records or settings "
            "until that one quits",
            options_.data_dir.c_str());
    else if (!data_lock_.held())
        lf::log_error(
            "cannot lock %s (%s); this game saves no records or settings, so that no "
            "other copy's are lost",
            (options_.data_dir / DataFolderLock::kFileName).c_str(), data_lock_.why().c_str());
    // A save past the file-size limit fails like a full disk instead of ending the program.
    ignore_file_size_signal();
    root->add<ZhuanchangWorld>();
    root->add<SaveNotice>();

    // The player's own music: scanned when the album screen opens, analysed on workers.
    auto& library = tree_.service<Library>();
    library.configure(library_config(options_.data_dir, catalogue_, data_lock_.held()));
    library.set_waits(!options_.wall_clock);
    // A run that opens on an own song needs the library read first.
    if (options_.screen.starts_with(screen_id::own_play_folder)) library.scan_and_wait();

    register_routes(screens_,
                    {.assets = assets_,
                     .catalogue = catalogue_,
                     .sounds = sounds_,
                     .media = &tree_.service<CardMedia>(),
                     .library = &library,
                     .audio_offset_ms = options_.audio_offset_ms,
                     .plan = &tree_.service<RunPlan>(),
                     .data_dir = options_.data_dir,
                     .autoplay = options_.autoplay,
                     .random_int = [this](int lo, int hi) { return random_int(lo, hi); }});
}

Game::~Game() = default;

int Game::random_int(int lo, int hi) {
    if (hi < lo) std::swap(lo, hi);
    return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

std::string Game::data_folder_refusal() {
    auto* world = WorldScr::of(tree_.root());
    if (!world || world->can_save()) return {};
    return world->lock_state() == DataFolderLock::State::Busy
               ? "another copy of the game is using the data folder"
               : "the data folder cannot be locked";
}

std::string Game::first_screen_id() const {
    if (!options_.screen.empty()) return options_.screen;
    if (options_.replay)
        if (const SongEntry* song = catalogue_.find_by_title(options_.replay->song))
            return song->play_screen;
    return kDefaultScreen;
}

std::string Game::replay_fault() const {
    if (!options_.replay) return {};
    const std::string why =
        unplayable_reason(*options_.replay, catalogue_.find_by_title(options_.replay->song));
    return why.empty() ? why : "--replay: " + why + "; it cannot be played back";
}

void Game::check_content_done() {
    if (!content_check_.valid()) return;
    lf::JobResult<std::vector<std::string>> r = content_check_.wait();
    // A check that could not run (logged) stops the game as a fault would.
    if (!r) throw ContentFaults({"the content check failed: " + r.failure()});
    if (!r->empty()) throw ContentFaults(std::move(*r));
}

bool Game::open_first_screen() {
    check_content_done();
    const std::string id = first_screen_id();
    if (!screens_.contains(id)) return false;
    return tree_.change_screen_now(id);
}

}  // namespace lanefall
