// The game thread's side of the engine: the voice table, commands to the mixer, and positions
// read back from what the mixer published.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/audio_engine_state.hpp"
#include "engine/log/log.hpp"

namespace lf {

// --- voices -----------------------------------------------------------------------------------

AudioEngine::Slot* AudioEngine::slot_for(VoiceId id) const {
    // A handle names a slot and the generation it was given. Once the slot is reused the
    // generations differ, so an old handle such as slot 3, generation 7 gets null when slot 3 now
    // holds generation 12.
    if (!id || id.slot >= slots_.size()) return nullptr;
    Slot* s = slots_[id.slot].get();
    return s->in_use && s->gen == id.gen ? s : nullptr;
}

// Returns an empty id when there is no stream, no free slot or no source to open. The slot is
// written only after all of these have passed, so a failed start leaves the table as it was.
VoiceId AudioEngine::start_voice(std::shared_ptr<const AudioStream> stream,
                                 const VoiceParams& params) {
    if (!stream) return {};
    auto find_free = [this]() -> std::size_t {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]->in_use) return i;
        return slots_.size();
    };
    std::size_t index = find_free();
    // `update` reclaims too, but voices may have ended since then; sweep once more before giving
    // up.
    if (index == slots_.size()) {
        reclaim();
        index = find_free();
    }
    if (index == slots_.size()) {
        if (!warned_voices_ && options_.verbose)
            log_error("audio: all %zu voices busy; a sound was dropped", slots_.size());
        warned_voices_ = true;
        return {};
    }

    Command c;
    c.type = Command::Start;
    c.slot = static_cast<std::uint32_t>(index);
    c.bus = std::clamp(params.bus, 0, bus_count() - 1);
    // NaN plays at unity gain here, whereas `set_voice_volume_db` ignores it and keeps the current
    // gain.
    c.value = std::isnan(params.volume_db) ? 1.0f : gain_of(params.volume_db);
    c.flag = params.paused;
    c.loop = params.loop;
    c.at = params.start_frame;

    std::shared_ptr<StreamFeed> feed;
    // A `Sound` is already decoded, so the command points straight at its samples. Any other
    // stream gets a feed, whose ring is filled as it plays.
    if (const auto* sound = dynamic_cast<const Sound*>(stream.get())) {
        c.pcm = sound->samples().data();
        c.pcm_frames = sound->length_frames();
    } else if (auto source = stream->open_source()) {
        feed = std::make_shared<StreamFeed>();
        feed->decoder = std::move(source);
        feed->loop = params.loop;
        // A head start decoded here, so the first callbacks never wait for the decoder thread.
        feed->fill(kPrefillFrames);
        c.ring = &feed->ring;
        c.eof = &feed->eof;
    } else {
        return {};
    }

    // The counter skips 0 when it wraps round.
    const std::uint32_t gen = next_gen_++;
    if (next_gen_ == 0) next_gen_ = 1;
    c.gen = gen;
    Slot& slot = *slots_[index];
    slot.gen = gen;
    slot.in_use = true;
    slot.released = false;
    slot.detached = params.detached;
    // The command holds bare pointers into the stream's samples or the feed. The slot's references
    // keep both alive until `reclaim` sees that the mixer has let go, so they must be in place
    // before `send`.
    slot.stream = std::move(stream);
    slot.length = slot.stream->length_frames();
    slot.loop = params.loop;
    if (feed) {
        std::lock_guard lock(feeds_mutex_);
        feeds_.push_back(feed);
    }
    slot.feed = std::move(feed);
    send(c);
    return {static_cast<std::uint32_t>(index), gen};
}

// Null as well for a voice already released but not yet reclaimed: its slot is still taken, yet
// its owner can no longer steer or query it.
AudioEngine::Slot* AudioEngine::live_slot(VoiceId id) const {
    Slot* s = slot_for(id);
    return s && !s->released ? s : nullptr;
}

void AudioEngine::send_to(VoiceId id, Command c) {
    c.slot = id.slot;
    c.gen = id.gen;
    send(c);
}

void AudioEngine::release_voice(VoiceId id) {
    Slot* s = live_slot(id);
    if (!s) return;
    // Only a mark: the slot stays occupied until the mixer reports this generation as released. A
    // second call finds no live slot and does nothing.
    s->released = true;
    Command c;
    c.type = Command::Stop;
    send_to(id, c);
}

void AudioEngine::set_voice_paused(VoiceId id, bool paused) {
    if (!live_slot(id)) return;
    Command c;
    c.type = Command::Pause;
    c.flag = paused;
    send_to(id, c);
}

void AudioEngine::set_voice_volume_db(VoiceId id, double db) {
    if (!live_slot(id) || std::isnan(db)) return;
    Command c;
    c.type = Command::VoiceGain;
    c.value = gain_of(db);
    send_to(id, c);
}

void AudioEngine::set_voice_bus(VoiceId id, int bus) {
    if (!live_slot(id)) return;
    Command c;
    c.type = Command::VoiceBus;
    c.bus = std::clamp(bus, 0, bus_count() - 1);
    send_to(id, c);
}

bool AudioEngine::voice_playing(VoiceId id) const {
    // True from `start_voice` on, even before the mixer has taken the voice up, since only this
    // voice's own generation in `released_gen` marks its end.
    return live_slot(id) && shared_[id.slot].released_gen.load(std::memory_order_acquire) != id.gen;
}

bool AudioEngine::voice_finished(VoiceId id) const {
    return live_slot(id) && shared_[id.slot].released_gen.load(std::memory_order_acquire) == id.gen;
}

