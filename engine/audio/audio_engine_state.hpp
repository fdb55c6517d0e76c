// The state the engine's three threads share, and which thread may touch which part: the game
// thread (voice table), the audio thread (mixer) and the decoder thread (stream feeds).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/audio/decibel.hpp"
#include "engine/audio/sample_ring.hpp"
#include "engine/audio/vorbis_decoder.hpp"

namespace lf {

// Gains beyond +120 dB are kept as dB but mixed at +120 dB, so that float arithmetic stays finite.
inline constexpr double kMaxGain = 1e6;

inline float gain_of(double db) {
    return static_cast<float>(std::min(db_to_linear(db), kMaxGain));
}

struct AudioEngine::Command {
    enum Type : std::uint8_t { Start, Stop, Pause, VoiceGain, VoiceBus, BusGain };
    Type type = Start;
    bool flag = false;  // Start: begin paused; Pause: hold (true) or resume (false)
    bool loop = false;
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;
    std::int32_t bus = 0;
    float value = 0.0f;    // a linear gain
    std::int64_t at = -1;  // Start: the output frame of the first sample
    const float* pcm = nullptr;
    std::int64_t pcm_frames = 0;
    SampleRing* ring = nullptr;
    const std::atomic<bool>* eof = nullptr;
};

// Audio thread only.
struct AudioEngine::Voice {
    bool active = false;
    std::uint32_t gen = 0;
    int bus = 0;
    float gain = 1.0f;
    float target = 1.0f;
    const float* pcm = nullptr;
    std::int64_t pcm_frames = 0;
    bool loop = false;
    SampleRing* ring = nullptr;
    const std::atomic<bool>* eof = nullptr;
    std::int64_t cursor = 0;     // source frames read so far (counting on through loops)
    std::int64_t starts_at = 0;  // output frame of the first sample, for a planned start
    bool start_held = false;     // held before its planned start; resumes with `wait_left` to go
    std::int64_t wait_left = 0;
    bool reading = false;  // false: held by a pause
    bool stalled = false;  // the decoder fell behind; waits without moving on
    bool stopping = false;
    int fade = kFadeFrames;  // 0..kFadeFrames
    int fade_dir = 0;
};

// Written by the audio thread, read by the game thread: when a voice is done, and the history of
// where it started, held and resumed, so that the position can be told for any output frame.
struct AudioEngine::Shared {
    static constexpr std::uint32_t kHistory = 8;
    std::atomic<std::uint32_t> released_gen{0};
    std::atomic<std::uint32_t> seq{0};  // odd while the history is being written
    std::atomic<std::uint32_t> gen{0};
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::int64_t> out_frame[kHistory];
    std::atomic<std::int64_t> src_frame[kHistory];
    std::atomic<bool> running[kHistory];

    struct Snapshot {
        std::uint32_t gen, count;
        std::int64_t out_frame[kHistory], src_frame[kHistory];
        bool running[kHistory];
    };

    void write(std::int64_t out, std::int64_t src, bool run,
               const std::uint32_t* new_gen = nullptr) {
        const std::uint32_t s = seq.load(std::memory_order_relaxed);
        seq.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        std::uint32_t n = count.load(std::memory_order_relaxed);
        if (new_gen) {
            gen.store(*new_gen, std::memory_order_relaxed);
            n = 0;
        }
        out_frame[n % kHistory].store(out, std::memory_order_relaxed);
        src_frame[n % kHistory].store(src, std::memory_order_relaxed);
        running[n % kHistory].store(run, std::memory_order_relaxed);
        count.store(n + 1, std::memory_order_relaxed);
        seq.store(s + 2, std::memory_order_release);
    }

    // A consistent copy; the reader retries while a write is under way, the writer never waits.
    Snapshot read() const {
        Snapshot snap{};
        for (;;) {
            const std::uint32_t s1 = seq.load(std::memory_order_acquire);
            if (s1 & 1u) {
                std::this_thread::yield();
                continue;
            }
            snap.gen = gen.load(std::memory_order_relaxed);
            snap.count = count.load(std::memory_order_relaxed);
            for (std::uint32_t i = 0; i < kHistory; ++i) {
                snap.out_frame[i] = out_frame[i].load(std::memory_order_relaxed);
                snap.src_frame[i] = src_frame[i].load(std::memory_order_relaxed);
                snap.running[i] = running[i].load(std::memory_order_relaxed);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq.load(std::memory_order_relaxed) == s1) return snap;
        }
    }
};

// Game thread only.
struct AudioEngine::Slot {
    std::uint32_t gen = 0;
    bool in_use = false;
    bool released = false;  // the owner gave the id up
    bool detached = false;  // nobody owns the id: free once the voice is done
    std::shared_ptr<const AudioStream> stream;
    std::shared_ptr<StreamFeed> feed;  // shared with the decoder thread while it works on it
    long long length = 0;
    bool loop = false;
};

struct AudioEngine::Bus {
    std::string name;
    int send = 0;
    double volume_db = 0.0;  // game thread
    std::vector<std::unique_ptr<AudioEffect>> effects;
    float gain = 1.0f;  // audio thread
    float target = 1.0f;
    std::vector<float> buf;
};

// One playing stream: its source (a decoder, or a stage wrapping one) and the ring the callback
// reads from.
struct AudioEngine::StreamFeed {
    std::unique_ptr<StreamSource> decoder;
    SampleRing ring{static_cast<std::size_t>(kStreamRingFrames)};
    std::vector<float> pending;  // decoded, not yet in the ring
    std::size_t pending_at = 0;
    std::atomic<bool> eof{false};
    bool ended = false;
    bool loop = false;
    bool produced = false;  // since the last rewind; a loop over nothing must end

    // Decodes until the ring holds `target` frames, is full, or the stream is over. Only one
    // thread at a time: the game thread before the feed is published, the decoder thread after.
    void fill(std::size_t target);
};

}  // namespace lf
