// Sound data for the players: short sounds decoded whole, music held compressed and streamed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lf {

// The mixer's one rate; everything is converted to it before it is mixed.
inline constexpr int kSampleRate = 48000;

class StreamSource;

class AudioStream {
  public:
    virtual ~AudioStream() = default;
    // Length in frames at kSampleRate; 0 when unknown.
    virtual long long length_frames() const = 0;
    double length_seconds() const { return static_cast<double>(length_frames()) / kSampleRate; }
    // A new reader of a streamed sound, for one playback; null for sounds held whole (and, with
    // a reason, when it cannot be opened).
    virtual std::unique_ptr<StreamSource> open_source(std::string* error = nullptr) const;
};

// A short sound in memory as interleaved stereo at kSampleRate.
class Sound final : public AudioStream {
  public:
    // Interleaved stereo, already at kSampleRate.
    static std::shared_ptr<Sound> from_stereo(std::vector<float> interleaved);
    // Any channel count (mono is doubled; more than two keep the first two) and any rate.
    static std::shared_ptr<Sound> from_samples(std::span<const float> interleaved, int channels,
                                               int rate);
    static std::shared_ptr<Sound> decode_vorbis(std::span<const std::uint8_t> ogg,
                                                std::string* error = nullptr);
    static std::shared_ptr<Sound> load_vorbis(const std::filesystem::path& path,
                                              std::string* error = nullptr);

    const std::vector<float>& samples() const { return samples_; }
    long long length_frames() const override { return static_cast<long long>(samples_.size() / 2); }

  private:
    std::vector<float> samples_;
};

// Ogg Vorbis kept compressed in memory; each playback decodes it as it goes.
class VorbisStream final : public AudioStream {
  public:
    static std::shared_ptr<VorbisStream> from_memory(std::vector<std::uint8_t> ogg,
                                                     std::string* error = nullptr);
    static std::shared_ptr<VorbisStream> load(const std::filesystem::path& path,
                                              std::string* error = nullptr);

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::unique_ptr<StreamSource> open_source(std::string* error = nullptr) const override;
    int channels() const { return channels_; }
    int source_rate() const { return source_rate_; }
    long long length_frames() const override { return length_frames_; }

  private:
    std::vector<std::uint8_t> bytes_;
    int channels_ = 0;
    int source_rate_ = 0;
    long long length_frames_ = 0;
};

// The whole file, or nothing (with a reason) when it cannot be read.
bool read_file_bytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                     std::string* error);

}  // namespace lf
