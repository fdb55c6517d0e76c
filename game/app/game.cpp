#include "game/app/game.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/sdl_audio_device.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/app/content_check.hpp"
#include "game/app/routes.hpp"
#include "game/gameplay/lane_input.hpp"
#include "game/records/safe_file.hpp"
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
      assets_(options_.assets_root),
      catalogue_(load_catalogue(assets_.path(content::catalogue), screen_id::fixed)),
      sounds_(std::make_shared<SoundBank>(assets_.root())) {
    // Reading every file takes longer than opening SDL and the window: done beside them.
    content_check_ = std::async(std::launch::async, [this] { check_content(catalogue_, assets_); });
    tree_.set_screen_registry(&screens_);
    bind_lane_actions(tree_.input_map());
    tree_.input_map().bind_key(kWatchReplayAction, lf::key::R);
    tree_.input_map().bind_gamepad(kWatchReplayAction, lf::pad::X);
    // Engine services first, so that they see input before anything the game adds.
    tree_.service<lf::Canvas>();
    tree_.service<lf::UiManager>();
    tree_.service<StartPictures>().set_waits(!options_.wall_clock);
    tree_.service<CardMedia>().set_waits(!options_.wall_clock);
    tree_.service<RunPlan>().set_rate(options_.rate);
    if (options_.replay) tree_.service<RunPlan>().set_replay(options_.replay);
    std::unique_ptr<lf::AudioDevice> device;
    if (!options_.mute) device = std::make_unique<lf::SdlAudioDevice>(480, options_.verbose);
    tree_.service<lf::AudioService>().start(
        std::move(device), {.verbose = options_.verbose, .capture = options_.audio_capture});

    // The global services, before the first screen and in this order: loading the settings in
    // WorldScr's start step sets the bus volumes through SoundManager.
    lf::Node* root = tree_.root();
    auto* sound = root->add<SoundManager>(content_ui_sound_loader(sounds_));
    // Content scaling needs no step of its own: the canvas fits every window size from the
    // first frame on.
    auto* world = root->add<WorldScr>(options_.data_dir, *sound);
    // A second game on the same folder still plays, but must not write over the first one's
    // files or take its temporary files for stale ones.
    if (data_lock_.busy()) {
        world->set_read_only(true);
        lf::log_error("another Lanefall is using %s; this one will not save records or settings",
                      options_.data_dir.c_str());
    }
    // A save past the file-size limit fails like a full disk instead of ending the program.
    ignore_file_size_signal();
    root->add<ZhuanchangWorld>();

    register_routes(screens_,
                    {.assets = assets_,
                     .catalogue = catalogue_,
                     .sounds = sounds_.get(),
                     .media = &tree_.service<CardMedia>(),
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
    if (content_check_.valid()) content_check_.get();
}

bool Game::open_first_screen() {
    check_content_done();
    const std::string id = first_screen_id();
    if (!screens_.contains(id)) return false;
    return tree_.change_screen_now(id);
}

}  // namespace lanefall
