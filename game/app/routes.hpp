// The route table: every screen id of the game and the class that builds it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/screen_registry.hpp"
#include "engine/platform/paths.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/sound/sound_bank.hpp"

namespace lanefall {

class CardMedia;
class Library;
class RunPlan;

// What the screens are built from. Everything referenced outlives the registry; `sounds` and
// `media` may be null where no screen is ever built (listing the ids).
struct RouteNeeds {
    const lf::Assets& assets;
    const Catalogue& catalogue;
    std::shared_ptr<const SoundBank> sounds;
    CardMedia* media = nullptr;  // the selection cards' pictures and previews, shared by visits
    Library* library = nullptr;  // the player's own songs; none: the catalogue alone
    std::optional<double> audio_offset_ms;  // over the offset the calibration kept
    RunPlan* plan = nullptr;         // the next run's rate and replay, when screens are built
    std::filesystem::path data_dir;  // where finished runs are kept
    bool autoplay = false;
    // A whole number drawn uniformly from lo to hi inclusive (the start screen's picture).
    std::function<int(int, int)> random_int;
};

// Registers the game's own screens: start, options, thanks, calibration and the album screen.
// Their ids are the reserved ones (fixed_screen_ids()).
void register_fixed_routes(lf::ScreenRegistry& reg, const RouteNeeds& needs);
// Registers the fixed screens, then the catalogue's album stages and one play screen per song.
// An id registered twice throws (the catalogue's reader refuses such a catalogue first).
void register_routes(lf::ScreenRegistry& reg, const RouteNeeds& needs);

// The ids register_fixed_routes() registers: no album stage or song of any catalogue may take one.
const std::vector<std::string>& fixed_screen_ids();
// The same as views, as the catalogue's reader takes them.
std::vector<std::string_view> reserved_screen_ids();

}  // namespace lanefall
