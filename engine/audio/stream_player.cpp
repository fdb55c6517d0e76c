// The stream player node.
#include "engine/audio/stream_player.hpp"

#include "engine/audio/audio_service.hpp"

namespace lf {

StreamPlayer::StreamPlayer(std::string name, std::shared_ptr<const AudioStream> stream)
    : Node(std::move(name)), stream_(std::move(stream)) {}

StreamPlayer::~StreamPlayer() {
    stop();
}

void StreamPlayer::set_bus(std::string name) {
    bus_name_ = std::move(name);
    // -1 means that the bus is chosen by name, and bus_index() then looks the name up at each
    // call.
    bus_index_ = -1;
    if (auto e = live_engine(); e && voice_) e->set_voice_bus(voice_, bus_index());
}

void StreamPlayer::set_bus_index(int index) {
    bus_index_ = std::max(0, index);
    if (auto e = live_engine(); e && voice_) e->set_voice_bus(voice_, bus_index());
}

// An index set directly wins over the name. Otherwise the name is looked up in the live engine, or
// in the service's engine when there is none. Without a service, or when the lookup gives a
// negative result, the answer is bus 0.
int StreamPlayer::bus_index() const {
    if (bus_index_ >= 0) return bus_index_;
    std::shared_ptr<AudioEngine> e = live_engine();
    if (!e) {
        AudioService* svc = AudioService::of(this);
        if (!svc) return 0;
        e = svc->engine();
    }
    return std::max(0, e->bus_index(bus_name_));
}

std::string StreamPlayer::bus() const {
    if (bus_index_ < 0) return bus_name_;
    std::shared_ptr<AudioEngine> e = live_engine();
    if (!e) {
        AudioService* svc = AudioService::of(this);
        if (!svc) return {};
        e = svc->engine();
    }
    return e->bus_name(bus_index_);
}

void StreamPlayer::set_volume_db(double db) {
    volume_db_ = db;
    if (auto e = live_engine(); e && voice_) e->set_voice_volume_db(voice_, db);
}

void StreamPlayer::play() {
    play_at(-1);
}

void StreamPlayer::play_at(std::int64_t output_frame) {
    AudioService* svc = AudioService::of(this);
    if (!svc || !stream_) return;
    // A player holds one voice at a time, so the old one is released before its handle is
    // overwritten. With no service or stream the return above leaves the old voice playing.
    stop();
    const std::shared_ptr<AudioEngine>& e = svc->engine();
    VoiceParams p;
    p.bus = bus_index();
    p.volume_db = volume_db_;
    p.loop = loop_;
    // A player started while frozen waits at its first sample for the thaw.
    held_ = is_frozen();
    // held_ records what the voice was told, so poll() sends a pause change only when the frozen
    // state differs from it.
    p.paused = held_;
    p.start_frame = output_frame;
    voice_ = e->start_voice(stream_, p);
    if (!voice_) return;
    engine_ = e;
    end_reported_ = false;
    // stop() leaves the player tracked, so this flag keeps a replay from registering it twice.
    if (!tracked_) {
        svc->track(this);
        tracked_ = true;
    }
}

// Clearing the handle makes poll() return early, so a voice stopped here does not emit `finished`.
// Without a live engine the handle is just dropped.
void StreamPlayer::stop() {
    if (!voice_) return;
    if (auto e = live_engine()) e->release_voice(voice_);
    voice_ = {};
}

bool StreamPlayer::is_playing() const {
    auto e = live_engine();
    return e && voice_ && e->voice_playing(voice_);
}

double StreamPlayer::playback_position() const {
    auto e = live_engine();
    return e && voice_ ? e->voice_position(voice_) : 0.0;
}

bool StreamPlayer::playback_moving() const {
    auto e = live_engine();
    return e && voice_ && e->voice_heard_moving(voice_);
}

std::int64_t StreamPlayer::output_frame_at(double seconds) const {
    auto e = live_engine();
    return e && voice_ ? e->voice_output_frame(voice_, seconds) : -1;
}

void StreamPlayer::on_enter() {
    // Made here, on entry, so that it never first appears in the middle of the tree's pass over
    // its services (a press routed by the interface service that starts a sound).
    AudioService::of(this);
    if (autoplay_) play();
}

// Passes freezing and thawing on to the voice and reports its natural end, so both take effect
// only when this is called.
void StreamPlayer::poll() {
    auto e = live_engine();
    if (!e || !voice_) return;
    const bool frozen = is_frozen();
    if (frozen != held_) {
        held_ = frozen;
        e->set_voice_paused(voice_, frozen);
    }
    if (!end_reported_ && e->voice_finished(voice_)) {
        // Set before the signal, because a handler may call play(), which clears the flag for the
        // new voice. Setting it afterwards would swallow that voice's own end.
        end_reported_ = true;
        finished.emit();
    }
}

}  // namespace lf
