#include "game/app/routes.hpp"

#include "game/gameplay/play_screen.hpp"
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

    reg.add(screen_id::albums, [needs] {
        return std::make_unique<AlbumScreen>(needs.catalogue, needs.assets, *needs.media);
    });
    for (const AlbumEntry& album : needs.catalogue.albums) {
        const std::string stage = album.stage;
        // Named ahead, so its pictures can be decoded while the way to it fades out.
        if (needs.media)
            needs.media->plan_stage(stage,
                                    AlbumStage::picture_files(needs.catalogue, needs.assets, stage),
                                    CardLook{}.size);
        reg.add(stage, [needs, stage] {
            return std::make_unique<AlbumStage>(needs.catalogue, needs.assets, *needs.media, stage);
        });
    }

    for (const SongEntry& song : needs.catalogue.songs) {
        const SongEntry* entry = &song;
        reg.add(song.play_screen, [needs, entry] {
            PlaySettings settings;
            settings.content_root = needs.assets.root();
            settings.sounds = needs.sounds;
            if (needs.audio_offset_ms)
                settings.audio_offset_seconds = *needs.audio_offset_ms / 1000.0;
            settings.autoplay = needs.autoplay;
            return std::make_unique<PlayScreen>(*entry, settings);
        });
    }
}

}  // namespace lanefall
