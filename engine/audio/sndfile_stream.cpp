/*
 * Opens sound files through libsndfile and turns them into gain-adjusted stereo at a requested
 * rate. A stream keeps only a path and the known facts about it, and each open_source() call
 * checks the file's stamp again and builds a separate decoder with its own reader. In the decoder,
 * data runs from the reader through an optional resampler, then through the window cut, gain and
 * fade. The count of frames handed out ties these steps together, so seeking has to reset it along
 * with the file position and the resampler.
 */
#include "engine/audio/sndfile_stream.hpp"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace lf {

namespace {

SNDFILE* as_file(void* f) {
    return static_cast<SNDFILE*>(f);
}

void say(std::string* error, std::string what) {
    if (error) *error = std::move(what);
}

}  // namespace

std::unique_ptr<SndfileReader> SndfileReader::open(const std::filesystem::path& path,
                                                   std::string* error) {
    // O_NONBLOCK: a FIFO must not hold the caller; it is refused below as no regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::error_code ec;
        // ENOENT on a path that is itself a symbolic link means that its target is missing. The
        // error_code overload keeps this check from throwing.
        const bool dangling = errno == ENOENT && std::filesystem::is_symlink(path, ec);
        say(error,
            dangling ? "a link to nothing" : std::string("cannot open: ") + std::strerror(errno));
        return nullptr;
    }
    struct stat st {};
    // Checks the open descriptor rather than the path, so the file examined is the very one that
    // will be read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        say(error, "not a regular file");
        return nullptr;
    }
    if (st.st_size == 0) {
        ::close(fd);
        say(error, "empty");
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    SF_INFO info{};
    // SF_TRUE hands the descriptor to libsndfile, so sf_close() closes it too and the reader keeps
    // no copy.
    SNDFILE* f = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!f) {
        say(error, std::string("not a sound file this game reads (") + sf_strerror(nullptr) + ")");
        return nullptr;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(f);
        say(error, "no audio in it");
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<SndfileReader> r(new SndfileReader());
    r->file_ = f;
    r->channels_ = info.channels;
    r->rate_ = info.samplerate;
    r->format_ = info.format;
    r->frames_ = info.frames > 0 ? static_cast<long long>(info.frames) : 0;
    return r;
}

SndfileReader::~SndfileReader() {
    if (file_) sf_close(as_file(file_));
}

