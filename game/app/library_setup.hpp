// What the player's library is given: its folders, and the catalogue's titles and screens, which
// no own song may take.
#pragma once

#include <filesystem>

#include "game/catalogue/catalogue.hpp"
#include "game/library/library.hpp"

namespace lanefall {

// `may_write`: false for a game that does not hold the data folder's lock.
LibraryConfig library_config(const std::filesystem::path& data_dir, const Catalogue& catalogue,
                             bool may_write);

}  // namespace lanefall
