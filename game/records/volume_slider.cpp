// VolumeSlider.
#include "game/records/volume_slider.hpp"

#include "engine/audio/audio_service.hpp"
#include "game/records/world_scr.hpp"
#include "game/sound/sound_manager.hpp"

namespace lanefall {

VolumeSlider::VolumeSlider(std::string name, std::string bus_name)
    : lf::HSlider(std::move(name)), bus(std::move(bus_name)) {
    set_range(0.0, 1.0);
    set_step(kStep);
}

std::unique_ptr<VolumeSlider> VolumeSlider::master() {
    return std::make_unique<VolumeSlider>("master", lf::bus_name(lf::Bus::Master));
}

std::unique_ptr<VolumeSlider> VolumeSlider::h_scroll_bar_2() {
    return std::make_unique<VolumeSlider>("h_scroll_bar_2", lf::bus_name(lf::Bus::Sfx));
}

std::unique_ptr<VolumeSlider> VolumeSlider::h_scroll_bar_3() {
    return std::make_unique<VolumeSlider>("h_scroll_bar_3", lf::bus_name(lf::Bus::Music));
}

void VolumeSlider::on_enter() {
    SoundManager* sound = SoundManager::of(this);
    // The index is fixed once, like the hook below: moving the slider within the tree enters it
    // again, and it must neither change bus nor save twice per step.
    if (!resolved_) {
        resolved_ = true;
        lf::AudioService* audio = lf::AudioService::of(this);
        bus_ = lf::bus_named(bus);
        bus_index = audio && bus_ ? audio->engine()->bus_index(bus) : -1;
        if (bus_index < 0 || !sound) {
            bus_index = -1;
            set_disabled(true);
            set_value_no_signal(min_value());
            return;
        }
        // Hooked only after the value is shown below, so showing it sets and writes nothing.
        set_value_no_signal(sound->get_volume(*bus_));
        value_changed.connect(this, [this](double v) { on_value_changed(v); });
        return;
    }
    if (bus_index >= 0 && sound) set_value_no_signal(sound->get_volume(*bus_));
}

void VolumeSlider::on_value_changed(double v) {
    // Looked up per change, so the slider never holds a pointer to a service.
    SoundManager* sound = SoundManager::of(this);
    if (!sound || !bus_) return;
    sound->set_volume(*bus_, v);
    if (WorldScr* world = WorldScr::of(this)) world->save_config();
}

}  // namespace lanefall
