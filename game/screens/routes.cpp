#include "game/screens/routes.hpp"

#include "game/app/game.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/screens/demo_screen.hpp"
#include "game/screens/options_screen.hpp"
#include "game/screens/screen_ids.hpp"
#include "game/screens/song_list_screen.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/selection_screens.hpp"

namespace lanefall {

void register_routes(Game& game) {
    lf::ScreenRegistry& reg = game.screens();
    reg.add(DemoScreen::kId, [&game] { return std::make_unique<DemoScreen>(game); });

    // Until the real start screen exists, a plain menu stands in for it.
    reg.add(screen_id::start, [&game] { return std::make_unique<SongListScreen>(game); });
    reg.add(screen_id::options, [&game] { return std::make_unique<OptionsScreen>(game); });

    reg.add(screen_id::albums, [&game] {
        return std::make_unique<AlbumScreen>(game.catalogue(), game.assets(),
                                             game.tree().service<CardMedia>());
    });
    for (const AlbumEntry& album : game.catalogue().albums) {
        const std::string stage = album.stage;
        reg.add(stage, [&game, stage] {
            return std::make_unique<AlbumStage>(game.catalogue(), game.assets(),
                                                game.tree().service<CardMedia>(), stage);
        });
    }

    for (const SongEntry& song : game.catalogue().songs) {
        const SongEntry* entry = &song;
        reg.add(song.play_screen, [&game, entry] {
            PlaySettings settings;
            settings.content_root = game.assets().root();
            settings.sounds = &game.sounds();
            settings.audio_offset_seconds = game.options().audio_offset_ms / 1000.0;
            settings.autoplay = game.options().autoplay;
            return std::make_unique<PlayScreen>(*entry, settings);
        });
    }
}

}  // namespace lanefall
