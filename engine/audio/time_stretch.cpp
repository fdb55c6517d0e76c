// Rubber Band in its real-time mode, fed fixed blocks so the same source always stretches to the
// same samples.
#include "engine/audio/time_stretch.hpp"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>

namespace lf {

namespace {

double clamp_rate(double rate) {
    if (!std::isfinite(rate)) return 1.0;
    return std::clamp(rate, TimeStretch::kMinRate, TimeStretch::kMaxRate);
}

}  // namespace

TimeStretch::TimeStretch(std::unique_ptr<StreamSource> source, double rate)
    : source_(std::move(source)), rate_(clamp_rate(rate)) {
    using RB = RubberBand::RubberBandStretcher;
    // The finer engine keeps drums crisp and chords smooth; one thread, since the decoder thread
    // serves every stream. Channels together keep the stereo image where it was.
    stretcher_ = std::make_unique<RB>(kSampleRate, 2,
                                      RB::OptionProcessRealTime | RB::OptionEngineFiner |
                                          RB::OptionThreadingNever | RB::OptionChannelsTogether,
                                      1.0 / rate_, 1.0);
    stretcher_->setMaxProcessSize(kBlock);
    for (auto& p : planar_) p.resize(kBlock);
    in_.reserve(kBlock * 4);
    restart();
}

TimeStretch::~TimeStretch() = default;

void TimeStretch::restart() {
    stretcher_->reset();
    in_.clear();
    in_at_ = 0;
    source_done_ = flushed_ = false;
    fed_ = out_ = 0;
    limit_ = -1;
    // Silence ahead of the first sample and the delay thrown away after it line the output up
    // with the source from frame 0 (the library's own recipe for real-time use).
    std::size_t pad = stretcher_->getPreferredStartPad();
    std::fill(planar_[0].begin(), planar_[0].end(), 0.0f);
    std::fill(planar_[1].begin(), planar_[1].end(), 0.0f);
    const float* ch[2] = {planar_[0].data(), planar_[1].data()};
    while (pad > 0) {
        const std::size_t n = std::min(pad, kBlock);
        stretcher_->process(ch, n, false);
        pad -= n;
    }
    to_drop_ = static_cast<std::int64_t>(stretcher_->getStartDelay());
}

bool TimeStretch::feed() {
    if (flushed_) return false;
    std::size_t want = stretcher_->getSamplesRequired();
    want = std::clamp<std::size_t>(want, 1, kBlock);
    while (!source_done_ && (in_.size() - in_at_) / 2 < want) {
        if (in_at_ > 0) {
            in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(in_at_));
            in_at_ = 0;
        }
        if (!source_->decode_some(in_)) source_done_ = true;
    }
    const std::size_t n = std::min(want, (in_.size() - in_at_) / 2);
    for (std::size_t i = 0; i < n; ++i) {
        planar_[0][i] = in_[in_at_ + i * 2];
        planar_[1][i] = in_[in_at_ + i * 2 + 1];
    }
    in_at_ += n * 2;
    fed_ += static_cast<std::int64_t>(n);
    const bool last = source_done_ && in_at_ == in_.size();
    const float* ch[2] = {planar_[0].data(), planar_[1].data()};
    stretcher_->process(ch, n, last);
    if (last) {
        flushed_ = true;
        limit_ = std::llround(static_cast<double>(fed_) / rate_);
    }
    return true;
}

bool TimeStretch::decode_some(std::vector<float>& out) {
    for (;;) {
        if (limit_ >= 0 && out_ >= limit_) return false;
        const int ready = stretcher_->available();
        if (ready > 0) {
            std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(ready), kBlock);
            float* ch[2] = {planar_[0].data(), planar_[1].data()};
            n = stretcher_->retrieve(ch, n);
            std::size_t from = 0;
            if (to_drop_ > 0) {
                from = static_cast<std::size_t>(std::min<std::int64_t>(to_drop_, n));
                to_drop_ -= static_cast<std::int64_t>(from);
            }
            std::size_t keep = n - from;
            if (limit_ >= 0) keep = std::min<std::size_t>(keep, limit_ - out_);
            if (keep == 0) continue;
            const std::size_t at = out.size();
            out.resize(at + keep * 2);
            for (std::size_t i = 0; i < keep; ++i) {
                out[at + i * 2] = planar_[0][from + i];
                out[at + i * 2 + 1] = planar_[1][from + i];
            }
            out_ += static_cast<std::int64_t>(keep);
            return true;
        }
        if (ready < 0 || !feed()) {
            if (ready <= 0 && flushed_ && limit_ > out_) {
                // The stretcher gave less than the source lasts: the rest is silence, so the
                // stream still ends at its stated length.
                const std::size_t keep = std::min<std::size_t>(limit_ - out_, kBlock);
                out.resize(out.size() + keep * 2, 0.0f);
                out_ += static_cast<std::int64_t>(keep);
                return true;
            }
            return false;
        }
    }
}

bool TimeStretch::rewind() {
    return seek(0);
}

bool TimeStretch::seek(std::int64_t frame) {
    frame = std::max<std::int64_t>(0, frame);
    if (!source_->seek(std::llround(static_cast<double>(frame) * rate_))) return false;
    restart();
    return true;
}

StretchedStream::StretchedStream(std::shared_ptr<const AudioStream> source, double rate)
    : source_(std::move(source)), rate_(clamp_rate(rate)) {}

long long StretchedStream::length_frames() const {
    return source_ ? std::llround(static_cast<double>(source_->length_frames()) / rate_) : 0;
}

std::unique_ptr<StreamSource> StretchedStream::open_source(std::string* error) const {
    if (!source_) return nullptr;
    auto inner = source_->open_source(error);
    if (!inner) return nullptr;
    return std::make_unique<TimeStretch>(std::move(inner), rate_);
}

}  // namespace lf
