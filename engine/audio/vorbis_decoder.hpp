// Decodes Ogg Vorbis held in memory into interleaved stereo at the mixer's rate.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/resampler.hpp"
#include "engine/audio/stream_source.hpp"

namespace lf {

class VorbisDecoder final : public StreamSource {
  public:
    // Sample rates a file may have: every real recording, nothing a damaged header makes up.
    static constexpr long kMinSourceRate = 1000;
    static constexpr long kMaxSourceRate = 384000;

    // `ogg` must outlive the decoder. Null, with a reason in `error`, when it is not Ogg Vorbis.
    // Without `learn_length` the length is left unknown (0): playback of a stream that learnt it
    // when loaded need not walk the whole file again.
    static std::unique_ptr<VorbisDecoder> open(std::span<const std::uint8_t> ogg, int out_rate,
                                               std::string* error = nullptr,
                                               bool learn_length = true);
    ~VorbisDecoder() override;
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    int channels() const { return channels_; }
    int source_rate() const { return source_rate_; }
    // Frames at the output rate: what the file claims when its packets can hold it, else what it
    // really decodes to; 0 only for a file with no audio.
    long long length_frames() const { return length_frames_; }

    // Appends the next stretch (about one packet) of output to `out`; false once the end is reached
    // and everything has been handed out.
    bool decode_some(std::vector<float>& out) override;
    // Back to the first sample.
    bool rewind() override;
    bool seek(std::int64_t frame) override;

  private:
    VorbisDecoder(int out_rate);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int out_rate_;
    int channels_ = 0;
    int source_rate_ = 0;
    long long length_frames_ = 0;
    std::vector<float> stereo_;
    std::unique_ptr<Resampler> resampler_;
    bool ended_ = false;
};

}  // namespace lf
