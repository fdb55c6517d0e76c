// The decoder thread: keeps a ring of decoded samples ahead of the mixer for every playing
// stream. It holds the feeds' lock only to copy the list, never while it decodes, so the game
// thread starting or freeing a stream never waits on a decode.
#include <chrono>
#include <mutex>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/audio_engine_state.hpp"

namespace lf {

void AudioEngine::StreamFeed::fill(std::size_t target) {
    for (;;) {
        if (pending_at < pending.size()) {
            const std::size_t frames = (pending.size() - pending_at) / 2;
            const std::size_t w = ring.write(pending.data() + pending_at, frames);
            pending_at += w * 2;
            if (w < frames) return;
        }
        pending.clear();
        pending_at = 0;
        if (ended) {
            eof.store(true, std::memory_order_release);
            return;
        }
        if (ring.capacity() - ring.space() >= target) return;
        const bool more = decoder->decode_some(pending);
        if (!pending.empty()) produced = true;
        if (!more) {
            if (loop && produced && decoder->rewind()) {
                produced = false;
                continue;
            }
            ended = true;
        }
    }
}

void AudioEngine::fill_feeds(std::vector<std::shared_ptr<StreamFeed>>& work) {
    {
        std::lock_guard lock(feeds_mutex_);
        work.assign(feeds_.begin(), feeds_.end());
    }
    // A feed the game thread drops meanwhile stays alive in `work` until its fill is done.
    for (const auto& f : work) f->fill(kStreamRingFrames);
    work.clear();
}

void AudioEngine::feed() {
    fill_feeds(feed_work_);
}

void AudioEngine::feeder_loop() {
    std::vector<std::shared_ptr<StreamFeed>> work;
    for (;;) {
        fill_feeds(work);
        std::unique_lock lock(feeds_mutex_);
        // The rings hold a third of a second; waking every few milliseconds keeps them topped up.
        if (feeder_cv_.wait_for(lock, std::chrono::milliseconds(4),
                                [this] { return feeder_quit_; }))
            return;
    }
}

}  // namespace lf
