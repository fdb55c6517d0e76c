#include "game/app/routes.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/gameplay/play_preparation.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/replay/run_plan.hpp"
#include "game/screens/calibration_screen.hpp"
#include "game/screens/options_screen.hpp"
#include "game/screens/start_screen.hpp"
#include "game/screens/thanks_screen.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/selection_screens.hpp"
#include "game/transition/screen_ids.hpp"

namespace lanefall {

void register_routes(lf::ScreenRegistry& reg, const RouteNeeds& needs) {
    reg.add(screen_id::start,
            [needs] { return std::make_unique<StartScreen>(needs.assets, needs.random_int); });
    reg.add(screen_id::options, [needs] { return std::make_unique<OptionsScreen>(needs.assets); });
    reg.add(screen_id::thanks, [] { return std::make_unique<ThanksScreen>(); });
    reg.add(screen_id::calibration, [] { return std::make_unique<CalibrationScreen>(); });

    // The album screen and the stages take their card pictures from CardMedia as they are done:
    // their preparation only starts them decoding while the screen before fades out.
    auto with_pictures = [&reg, media = needs.media](
                             const std::string& id, std::vector<std::filesystem::path> files,
                             lf::Vec2 card_size, lf::ScreenRegistry::Factory make) {
        reg.add<void>(
            id,
            [media, files = std::move(files), card_size](const lf::SceneTree&) {
                if (media) media->start_card_pictures(files, card_size);
                return std::shared_ptr<void>();
            },
            [make = std::move(make)](std::shared_ptr<void>) { return make(); });
    };
    with_pictures(screen_id::albums, AlbumScreen::picture_files(needs.catalogue, needs.assets),
                  AlbumScreen::kCardSize, [needs] {
                      return std::make_unique<AlbumScreen>(needs.catalogue, needs.assets,
                                                           *needs.media);
                  });
    for (const AlbumEntry& album : needs.catalogue.albums) {
        const std::string stage = album.stage;
        with_pictures(stage, AlbumStage::picture_files(needs.catalogue, needs.assets, stage),
                      CardLook{}.size, [needs, stage] {
                          return std::make_unique<AlbumStage>(needs.catalogue, needs.assets,
                                                              *needs.media, stage);
                      });
    }

    for (const SongEntry& song : needs.catalogue.songs) {
        const SongEntry* entry = &song;
        // `for_screen`: the screen itself, which takes the replay planned for it.
        auto settings = [needs, entry](bool for_screen) {
            PlaySettings s;
            s.content_root = needs.assets.root();
            s.sounds = needs.sounds;
            if (needs.audio_offset_ms) s.audio_offset_seconds = *needs.audio_offset_ms / 1000.0;
            s.autoplay = needs.autoplay;
            s.data_dir = needs.data_dir;
            if (needs.plan) {
                s.rate = needs.plan->rate();
                if (for_screen) s.replay = needs.plan->take_replay(entry->music_name);
            }
            return s;
        };
        // While the screen before fades out: the song opened, its sounds and picture decoded.
        reg.add<PlayPreparation>(
            song.play_screen,
            [entry, settings](const lf::SceneTree& tree) {
                std::optional<lf::ContentScale> view;
                if (const auto* canvas = tree.find_service<lf::Canvas>()) view = canvas->view();
                return std::make_shared<PlayPreparation>(*entry, settings(false), view);
            },
            [entry, settings](std::shared_ptr<PlayPreparation> prepared) {
                return std::make_unique<PlayScreen>(*entry, settings(true), std::move(prepared));
            });
    }
}

}  // namespace lanefall
