// vorbisfile over an in-memory file: the compressed bytes stay put, only packets get decoded.
#include "engine/audio/vorbis_decoder.hpp"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace lf {

namespace {

struct MemoryFile {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
};

std::size_t mem_read(void* ptr, std::size_t size, std::size_t nmemb, void* src) {
    auto* f = static_cast<MemoryFile*>(src);
    if (size == 0) return 0;
    const std::size_t n = std::min(nmemb, (f->size - f->pos) / size);
    if (n == 0) return 0;
    std::memcpy(ptr, f->data + f->pos, n * size);
    f->pos += n * size;
    return n;
}

int mem_seek(void* src, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemoryFile*>(src);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(f->pos);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(f->size);
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(f->size)) return -1;
    f->pos = static_cast<std::size_t>(to);
    return 0;
}

long mem_tell(void* src) {
    return static_cast<long>(static_cast<MemoryFile*>(src)->pos);
}

const char* describe(int code) {
    switch (code) {
        case OV_ENOTVORBIS:
            return "not Ogg Vorbis";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EREAD:
            return "read error";
        default:
            return "cannot decode Ogg Vorbis";
    }
}

// The frames the file's audio packets decode to before any end trimming, found from the packets'
// block sizes without decoding them: each packet after the first adds a quarter of its own block
// and a quarter of the one before. A true end position can never exceed it.
long long frames_in_packets(std::span<const std::uint8_t> ogg, vorbis_info* info) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buf = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    if (!buf) {
        ogg_sync_clear(&sync);
        return 0;
    }
    std::memcpy(buf, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_stream_state stream;
    bool have_stream = false;
    long long frames = 0;
    long previous = 0;
    int packets = 0;
    ogg_page page;
    for (int rc; (rc = ogg_sync_pageout(&sync, &page)) != 0;) {
        if (rc < 0) continue;  // skipped bytes before a page
        if (!have_stream) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            have_stream = true;
        }
        if (ogg_stream_pagein(&stream, &page) != 0) continue;  // another stream's page
        ogg_packet packet;
        for (int prc; (prc = ogg_stream_packetout(&stream, &packet)) != 0;) {
            if (prc < 0 || packets++ < 3) continue;  // a gap, or one of the three headers
            const long block = vorbis_packet_blocksize(info, &packet);
            if (block <= 0) continue;
            if (previous > 0) frames += previous / 4 + block / 4;
            previous = block;
        }
    }
    if (have_stream) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    return frames;
}

// The frames the file really decodes to at its own rate, by decoding it.
long long frames_by_decoding(std::span<const std::uint8_t> ogg) {
    MemoryFile file{ogg.data(), ogg.size(), 0};
    OggVorbis_File vf{};
    const ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, cb) != 0) return 0;
    long long frames = 0;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&vf, &pcm, 4096, &link);
        if (n == OV_HOLE) continue;
        if (n <= 0) break;
        frames += n;
    }
    ov_clear(&vf);
    return frames;
}

}  // namespace

struct VorbisDecoder::Impl {
    MemoryFile file;
    OggVorbis_File vf{};
    bool opened = false;
    ~Impl() {
        if (opened) ov_clear(&vf);
    }
};

VorbisDecoder::VorbisDecoder(int out_rate) : impl_(std::make_unique<Impl>()), out_rate_(out_rate) {}

VorbisDecoder::~VorbisDecoder() = default;

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(std::span<const std::uint8_t> ogg, int out_rate,
                                                   std::string* error, bool learn_length) {
    std::unique_ptr<VorbisDecoder> d(new VorbisDecoder(out_rate));
    d->impl_->file = {ogg.data(), ogg.size(), 0};
    const ov_callbacks cb{mem_read, mem_seek, nullptr, mem_tell};
    const int rc = ov_open_callbacks(&d->impl_->file, &d->impl_->vf, nullptr, 0, cb);
    if (rc != 0) {
        if (error) *error = describe(rc);
        return nullptr;
    }
    d->impl_->opened = true;
    const vorbis_info* info = ov_info(&d->impl_->vf, -1);
    if (!info || info->channels < 1) {
        if (error) *error = "unusable Vorbis stream layout";
        return nullptr;
    }
    // The header's rate is 32 bits; far past any real recording it would overflow the
    // resampler's sums, or make a song a few frames long that a preview restarts every frame.
    if (info->rate < kMinSourceRate || info->rate > kMaxSourceRate) {
        if (error)
            *error = "Ogg Vorbis at " + std::to_string(info->rate) + " Hz, outside " +
                     std::to_string(kMinSourceRate) + " to " + std::to_string(kMaxSourceRate) +
                     " Hz";
        return nullptr;
    }
    d->channels_ = info->channels;
    d->source_rate_ = static_cast<int>(info->rate);
    // The length a file claims comes from its last page, which any damage or editing can make
    // say anything (2^62 frames). A claim the packets cannot hold is no length: the file is then
    // decoded once to learn the true one, so a sound never reserves what it does not have and a
    // song ends when its data does.
    if (learn_length) {
        ogg_int64_t total = ov_pcm_total(&d->impl_->vf, -1);
        if (total <= 0 || total > frames_in_packets(ogg, const_cast<vorbis_info*>(info)))
            total = frames_by_decoding(ogg);
        d->length_frames_ = total > 0 ? resampled_length(total, d->source_rate_, out_rate) : 0;
    }
    if (d->source_rate_ != out_rate)
        d->resampler_ = std::make_unique<Resampler>(d->source_rate_, out_rate);
    return d;
}

bool VorbisDecoder::decode_some(std::vector<float>& out) {
    if (ended_) return false;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&impl_->vf, &pcm, 2048, &link);
        if (n == OV_HOLE) continue;  // a gap in the data: skip it, keep playing
        if (n <= 0) {
            // End of the file, or damage past repair: either way the sound ends here.
            ended_ = true;
            if (resampler_) {
                resampler_->finish();
                resampler_->pull(out);
            }
            return false;
        }
        const vorbis_info* info = ov_info(&impl_->vf, link);
        const int ch = info ? info->channels : channels_;
        // Mono to both sides; 3 and 5+ channels keep Vorbis order, where front right is channel 2.
        const float* left = pcm[0];
        const float* right = ch == 1 ? pcm[0] : (ch == 3 || ch >= 5) ? pcm[2] : pcm[1];
        std::vector<float>& dst = resampler_ ? stereo_ : out;
        if (resampler_) stereo_.clear();
        const std::size_t at = dst.size();
        dst.resize(at + static_cast<std::size_t>(n) * 2);
        for (long i = 0; i < n; ++i) {
            dst[at + static_cast<std::size_t>(i) * 2] = left[i];
            dst[at + static_cast<std::size_t>(i) * 2 + 1] = right[i];
        }
        if (resampler_) {
            resampler_->push(stereo_.data(), static_cast<std::size_t>(n));
            resampler_->pull(out);
        }
        return true;
    }
}

bool VorbisDecoder::rewind() {
    return seek(0);
}

bool VorbisDecoder::seek(std::int64_t frame) {
    // The source's own frame for the output frame; through a resampler the first output
    // frames after a seek carry its short start-up, which a player does not hear.
    const auto src = static_cast<ogg_int64_t>(std::max<std::int64_t>(0, frame) *
                                              static_cast<std::int64_t>(source_rate_) / out_rate_);
    if (ov_pcm_seek(&impl_->vf, src) != 0) return false;
    if (resampler_) resampler_->reset();
    ended_ = false;
    return true;
}

}  // namespace lf
