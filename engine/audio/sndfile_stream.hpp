// Sound files read through libsndfile (Ogg Vorbis, Opus, FLAC, MP3, WAV and more), streamed from
// where they lie: a playback holds only its decoder's buffers, never the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/resampler.hpp"
#include "engine/audio/stream_source.hpp"

namespace lf {

// One open sound file. Opened without blocking and only when it is a regular file, so a FIFO,
// a device or a dangling link is refused with a reason instead of hanging or crashing.
class SndfileReader {
  public:
    static std::unique_ptr<SndfileReader> open(const std::filesystem::path& path,
                                               std::string* error = nullptr);
    ~SndfileReader();
    SndfileReader(const SndfileReader&) = delete;
    SndfileReader& operator=(const SndfileReader&) = delete;

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // What the file claims (for MP3 an estimate); decoding says the truth.
    long long claimed_frames() const { return frames_; }
    // libsndfile's SF_FORMAT_* word.
    int format() const { return format_; }
    // Up to `frames` frames, interleaved in the file's channels, as floats in -1..1; fewer only
    // at the end (or where the file is damaged).
    std::size_t read(float* dst, std::size_t frames);
    bool rewind() { return seek(0); }
    // To this frame of the file.
    bool seek(long long frame);
    // Reads the rest as stereo (mono doubled, channels past two dropped) into `out`.
    std::size_t read_stereo(std::vector<float>& out, std::size_t frames);

  private:
    SndfileReader() = default;
    void* file_ = nullptr;  // SNDFILE*
    int channels_ = 0, rate_ = 0, format_ = 0;
    long long frames_ = 0;
    std::vector<float> scratch_;
};

// A file's size and modification time: a playback refuses a file that no longer matches.
struct FileStamp {
    std::uintmax_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the file as it is now; nothing when it cannot be read.
bool stamp_of(const std::filesystem::path& path, FileStamp& out);

// The stretch of a file a playback hands out.
struct PlayWindow {
    double start_seconds = 0;  // where playback begins in the file
    long long frames = 0;      // output frames handed out at most; 0: to the file's end
    bool fade_out = false;     // the window's last SndfileDecoder::kFadeSeconds fade to silence
};

class SndfileDecoder final : public StreamSource {
  public:
    using Window = PlayWindow;
    static constexpr double kFadeSeconds = 0.4;
    // `gain` multiplies every sample (the library's loudness match).
    static std::unique_ptr<SndfileDecoder> open(const std::filesystem::path& path, int out_rate,
                                                float gain = 1.0f, Window window = {},
                                                std::string* error = nullptr);
    bool decode_some(std::vector<float>& out) override;
    bool rewind() override;
    // To output frame `frame` of the window.
    bool seek(std::int64_t frame) override;

  private:
    bool seek_start();
    std::unique_ptr<SndfileReader> reader_;
    std::unique_ptr<Resampler> resampler_;
    std::vector<float> stereo_;
    float gain_ = 1.0f;
    int out_rate_ = 0;
    Window window_;
    long long handed_ = 0;  // output frames so far
    bool ended_ = false;
};

// A song streamed from its file. The length is given (learnt when the file was analysed) or, if
// not, what the file claims.
class SndfileStream final : public AudioStream {
  public:
    struct Known {
        double gain_db = 0.0;
        long long length_frames = 0;  // at kSampleRate; 0: what the file claims
        FileStamp stamp;              // size 0: not checked
        double start_seconds = 0;     // a stretch of the file (a preview) from here
        bool fade_out = false;        // the stretch fades out at its end
    };
    // Null, with a reason, when the file cannot be opened or is not the one that was analysed.
    static std::shared_ptr<SndfileStream> open(const std::filesystem::path& path,
                                               const Known& known, std::string* error = nullptr);

    // Opened only when played: for many cards' previews whose lengths are known, so showing
    // them reads no file. A file that fails then simply stays silent.
    static std::shared_ptr<SndfileStream> deferred(const std::filesystem::path& path,
                                                   const Known& known);

    const std::filesystem::path& path() const { return path_; }
    long long length_frames() const override { return length_frames_; }
    std::unique_ptr<StreamSource> open_source(std::string* error = nullptr) const override;

  private:
    bool unchanged(std::string* error) const;
    std::filesystem::path path_;
    Known known_;
    long long length_frames_ = 0;
};

}  // namespace lf
