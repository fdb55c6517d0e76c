// The mixer: voices into buses, buses through their effects and volumes into the master bus and
// the device. The game thread commands it; the device's callback runs it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/audio/bus_layout.hpp"
#include "engine/audio/spsc_queue.hpp"

namespace lf {

class AudioCapture;

// One playback of a stream. Stale ids (the playback is gone) are harmless everywhere.
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;  // 0: no voice
    explicit operator bool() const { return gen != 0; }
};

struct VoiceParams {
    int bus = 0;
    double volume_db = 0.0;
    bool paused = false;  // start held at the first sample
    bool loop = false;
    // Fire and forget: the voice frees itself when it ends, without a `release_voice`.
    bool detached = false;
    // The output frame (as counted by `mixed_frames`) at which the first sample plays; one the
    // mixer has already passed when the voice reaches it means at once. -1: at once.
    std::int64_t start_frame = -1;
};

struct AudioEngineOptions {
    int buffer_frames = 480;  // asked of the device: 10 ms
    bool verbose = false;     // log what the device gave
    int max_voices = 64;
    // When set, everything mixed is also written here (see AudioCapture): master left and
    // right, then every other bus as a mono channel.
    std::filesystem::path capture;
};

class AudioEngine final : private AudioRenderer {
  public:
    // Without a device, or when `device` cannot open (with a warning), the engine runs on the null
    // device following the game's frames: silence that keeps time, as under `--mute`.
    explicit AudioEngine(std::unique_ptr<AudioDevice> device,
                         BusLayout layout = BusLayout::standard(), AudioEngineOptions options = {});
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Everything below is for the game thread only.

    AudioDevice& device() { return *device_; }
    int sample_rate() const { return kSampleRate; }

    // --- buses ------------------------------------------------------------------------------
    int bus_count() const { return static_cast<int>(buses_.size()); }
    // −1 when no bus has that name.
    int bus_index(std::string_view name) const;
    // Empty for an index out of range.
    const std::string& bus_name(int bus) const;
    // −inf for an index out of range.
    double bus_volume_db(int bus) const;
    // −inf silences. NaN and +inf are refused (the volume stays); an index out of range is ignored.
    void set_bus_volume_db(int bus, double db);
    int bus_effect_count(int bus) const;
    AudioEffect* bus_effect(int bus, int slot) const;

    // --- voices -----------------------------------------------------------------------------
    // Starts `stream` from its first sample; an empty id when it cannot play. Every id must be
    // given up with `release_voice` (or the voice started detached), or its voice stays taken.
    VoiceId start_voice(std::shared_ptr<const AudioStream> stream, const VoiceParams& params);
    // Stops (with a few milliseconds of fade, so it does not click) and gives the id up.
    void release_voice(VoiceId id);
    // Holds or resumes the voice at the very sample it reached.
    void set_voice_paused(VoiceId id, bool paused);
    void set_voice_volume_db(VoiceId id, double db);
    void set_voice_bus(VoiceId id, int bus);
    // Started and neither ended nor released.
    bool voice_playing(VoiceId id) const;
    // Ran to its end by itself (not released).
    bool voice_finished(VoiceId id) const;
    // Seconds into the stream of the sample being heard now (device latency taken off).
    double voice_position(VoiceId id) const;
    // The sample heard now comes from the voice playing on: started, not held, not stalled.
    bool voice_heard_moving(VoiceId id) const;
    // The output frame at which the voice plays (or played) the sample `seconds` into its
    // stream, if it keeps playing as it does now; -1 while it is held or not yet taken up.
    std::int64_t voice_output_frame(VoiceId id, double seconds) const;

    // --- time -------------------------------------------------------------------------------
    // Frames the mixer has produced so far.
    std::int64_t mixed_frames() const { return mixed_published_.load(std::memory_order_acquire); }
    // The output frame being heard now.
    std::int64_t heard_frame() const;
    // The device's buffer in frames: how far ahead of the callback a planned sound must be.
    int device_buffer_frames() const { return device_->buffer_frames(); }
    double output_latency_seconds() const;

    // Once per game frame: sends held-back commands, frees finished voices, lets the effects
    // see the frame, and lets a frame-paced device render.
    void update(double dt);

    // Voices in use (started and not yet freed), for diagnostics.
    int active_voice_count() const;

    static constexpr int kMaxBlock = 1024;  // frames mixed in one go
    static constexpr int kFadeFrames = 64;  // declick on stop and pause (1.3 ms)
    static constexpr int kStreamRingFrames = 16384;
    static constexpr int kPrefillFrames = 4800;

  private:
    struct Command;
    struct Voice;
    struct Shared;
    struct Slot;
    struct Bus;
    struct StreamFeed;

    // AudioRenderer
    void render(float* out, int frames) override;
    void feed() override;

    void mix_block(float* out, int frames);
    void mix_voice(Voice& v, Shared& sh, float* bus, int frames, std::int64_t g0);
    void apply(const Command& c);
    void finish_voice(Voice& v, Shared& sh, std::int64_t at);

    void send(const Command& c);
    void flush_commands();
    void reclaim();
    Slot* slot_for(VoiceId id) const;
    Slot* live_slot(VoiceId id) const;    // the voice's slot while the game has not released it
    void send_to(VoiceId id, Command c);  // addresses `c` to the voice's slot and generation
    void feeder_loop();
    void fill_feeds(std::vector<std::shared_ptr<StreamFeed>>& work);

    std::unique_ptr<AudioDevice> device_;
    AudioEngineOptions options_;
    std::vector<std::unique_ptr<Bus>> buses_;

    // Game thread.
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<Command> held_;  // commands that did not fit the queue yet
    std::uint32_t next_gen_ = 1;
    bool warned_voices_ = false;
    bool told_latency_ = false;

    // Audio thread.
    std::vector<std::unique_ptr<Voice>> voices_;
    std::unique_ptr<AudioCapture> capture_;  // made before the device starts, closed after it
    std::vector<float> capture_block_;
    std::vector<float> scratch_;
    std::int64_t mixed_ = 0;

    // Both.
    std::unique_ptr<SpscQueue<Command, 1024>> queue_;
    std::unique_ptr<Shared[]> shared_;
    std::atomic<std::int64_t> mixed_published_{0};

    // Stream decoding: the game thread and the decoder thread; never the audio thread. The lock
    // guards the list only; nobody decodes while holding it.
    std::mutex feeds_mutex_;
    std::vector<std::shared_ptr<StreamFeed>> feeds_;
    std::vector<std::shared_ptr<StreamFeed>> feed_work_;  // `feed()` on a pulled device
    std::thread feeder_;
    std::condition_variable feeder_cv_;
    bool feeder_quit_ = false;
};

}  // namespace lf
