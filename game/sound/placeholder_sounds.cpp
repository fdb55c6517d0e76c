// Built-in interface clicks and the content-folder loader for the real ones.
#include "game/sound/placeholder_sounds.hpp"

#include "game/catalogue/catalogue.hpp"
#include "game/sound/sound_manager.hpp"

#include <cmath>
#include <numbers>
#include <system_error>
#include <vector>

namespace lanefall {

std::shared_ptr<lf::Sound> make_click(double pitch_hz, double seconds, double level) {
    const int frames = std::max(1, static_cast<int>(seconds * lf::kSampleRate));
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    const double rise = 0.002 * lf::kSampleRate;
    const double decay = seconds / 5.0 * lf::kSampleRate;  // about −43 dB by the end
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / lf::kSampleRate;
        const double env = std::min(1.0, i / rise) * std::exp(-i / decay);
        // A quiet octave above gives the click a little sparkle without edge.
        const double tone = std::sin(2.0 * std::numbers::pi * pitch_hz * t) +
                            0.25 * std::sin(4.0 * std::numbers::pi * pitch_hz * t);
        const auto v = static_cast<float>(level * env * tone / 1.25);
        out[static_cast<std::size_t>(i) * 2] = v;
        out[static_cast<std::size_t>(i) * 2 + 1] = v;
    }
    return lf::Sound::from_stereo(std::move(out));
}

std::shared_ptr<lf::Sound> placeholder_ui_sound(const std::string& name) {
    // A5 to press, the E below it for focus: a fifth apart, the focus sound softer and shorter.
    if (name == "UIFocus") return make_click(659.26, 0.045, 0.14);
    return make_click(880.0, 0.06, 0.22);
}

UiSoundLoader content_ui_sound_loader(std::shared_ptr<const SoundBank> bank) {
    return [bank = std::move(bank)](
               const std::string& name) -> std::shared_ptr<const lf::AudioStream> {
        const char* file = name == SoundManager::kPress   ? content::ui_press
                           : name == SoundManager::kFocus ? content::ui_focus
                                                          : nullptr;
        // A missing file quietly leaves the sound to the placeholder; a broken one is reported.
        std::error_code ec;
        if (!file || !std::filesystem::is_regular_file(bank->root() / file, ec)) return nullptr;
        return bank->get(file);
    };
}

}  // namespace lanefall
