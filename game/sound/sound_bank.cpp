#include "game/sound/sound_bank.hpp"

#include "engine/log/log.hpp"

namespace lanefall {

std::shared_ptr<const lf::AudioStream> SoundBank::get(const std::string& relative) const {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(relative);
    if (it != cache_.end()) return it->second;
    std::string error;
    std::shared_ptr<const lf::AudioStream> sound = lf::Sound::load_vorbis(root_ / relative, &error);
    if (!sound)
        lf::log_error("cannot load sound %s: %s", (root_ / relative).c_str(), error.c_str());
    // A failure is remembered too, so a broken file is reported once, not at every screen.
    cache_.emplace(relative, sound);
    return sound;
}

}  // namespace lanefall
