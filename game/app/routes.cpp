#include "game/app/routes.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/log/log.hpp"
#include "game/gameplay/play_preparation.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/library/library.hpp"
#include "game/replay/run_plan.hpp"
#include "game/screens/calibration_screen.hpp"
#include "game/screens/gameplay_screen.hpp"
#include "game/screens/options_screen.hpp"
#include "game/screens/start_screen.hpp"
#include "game/screens/thanks_screen.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/own_music.hpp"
#include "game/selection/selection_screens.hpp"
#include "game/transition/screen_ids.hpp"

namespace lanefall {

namespace {

// The album screen and the stages take their card pictures from CardMedia as they are done:
// their preparation only starts them decoding while the screen before fades out.
void add_with_pictures(lf::ScreenRegistry& reg, CardMedia* media, const std::string& id,
                       std::vector<std::filesystem::path> files, lf::Vec2 card_size,
                       lf::ScreenRegistry::Factory make) {
    reg.add<void>(
        id,
        [media, files = std::move(files), card_size](const lf::SceneTree&) {
            if (media) media->start_card_pictures(files, card_size);
            return std::shared_ptr<void>();
        },
        [make = std::move(make)](std::shared_ptr<void>) { return make(); });
}

}  // namespace

void register_fixed_routes(lf::ScreenRegistry& reg, const RouteNeeds& needs) {
    reg.add(screen_id::start,
            [needs] { return std::make_unique<StartScreen>(needs.assets, needs.random_int); });
    reg.add(screen_id::options, [needs] { return std::make_unique<OptionsScreen>(needs.assets); });
    reg.add(screen_id::thanks, [] { return std::make_unique<ThanksScreen>(); });
    reg.add(screen_id::calibration, [] { return std::make_unique<CalibrationScreen>(); });
    add_with_pictures(reg, needs.media, screen_id::albums,
                      AlbumScreen::picture_files(needs.catalogue, needs.assets, needs.library),
                      AlbumScreen::kCardSize, [needs] {
                          return std::make_unique<AlbumScreen>(needs.catalogue, needs.assets,
                                                               *needs.media, needs.library);
                      });
    reg.add(screen_id::gameplay, [] { return std::make_unique<GameplayScreen>(); });
    // Registered whether or not a library runs, so that its id is always reserved.
    reg.add(screen_id::stage_mine, [needs]() -> std::unique_ptr<lf::Node> {
        if (!needs.library)
            return std::make_unique<AlbumScreen>(needs.catalogue, needs.assets, *needs.media,
                                                 needs.library);
        return std::make_unique<OwnStage>(*needs.library, needs.assets, *needs.media);
    });
}

const std::vector<std::string>& fixed_screen_ids() {
    // Read off the registration itself, so the list cannot leave a screen out.
    static const std::vector<std::string> ids = [] {
        static const Catalogue none;
        static const lf::Assets nowhere;
        lf::ScreenRegistry reg;
        register_fixed_routes(reg, {.assets = nowhere, .catalogue = none});
        return reg.ids();
    }();
    return ids;
}

std::vector<std::string_view> reserved_screen_ids() {
    const std::vector<std::string>& ids = fixed_screen_ids();
    return {ids.begin(), ids.end()};
}

void register_routes(lf::ScreenRegistry& reg, const RouteNeeds& needs) {
    register_fixed_routes(reg, needs);
    for (const AlbumEntry& album : needs.catalogue.albums) {
        const std::string stage = album.stage;
        add_with_pictures(reg, needs.media, stage,
                          AlbumStage::picture_files(needs.catalogue, needs.assets, stage),
                          CardLook{}.size, [needs, stage] {
                              return std::make_unique<AlbumStage>(needs.catalogue, needs.assets,
                                                                  *needs.media, stage);
                          });
    }

    auto settings = [needs] {
        PlaySettings s;
        s.content_root = needs.assets.root();
        s.sounds = needs.sounds;
        if (needs.audio_offset_ms) s.audio_offset_seconds = *needs.audio_offset_ms / 1000.0;
        s.autoplay = needs.autoplay;
        s.data_dir = needs.data_dir;
        if (needs.plan) s.rate = needs.plan->rate();
        return s;
    };
    if (Library* library = needs.library) {
        // An own song's play screen exists while the library holds the song, charted at the
        // difficulty chosen on its stage.
        reg.set_resolver([library, settings,
                          needs](const std::string& id) -> lf::ScreenRegistry::Factory {
            if (!id.starts_with(screen_id::own_play_folder)) return nullptr;
            if (!library->find_by_play_screen(id)) return nullptr;
            return [library, settings, needs, id]() -> std::unique_ptr<lf::Node> {
                const OwnSong* song = library->find_by_play_screen(id);
                if (song && Library::unchanged(*song))
                    return std::make_unique<PlayScreen>(song->entry(library->difficulty()),
                                                        settings());
                // Changed or gone since its scan (again, or a fade begun before): never played
                // half; the player lands on the stage, which looks at the file again.
                lf::log_info("own song %s changed since its scan; back to its stage", id.c_str());
                library->forget(id);
                return std::make_unique<OwnStage>(*library, needs.assets, *needs.media);
            };
        });
    }

    for (const SongEntry& song : needs.catalogue.songs) {
        const SongEntry* entry = &song;
        // `for_screen`: the screen itself, which takes the replay planned for it.
        auto song_settings = [needs, entry, settings](bool for_screen) {
            PlaySettings s = settings();
            if (needs.plan && for_screen) s.replay = needs.plan->take_replay(entry->music_name);
            return s;
        };
        // While the screen before fades out: the song opened, its sounds and picture decoded.
        reg.add<PlayPreparation>(
            song.play_screen,
            [entry, song_settings](const lf::SceneTree& tree) {
                std::optional<lf::ContentScale> view;
                if (const auto* canvas = tree.find_service<lf::Canvas>()) view = canvas->view();
                return std::make_shared<PlayPreparation>(*entry, song_settings(false), view);
            },
            [entry, song_settings](std::shared_ptr<PlayPreparation> prepared) {
                return std::make_unique<PlayScreen>(*entry, song_settings(true),
                                                    std::move(prepared));
            });
    }
}

}  // namespace lanefall
