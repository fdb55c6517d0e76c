// SoundManager.
#include "game/sound/sound_manager.hpp"

#include "engine/audio/audio_service.hpp"
#include "engine/audio/decibel.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"

namespace lanefall {

namespace {
// Marks a control whose interface sounds are installed, so a second walk adds no second sound.
constexpr const char* kHookedTag = "ui_sounds_installed";
}  // namespace

SoundManager::SoundManager(UiSoundLoader loader) : lf::Node(kName) {
    // Interface sounds must sound while the game is paused: the pause panel's buttons click too.
    set_freeze_mode(lf::FreezeMode::Exempt);
    auto* group = add<lf::Node>(kGroup);
    for (const char* name : {kPress, kFocus}) {
        std::shared_ptr<const lf::AudioStream> sound = loader ? loader(name) : nullptr;
        if (!sound) sound = placeholder_ui_sound(name);
        auto* player = group->add<lf::StreamPlayer>(name, std::move(sound));
        player->set_bus(lf::Bus::Sfx);
    }
}

lf::AudioEngine* SoundManager::engine() const {
    lf::AudioService* svc = lf::AudioService::of(this);
    return svc ? svc->engine().get() : nullptr;
}

double SoundManager::get_volume(lf::Bus bus) const {
    const int i = lf::index_of(bus);
    if (lf::AudioEngine* e = engine()) return lf::db_to_linear(e->bus_volume_db(i));
    return early_db_[i] ? lf::db_to_linear(*early_db_[i]) : 1.0;
}

void SoundManager::set_volume(lf::Bus bus, double v) {
    const double db = lf::linear_to_db(v);
    const int i = lf::index_of(bus);
    if (lf::AudioEngine* e = engine()) {
        e->set_bus_volume_db(i, db);
    } else if (!std::isnan(db)) {
        early_db_[i] = db;
    }
}

void SoundManager::on_enter() {
    group_ = find(kGroup) ? find(kGroup)->handle() : lf::Handle<lf::Node>();
    if (lf::AudioEngine* e = engine()) {
        for (int i = 0; i < 3; ++i)
            if (early_db_[i]) e->set_bus_volume_db(i, *early_db_[i]);
    }
    for (auto& d : early_db_) d.reset();
}

void SoundManager::play_sfx(const std::string& name) {
    lf::Node* group = group_.get();
    if (!group) return;
    if (auto* player = dynamic_cast<lf::StreamPlayer*>(group->find(name))) player->play();
}

void SoundManager::setup_ui_sounds(lf::Node* node) {
    lf::walk(node, [this](lf::Node* n) {
        if (n->is_in_group(kHookedTag)) return;
        // Standard buttons: lf::Button and kinds built on it. Image buttons are a kind of their
        // own and get nothing.
        if (auto* button = dynamic_cast<lf::Button*>(n)) {
            button->pressed.connect(this, [this] { play_sfx(kPress); });
            n->add_to_group(kHookedTag);
            return;
        }
        auto* slider = dynamic_cast<lf::Slider*>(n);
        if (!slider) return;
        // The new value is not passed on: every change makes the same press sound.
        slider->value_changed.connect(this, [this](double) { play_sfx(kPress); });
        slider->focus_entered.connect(this, [this] { play_sfx(kFocus); });
        // Taking the focus plays the focus sound through the hook above, only if it was not held.
        slider->pointer_entered.connect(slider, [slider] { slider->grab_focus(); });
        n->add_to_group(kHookedTag);
    });
}

SoundManager* SoundManager::of(const lf::Node* any) {
    if (!any || !any->tree()) return nullptr;
    return any->tree()->root()->find_as<SoundManager>(kName);
}

}  // namespace lanefall
