// Song entries, albums and the catalogue loader (assets/catalogue.json, copied into the content
// folder).
//
// Content folder layout (the game's assets root; rendered at build time into LANEFALL_CONTENT_DIR):
//   catalogue.json                  albums and song entries with their charts
//   music/<song>.ogg                full recording of each song (48 kHz stereo Ogg Vorbis)
//   music/start.ogg, music/options.ogg          screen music
//   previews/<song>.ogg             card preview, 20-30 s from the song's strongest part
//   previews/album_up.ogg, previews/album_no.ogg album card previews
//   sounds/ui_press.ogg ui_focus.ogg hit.ogg miss.ogg tick.ogg tick_go.ogg
//   pictures/songs/<song>.png       card picture and stage background (1280x720)
//   pictures/albums/album_up.png, album_no.png  (1280x720)
//   pictures/backgrounds/start_0.png .. start_8.png  start-screen backgrounds (1920x1080)
//   pictures/ui/*.png               note, lane buttons, hit-zone marks, card rings, particle, panel
//   frames
// File names inside the catalogue are relative to this folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lanefall {

// How a song card opens its play screen.
enum class Opening { fade, direct };

// A song of the player's own, streamed from where it lies as the library analysed it.
struct OwnMusic {
    double gain_db = 0;      // to the game's loudness
    long long frames = 0;    // length at the mixer's rate, as decoded
    std::uint64_t size = 0;  // the file as analysed: a file since changed is not played
    std::int64_t time_ns = 0;
};

struct SongEntry {
    std::string music_name;  // title, unique; key of the records
    std::string composer;
    std::string album_stage;  // screen id of the album stage listing the card
    std::string play_screen;  // screen id below scene/music_play_scene/, used exactly as written
    Opening opening = Opening::fade;
    std::vector<double> a_value;  // left chart, seconds, non-decreasing
    std::vector<double> b_value;  // right chart
    std::string music;            // recording, relative to the content folder
    std::string preview;          // card preview
    std::string picture;          // card picture and stage background
    std::optional<OwnMusic> own;  // set for the player's own songs (paths then absolute)
};

struct AlbumEntry {
    std::string stage;  // screen id of its album stage
    std::string title;
    std::string picture;
    std::string preview;
};

struct Catalogue {
    std::vector<AlbumEntry> albums;
    std::vector<SongEntry> songs;  // in card order, album by album

    const SongEntry* find_by_play_screen(std::string_view id) const;
    const SongEntry* find_by_title(std::string_view title) const;
    const AlbumEntry* find_album(std::string_view stage) const;
    std::vector<const SongEntry*> songs_of(std::string_view stage) const;
};

// Raised for a missing, unreadable or malformed catalogue; what() names the file and the fault.
class CatalogueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses catalogue text; `source` names the file in error messages. An album stage or a song's
// play screen that is empty or one of `reserved_screen_ids` (the game's fixed screens, from the
// route table) is refused, and so is a play screen that is an album's stage: every screen id is
// one screen's.
Catalogue parse_catalogue(std::string_view json_text, const std::string& source,
                          std::span<const std::string_view> reserved_screen_ids = {});
Catalogue load_catalogue(const std::filesystem::path& file,
                         std::span<const std::string_view> reserved_screen_ids = {});

// Well-known content files, relative to the content folder.
namespace content {
inline constexpr const char* catalogue = "catalogue.json";
inline constexpr const char* ui_press = "sounds/ui_press.ogg";
inline constexpr const char* ui_focus = "sounds/ui_focus.ogg";
inline constexpr const char* hit = "sounds/hit.ogg";
inline constexpr const char* miss = "sounds/miss.ogg";
inline constexpr const char* tick = "sounds/tick.ogg";
inline constexpr const char* tick_go = "sounds/tick_go.ogg";
inline constexpr const char* start_music = "music/start.ogg";
inline constexpr const char* options_music = "music/options.ogg";
inline constexpr std::size_t start_background_count = 9;
std::string start_background(std::size_t index);  // pictures/backgrounds/start_<index>.png
// pictures/ui/<name>.png for: note, lane_button_left, lane_button_right, hit_zone_left,
// hit_zone_right, ring_outer, ring_inner, particle, panel_frame, panel_frame_small
std::string ui_picture(std::string_view name);
}  // namespace content

}  // namespace lanefall
