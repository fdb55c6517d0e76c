/*
 * Fills the game's screen registry with one factory per screen id: the fixed pages, a song list
 * for each album stage and a play screen for each song. The factories hold the game by reference,
 * so it must outlive them.
 */
#include "game/screens/routes.hpp"

#include "game/app/game.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/screens/options_screen.hpp"
#include "game/screens/screen_ids.hpp"
#include "game/screens/song_list_screen.hpp"
#include "game/screens/start_screen.hpp"
#include "game/screens/thanks_screen.hpp"

namespace lanefall {

void register_routes(Game& game) {
    lf::ScreenRegistry& reg = game.screens();
    reg.add(screen_id::start, [&game] { return std::make_unique<StartScreen>(game); });
    // Until the album carousel and the stages exist, a plain list stands in for the album screen
    // and for both album stages.
    reg.add(screen_id::albums, [&game] { return std::make_unique<SongListScreen>(game, ""); });
    reg.add(screen_id::options, [&game] { return std::make_unique<OptionsScreen>(game); });
    reg.add(screen_id::thanks, [&game] { return std::make_unique<ThanksScreen>(game); });
    for (const AlbumEntry& album : game.catalogue().albums) {
        const std::string stage = album.stage;
        reg.add(stage, [&game, stage] { return std::make_unique<SongListScreen>(game, stage); });
    }

    for (const SongEntry& song : game.catalogue().songs) {
        // Only the entry's address is captured, so the catalogue's songs must stay in place as
        // long as the factory can run.
        const SongEntry* entry = &song;
        reg.add(song.play_screen, [&game, entry] {
            // Read when the factory runs, not at registration, so a changed option reaches the
            // next play screen built. An offset of 35 ms becomes 0.035 s.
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
