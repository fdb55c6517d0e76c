// Listens to the interface sound group: which of its sounds started since the last look.
#pragma once

#include <string>

#include "engine/audio/stream_player.hpp"
#include "game/sound/sound_manager.hpp"

namespace lanefall::testing {

class UiSoundProbe {
  public:
    explicit UiSoundProbe(SoundManager& sm)
        : press_(sm.find_as<lf::StreamPlayer>("SFX/UIPress")),
          focus_(sm.find_as<lf::StreamPlayer>("SFX/UIFocus")) {}

    // "press", "focus", "press+focus" or "none"; each look starts afresh.
    std::string heard() {
        std::string out;
        if (press_->is_playing()) out += "press";
        if (focus_->is_playing()) out += out.empty() ? "focus" : "+focus";
        press_->stop();
        focus_->stop();
        return out.empty() ? "none" : out;
    }

  private:
    lf::StreamPlayer* press_;
    lf::StreamPlayer* focus_;
};

}  // namespace lanefall::testing
