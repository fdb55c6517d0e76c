// Per-frame audio upkeep for a scene tree.
#include "engine/audio/audio_service.hpp"

#include "engine/audio/stream_player.hpp"

namespace lf {

const std::shared_ptr<AudioEngine>& AudioService::engine() {
    if (!engine_) engine_ = std::make_shared<AudioEngine>(nullptr);
    return engine_;
}

void AudioService::track(StreamPlayer* player) {
    players_.push_back(player->handle<StreamPlayer>());
}

void AudioService::update(double dt) {
    // Players first, so that a freeze set during this frame reaches the mixer with this frame.
    std::erase_if(players_, [](const Handle<StreamPlayer>& h) { return !h; });
    for (std::size_t i = 0; i < players_.size(); ++i)
        if (StreamPlayer* p = players_[i].get()) p->poll();
    // A frame-paced device keeps the loop's time, not the time a clock steered from it.
    (void)dt;
    if (engine_) engine_->update(tree_.unsteered_dt());
}

AudioService* AudioService::of(const Node* node) {
    return node && node->tree() ? &node->tree()->service<AudioService>() : nullptr;
}

}  // namespace lf