std::size_t SndfileReader::read(float* dst, std::size_t frames) {
    const sf_count_t n = sf_readf_float(as_file(file_), dst, static_cast<sf_count_t>(frames));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool SndfileReader::seek(long long frame) {
    return sf_seek(as_file(file_), static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

// Appends at most `frames` frames and returns how many were read. `out` grows by that number, not
// by the number asked for, so a short read leaves no silent gap. Mono samples a, b become a, a, b,
// b.
std::size_t SndfileReader::read_stereo(std::vector<float>& out, std::size_t frames) {
    scratch_.resize(frames * static_cast<std::size_t>(channels_));
    const std::size_t n = read(scratch_.data(), frames);
    const std::size_t at = out.size();
    out.resize(at + n * 2);
    const std::size_t ch = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < n; ++i) {
        const float* f = &scratch_[i * ch];
        out[at + i * 2] = f[0];
        out[at + i * 2 + 1] = ch == 1 ? f[0] : f[1];
    }
    return n;
}

bool stamp_of(const std::filesystem::path& path, FileStamp& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.size = static_cast<std::uintmax_t>(st.st_size);
    out.mtime_ns =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return true;
}

std::unique_ptr<SndfileDecoder> SndfileDecoder::open(const std::filesystem::path& path,
                                                     int out_rate, float gain, Window window,
                                                     std::string* error) {
    auto reader = SndfileReader::open(path, error);
    if (!reader) return nullptr;
    auto d = std::make_unique<SndfileDecoder>();
    // A missing resampler is how decode_some() knows to read straight into the output.
    if (reader->rate() != out_rate)
        d->resampler_ = std::make_unique<Resampler>(reader->rate(), out_rate);
    d->reader_ = std::move(reader);
    d->gain_ = std::isfinite(gain) ? gain : 1.0f;
    d->out_rate_ = out_rate;
    d->window_ = window;
    // Needs reader_ and window_ in place, as it works out the starting frame from both.
    if (!d->seek_start()) {
        say(error,
            path.string() + ": cannot seek to " + std::to_string(window.start_seconds) + " s");
        return nullptr;
    }
    return d;
}

bool SndfileDecoder::seek_start() {
    if (window_.start_seconds <= 0) return reader_->rewind();
    // The start is in seconds of the file, so it is scaled by the file's own rate: 1.5 s at 44100
    // Hz is frame 66150.
    return reader_->seek(static_cast<long long>(window_.start_seconds * reader_->rate()));
}

// The call that returns false may still have appended frames, either the resampler's tail or the
// last piece of the window, so the caller must use `out` before stopping. Later calls append
// nothing until a rewind or seek succeeds.
bool SndfileDecoder::decode_some(std::vector<float>& out) {
    if (ended_) return false;
    constexpr std::size_t kChunk = 2048;
    const std::size_t at = out.size();
    std::size_t n = 0;
    if (resampler_) {
        stereo_.clear();
        n = reader_->read_stereo(stereo_, kChunk);
        if (n > 0)
            resampler_->push(stereo_.data(), n);
        else
            resampler_->finish();
        resampler_->pull(out);
    } else {
        n = reader_->read_stereo(out, kChunk);
    }
    long long got = static_cast<long long>((out.size() - at) / 2);
    // Trims the chunk that reaches the window's end: with a window of 10000, 8192 handed out and
    // 2048 new, 1808 are kept. Clearing n then ends the stream even though the file has more.
    if (window_.frames > 0 && handed_ + got >= window_.frames) {
        got = std::max(0LL, window_.frames - handed_);
        out.resize(at + static_cast<std::size_t>(got) * 2);
        n = 0;
    }
    const long long fade = static_cast<long long>(kFadeSeconds * out_rate_);
    for (long long i = 0; i < got; ++i) {
        float g = gain_;
        // Counted from the window's start rather than the chunk's, so the fade runs on smoothly
        // across calls. At 48000 Hz it spans 19200 frames, and a frame with 4800 left is scaled by
        // 0.25.
        const long long left = window_.frames - (handed_ + i);
        if (window_.fade_out && window_.frames > 0 && left < fade)
            g *= static_cast<float>(left) / static_cast<float>(fade);
        out[at + static_cast<std::size_t>(i) * 2] *= g;
        out[at + static_cast<std::size_t>(i) * 2 + 1] *= g;
    }
    handed_ += got;
    if (n == 0) ended_ = true;
    return n > 0;
}

bool SndfileDecoder::rewind() {
    if (!seek_start()) return false;
    // Drops input buffered from the old position and clears the finished state, without which the
    // next end of file would add no padding.
    if (resampler_) resampler_->reset();
    handed_ = 0;
    ended_ = false;
    return true;
}

// Converts an output frame to a file frame by way of seconds: with a start of 10 s, output frame
// 24000 at 48000 Hz is 10.5 s, or file frame 463050 at 44100 Hz. A frame at or past the window's
// end is refused with the decoder's state untouched.
bool SndfileDecoder::seek(std::int64_t frame) {
    if (frame <= 0) return rewind();
    if (window_.frames > 0 && frame >= window_.frames) return false;
    const double at = window_.start_seconds + static_cast<double>(frame) / out_rate_;
    if (!reader_->seek(std::llround(at * reader_->rate()))) return false;
    if (resampler_) resampler_->reset();
    // The window cut and the fade count from here, as if the skipped frames had been handed out.
    handed_ = frame;
    ended_ = false;
    return true;
}

std::shared_ptr<SndfileStream> SndfileStream::open(const std::filesystem::path& path,
                                                   const Known& known, std::string* error) {
    auto s = std::make_shared<SndfileStream>();
    s->path_ = path;
    s->known_ = known;
    if (!s->unchanged(error)) return nullptr;
    // This reader only proves that the file opens and supplies its claimed length; it is closed on
    // return.
    auto reader = SndfileReader::open(path, error);
    if (!reader) return nullptr;
    s->length_frames_ = known.length_frames > 0 ? known.length_frames
                                                : resampled_length(reader->claimed_frames(),
                                                                   reader->rate(), kSampleRate);
    return s;
}

std::shared_ptr<SndfileStream> SndfileStream::deferred(const std::filesystem::path& path,
                                                       const Known& known) {
    auto s = std::make_shared<SndfileStream>();
    s->path_ = path;
    s->known_ = known;
    s->length_frames_ = known.length_frames;
    return s;
}

bool SndfileStream::unchanged(std::string* error) const {
    // A size of zero marks a missing stamp, so no comparison is made.
    if (known_.stamp.size == 0) return true;
    FileStamp now;
    if (!stamp_of(path_, now)) {
        say(error, path_.string() + ": gone since it was analysed");
        return false;
    }
    if (!(now == known_.stamp)) {
        say(error, path_.string() + ": changed since it was analysed");
        return false;
    }
    return true;
}

std::unique_ptr<StreamSource> SndfileStream::open_source(std::string* error) const {
    // A file replaced since its analysis would play another song against this one's chart.
    if (!unchanged(error)) return nullptr;
    // Decibels of amplitude to a factor: -6 dB gives about 0.5.
    const float gain = static_cast<float>(std::pow(10.0, known_.gain_db / 20.0));
    // Only a stretch or a fade is limited to length_frames_. A plain playback passes 0 and runs to
    // the real end of the file, so a wrong claimed length cannot cut it short.
    SndfileDecoder::Window w{known_.start_seconds,
                             known_.start_seconds > 0 || known_.fade_out ? length_frames_ : 0,
                             known_.fade_out};
    return SndfileDecoder::open(path_, kSampleRate, gain, w, error);
}

}  // namespace lf