std::int64_t AudioEngine::heard_frame() const {
    return std::clamp<std::int64_t>(device_->heard_frame(), 0, mixed_frames());
}

double AudioEngine::output_latency_seconds() const {
    return static_cast<double>(device_->latency_frames()) / kSampleRate;
}

double AudioEngine::voice_position(VoiceId id) const {
    const Slot* s = live_slot(id);
    if (!s) return 0.0;
    const Shared::Snapshot h = shared_[id.slot].read();
    if (h.gen != id.gen || h.count == 0) return 0.0;  // the callback has not taken it up yet
    const std::int64_t at = heard_frame();
    // `count` runs on past the size of the ring. If `kHistory` were 8 and `count` 10, changes 2 to
    // 9 would remain, the oldest at index 2.
    const std::uint32_t kept = std::min(h.count, Shared::kHistory);
    // Fallback when every kept change still lies ahead of the frame being heard.
    std::int64_t pos = h.src_frame[(h.count - kept) % Shared::kHistory];
    // The newest change at or before the frame being heard tells where the voice stood then.
    for (std::uint32_t n = h.count; n > h.count - kept; --n) {
        const std::uint32_t i = (n - 1) % Shared::kHistory;
        if (h.out_frame[i] <= at) {
            // A running voice moves one source frame per output frame: a change at output 48000
            // and source 0, heard at 52800, gives 4800. A held one stays at its source frame.
            pos = h.src_frame[i] + (h.running[i] ? at - h.out_frame[i] : 0);
            break;
        }
    }
    // With length 1000, position 2300 reads as 300 in a loop and 1000 otherwise. An unknown length
    // (0) leaves it alone.
    if (s->length > 0) pos = s->loop ? pos % s->length : std::min<std::int64_t>(pos, s->length);
    return static_cast<double>(pos) / kSampleRate;
}

bool AudioEngine::voice_heard_moving(VoiceId id) const {
    if (!live_slot(id)) return false;
    const Shared::Snapshot h = shared_[id.slot].read();
    if (h.gen != id.gen || h.count == 0) return false;
    const std::int64_t at = heard_frame();
    const std::uint32_t kept = std::min(h.count, Shared::kHistory);
    for (std::uint32_t n = h.count; n > h.count - kept; --n) {
        const std::uint32_t i = (n - 1) % Shared::kHistory;
        // Judged at the frame being heard, so a pause just sent still counts as moving until it
        // reaches the listener.
        if (h.out_frame[i] <= at) return h.running[i];
    }
    return false;
}

std::int64_t AudioEngine::voice_output_frame(VoiceId id, double seconds) const {
    const Slot* s = live_slot(id);
    if (!s) return -1;
    const Shared::Snapshot h = shared_[id.slot].read();
    if (h.gen != id.gen || h.count == 0) return -1;
    // The newest change, not the heard one, because the answer projects the voice's latest state
    // forward.
    const std::uint32_t i = (h.count - 1) % Shared::kHistory;
    if (!h.running[i]) return -1;
    const auto src = static_cast<std::int64_t>(std::llround(seconds * kSampleRate));
    // If the last change was output 10000 at source 500, source frame 2500 plays at output 12000.
    return h.out_frame[i] + (src - h.src_frame[i]);
}

int AudioEngine::active_voice_count() const {
    int n = 0;
    for (const auto& s : slots_) n += s->in_use ? 1 : 0;
    return n;
}

// --- game-thread housekeeping -----------------------------------------------------------------

void AudioEngine::send(const Command& c) {
    // Commands must arrive in the order given. While older ones wait, a new one queues behind
    // them, or a Stop could overtake its Start.
    if (!held_.empty()) flush_commands();
    if (!held_.empty() || !queue_->push(c)) held_.push_back(c);
}

void AudioEngine::flush_commands() {
    std::size_t sent = 0;
    while (sent < held_.size() && queue_->push(held_[sent])) ++sent;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioEngine::reclaim() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = *slots_[i];
        // A voice that ended by itself keeps its slot until `release_voice`, so `voice_finished`
        // can still answer. Detached voices have no such wait.
        if (!s.in_use || !(s.released || s.detached) ||
            shared_[i].released_gen.load(std::memory_order_acquire) != s.gen)
            continue;
        if (s.feed) {
            std::lock_guard lock(feeds_mutex_);
            std::erase(feeds_, s.feed);
        }
        s.feed.reset();
        s.stream.reset();
        s.in_use = false;
        s.released = false;
        s.detached = false;
    }
}

void AudioEngine::update(double dt) {
    if (options_.verbose && !told_latency_ && device_->realtime() &&
        mixed_frames() >= kSampleRate) {
        // Once the device has run a second, what it showed of itself.
        told_latency_ = true;
        log_error(
            "audio: output latency %.1f ms (buffer %d frames, the device wakes every %.1f ms)",
            1000.0 * output_latency_seconds(), device_->buffer_frames(),
            1000.0 * device_->wake_period_seconds());
        // A sound asked for now begins the block of the device's next wake, heard from then on.
        const double wake = std::max(device_->wake_period_seconds(),
                                     double(device_->buffer_frames()) / kSampleRate);
        // The press falls anywhere within a wake period, hence half of it on average: a 10 ms wake
        // prints 10.0 and 5.0.
        log_error("audio: a press is heard 0 to %.1f ms after it (%.1f on average)", 1000.0 * wake,
                  500.0 * wake);
    }
    // Retries commands the full queue refused, even when nothing new is sent.
    flush_commands();
    reclaim();
    device_->game_frame(dt);
    for (auto& bus : buses_)
        for (auto& e : bus->effects) e->on_game_frame();
}

}  // namespace lf
