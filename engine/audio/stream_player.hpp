// A scene node that plays a sound or a stream on a bus, freezing with the tree.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

namespace lf {

class StreamPlayer : public Node {
  public:
    explicit StreamPlayer(std::string name = "StreamPlayer",
                          std::shared_ptr<const AudioStream> stream = nullptr);
    ~StreamPlayer() override;

    void set_stream(std::shared_ptr<const AudioStream> stream) { stream_ = std::move(stream); }
    const std::shared_ptr<const AudioStream>& stream() const { return stream_; }

    // By name; a name the layout does not have plays on bus 0.
    void set_bus(std::string name);
    void set_bus(Bus bus) { set_bus(std::string(bus_name(bus))); }
    void set_bus_index(int index);
    // The bus it plays on (0 outside a tree when set by a name).
    int bus_index() const;
    std::string bus() const;

    void set_volume_db(double db);
    double volume_db() const { return volume_db_; }
    void set_loop(bool loop) { loop_ = loop; }
    bool loop() const { return loop_; }
    // Plays from the beginning when the player enters the tree.
    void set_autoplay(bool on) { autoplay_ = on; }

    // From the first sample, cutting off a playback still running. Does nothing outside a tree.
    void play();
    // As `play`, with the first sample at this output frame of the engine (`mixed_frames`
    // counting); a frame already mixed means at once.
    void play_at(std::int64_t output_frame);
    void stop();
    // From `play()` until `stop()` or the end of the sound; a frozen player is still playing.
    bool is_playing() const;
    // Seconds into the sound of the sample being heard now.
    double playback_position() const;
    // The sample heard now comes from this player playing on (not held, not stalled, started).
    bool playback_moving() const;
    // The output frame at which the sample `seconds` into the sound plays, if the player keeps
    // playing as it does now; -1 while it is held or not playing.
    std::int64_t output_frame_at(double seconds) const;

    // The sound ran to its end by itself (not on `stop()`).
    Signal<StreamPlayer> finished{this};

    void on_enter() override;

    // Once per frame from the audio service: follows the freeze flag, reports the end.
    void poll();

  private:
    std::shared_ptr<AudioEngine> live_engine() const { return engine_.lock(); }

    std::shared_ptr<const AudioStream> stream_;
    std::string bus_name_ = "Master";
    int bus_index_ = -1;  // ≥ 0 when set by index
    double volume_db_ = 0.0;
    bool loop_ = false;
    bool autoplay_ = false;

    std::weak_ptr<AudioEngine> engine_;
    VoiceId voice_;
    bool held_ = false;  // the voice is held because the player is frozen
    bool end_reported_ = false;
    bool tracked_ = false;
};

}  // namespace lf
