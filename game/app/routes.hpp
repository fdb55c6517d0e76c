// The route table: every screen id of the game and the class that builds it.
#pragma once

#include <functional>
#include <optional>

#include "engine/core/screen_registry.hpp"
#include "engine/platform/paths.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/sound/sound_bank.hpp"

namespace lanefall {

class CardMedia;
class RunPlan;

// What the screens are built from. Everything referenced outlives the registry; `sounds` and
// `media` may be null where no screen is ever built (listing the ids).
struct RouteNeeds {
    const lf::Assets& assets;
    const Catalogue& catalogue;
    const SoundBank* sounds = nullptr;
    CardMedia* media = nullptr;  // the selection cards' pictures and previews, shared by visits
    std::optional<double> audio_offset_ms;  // over the offset the calibration kept
    RunPlan* plan = nullptr;         // the next run's rate and replay, when screens are built
    std::filesystem::path data_dir;  // where finished runs are kept
    bool autoplay = false;
    // A whole number drawn uniformly from lo to hi inclusive (the start screen's picture).
    std::function<int(int, int)> random_int;
};

// Registers the fixed screens and one play screen per song of the catalogue.
void register_routes(lf::ScreenRegistry& reg, const RouteNeeds& needs);

}  // namespace lanefall
