// Interface clicks made in code, used until the rendered sound files are in the content folder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_stream.hpp"
#include "game/sound/sound_bank.hpp"

namespace lanefall {

// A short, soft click: a sine at `pitch_hz` with a 2 ms rise and a quick decay.
std::shared_ptr<lf::Sound> make_click(double pitch_hz, double seconds = 0.06, double level = 0.22);

// The stand-in for an interface sound by its name ("UIPress", "UIFocus"; others get the press
// click).
std::shared_ptr<lf::Sound> placeholder_ui_sound(const std::string& name);

// Where the sound data of an interface sound comes from; null means "use the placeholder".
using UiSoundLoader =
    std::function<std::shared_ptr<const lf::AudioStream>(const std::string& name)>;

// The content folder's interface sounds (sounds/ui_press.ogg, sounds/ui_focus.ogg) from the bank;
// a missing one leaves the sound to the placeholder.
UiSoundLoader content_ui_sound_loader(std::shared_ptr<const SoundBank> bank);

}  // namespace lanefall
