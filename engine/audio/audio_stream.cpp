// Loading and decoding of sounds and streams.
#include "engine/audio/audio_stream.hpp"

#include <fstream>
#include <system_error>

#include "engine/audio/resampler.hpp"
#include "engine/audio/vorbis_decoder.hpp"

namespace lf {

// Turns files, encoded bytes and raw samples into sounds the players can use at kSampleRate. Sound
// takes the whole way at once: its loaders decode or convert everything and end in from_stereo,
// which stores the floats. VorbisStream keeps the compressed bytes instead, opens a decoder once
// to check them, and opens another for each playback through open_source. This base version gives
// null and leaves the error untouched, which is how a sound held whole tells its caller that there
// is nothing to stream. A failed load gives a null pointer, with the reason in the error string if
// one was passed.
std::unique_ptr<StreamSource> AudioStream::open_source(std::string* /*error*/) const {
    return nullptr;
}

std::unique_ptr<StreamSource> VorbisStream::open_source(std::string* error) const {
    // The stream learnt its length when it was loaded; walking the file again to check it
    // cost every song's start milliseconds.
    return VorbisDecoder::open(bytes_, kSampleRate, error, false);
}

// Learns the size by seeking to the end and back, then reads in one go. An empty file counts as
// success and leaves `out` empty.
bool read_file_bytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out,
                     std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path.string();
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure; this has to be caught before the cast below, which would turn it
    // into a huge size.
    if (size < 0) {
        if (error) *error = "cannot read " + path.string();
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
        if (error) *error = "cannot read " + path.string();
        return false;
    }
    return true;
}

std::shared_ptr<Sound> Sound::from_stereo(std::vector<float> interleaved) {
    auto s = std::make_shared<Sound>();
    // Half a frame at the end is dropped, since length_frames divides by two: 5 floats become 4,
    // which is 2 frames.
    if (interleaved.size() % 2) interleaved.pop_back();
    s->samples_ = std::move(interleaved);
    return s;
}

std::shared_ptr<Sound> Sound::from_samples(std::span<const float> interleaved, int channels,
                                           int rate) {
    if (channels < 1 || rate < 1) return nullptr;
    // Whole frames are counted, so a ragged tail is ignored: 20 floats in 6 channels give 3 frames
    // and leave 2 floats out.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    std::vector<float> stereo(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float* f = &interleaved[i * static_cast<std::size_t>(channels)];
        stereo[i * 2] = f[0];
        stereo[i * 2 + 1] = channels == 1 ? f[0] : f[1];
    }
    if (rate == kSampleRate) return from_stereo(std::move(stereo));
    Resampler r(rate, kSampleRate);
    std::vector<float> out;
    r.push(stereo.data(), frames);
    r.finish();
    // There is a single pull, so it has to come after all the input is pushed and finish is
    // called.
    r.pull(out);
    return from_stereo(std::move(out));
}

std::shared_ptr<Sound> Sound::decode_vorbis(std::span<const std::uint8_t> ogg, std::string* error) {
    auto dec = VorbisDecoder::open(ogg, kSampleRate, error);
    if (!dec) return nullptr;
    std::vector<float> out;
    // The length is in frames and serves just to save reallocations; when it is 0 (unknown) the
    // vector grows as it decodes.
    if (dec->length_frames() > 0) out.reserve(static_cast<std::size_t>(dec->length_frames()) * 2);
    while (dec->decode_some(out)) {
    }
    return from_stereo(std::move(out));
}

std::shared_ptr<Sound> Sound::load_vorbis(const std::filesystem::path& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_file_bytes(path, bytes, error)) return nullptr;
    auto s = decode_vorbis(bytes, error);
    // A failed read already names the path, so it is put in front of the decoder's reason alone.
    if (!s && error) *error = path.string() + ": " + *error;
    return s;
}

std::shared_ptr<VorbisStream> VorbisStream::from_memory(std::vector<std::uint8_t> ogg,
                                                        std::string* error) {
    auto s = std::make_shared<VorbisStream>();
    // The bytes move in before the decoder opens, so that it reads the stream's own copy and not a
    // buffer about to go away.
    s->bytes_ = std::move(ogg);
    // Opening once checks the headers and learns the layout; playback opens its own decoder.
    auto dec = VorbisDecoder::open(s->bytes_, kSampleRate, error);
    if (!dec) return nullptr;
    s->channels_ = dec->channels();
    s->source_rate_ = dec->source_rate();
    s->length_frames_ = dec->length_frames();
    return s;
}

std::shared_ptr<VorbisStream> VorbisStream::load(const std::filesystem::path& path,
                                                 std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_file_bytes(path, bytes, error)) return nullptr;
    auto s = from_memory(std::move(bytes), error);
    if (!s && error) *error = path.string() + ": " + *error;
    return s;
}

}  // namespace lf
