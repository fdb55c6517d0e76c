/*
 * Gathers what the player's library needs before it scans: the folders set in config.ini, the ids
 * and titles already in use, and one to four workers, one even where the core count is unknown and
 * reads 0.
 */
#include "game/app/library_setup.hpp"

#include <thread>

#include "game/app/routes.hpp"

namespace lanefall {

LibraryConfig library_config(const std::filesystem::path& data_dir, const Catalogue& catalogue,
                             bool may_write) {
    LibraryConfig c;
    c.data_dir = data_dir;
    c.folders = library_folders_from_config(data_dir / "config.ini");
    for (const std::string& id : fixed_screen_ids()) c.taken_screens.emplace(id);
    for (const SongEntry& s : catalogue.songs) {
        c.taken_screens.insert(s.play_screen);
        c.taken_titles.insert(s.music_name);
    }
    // Half the machine at most: the screens run beside the analysis.
    c.workers = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
    c.keep = may_write;
    return c;
}

}  // namespace lanefall
