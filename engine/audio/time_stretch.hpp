// Plays a stream faster or slower with its pitch kept: a stage between any stream source and the
// mixer, run on the decoder thread like the decoder it wraps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/stream_source.hpp"

namespace RubberBand {
class RubberBandStretcher;
}

namespace lf {

class TimeStretch final : public StreamSource {
  public:
    // Rates a player can choose; outside them the stretcher's sound suffers.
    static constexpr double kMinRate = 0.5;
    static constexpr double kMaxRate = 1.5;
    // Frames handed to the stretcher per call, and at most handed out per `decode_some`.
    static constexpr std::size_t kBlock = 1024;

    // `rate` (clamped to the range above) 2 plays twice as fast: output frame n holds the
    // source's moment n * rate, from the very first frame (the stretcher's delay is taken off).
    TimeStretch(std::unique_ptr<StreamSource> source, double rate);
    ~TimeStretch() override;

    double rate() const { return rate_; }
    bool decode_some(std::vector<float>& out) override;
    bool rewind() override;
    // `frame` counts stretched output frames.
    bool seek(std::int64_t frame) override;

  private:
    void restart();
    // Feeds the stretcher one block from the source; false when there was nothing left to feed.
    bool feed();

    std::unique_ptr<StreamSource> source_;
    double rate_;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    std::vector<float> in_;  // source output not yet fed, interleaved
    std::size_t in_at_ = 0;
    std::vector<float> planar_[2];
    bool source_done_ = false;
    bool flushed_ = false;
    std::int64_t fed_ = 0;      // source frames fed since the last restart
    std::int64_t out_ = 0;      // frames handed out since then
    std::int64_t limit_ = -1;   // once flushed: the frames the stretched source lasts
    std::int64_t to_drop_ = 0;  // the stretcher's start delay, still to be thrown away
};

// A stream played at another rate: its length and positions count stretched frames.
class StretchedStream final : public AudioStream {
  public:
    StretchedStream(std::shared_ptr<const AudioStream> source, double rate);
    long long length_frames() const override;
    std::unique_ptr<StreamSource> open_source(std::string* error = nullptr) const override;
    double rate() const { return rate_; }
    const std::shared_ptr<const AudioStream>& source() const { return source_; }

  private:
    std::shared_ptr<const AudioStream> source_;
    double rate_;
};

}  // namespace lf
