// The time-stretch stage: the length it promises, the pitch it keeps, the beat it keeps in place.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/time_stretch.hpp"
#include "tests/support/signals.hpp"

namespace lf {
namespace {

// Interleaved stereo handed out in uneven stretches, as a decoder does.
class PcmSource final : public StreamSource {
  public:
    explicit PcmSource(std::vector<float> pcm) : pcm_(std::move(pcm)) {}
    bool decode_some(std::vector<float>& out) override {
        const std::size_t frames = pcm_.size() / 2;
        // False comes back only once nothing is left; the call that hands out the last frames
        // still returns true, and `out` is appended to, not replaced. drain() relies on both.
        if (at_ >= frames) return false;
        // Sizes vary with the position: 700 frames at 0, 1000 at 700, 1300 at 1700, 1000 at 3000,
        // and the last stretch is cut to what remains.
        const std::size_t n = std::min<std::size_t>(700 + (at_ / 700) % 3 * 300, frames - at_);
        out.insert(out.end(), pcm_.begin() + static_cast<std::ptrdiff_t>(at_ * 2),
                   pcm_.begin() + static_cast<std::ptrdiff_t>((at_ + n) * 2));
        at_ += n;
        return true;
    }
    bool rewind() override { return seek(0); }
    bool seek(std::int64_t frame) override {
        at_ = static_cast<std::size_t>(frame);
        return true;
    }

  private:
    std::vector<float> pcm_;
    std::size_t at_ = 0;
};

std::vector<float> drain(StreamSource& s) {
    std::vector<float> out;
    while (s.decode_some(out)) {
    }
    return out;
}

// A quiet 220 Hz bed with a loud 2 kHz burst of 10 ms at each of `clicks` (seconds).
std::vector<float> clicks_over_bed(double seconds, const std::vector<double>& clicks) {
    const auto frames = static_cast<std::size_t>(seconds * kSampleRate);
    std::vector<float> pcm(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.05 * std::sin(2 * M_PI * 220.0 * t);
        // A burst starts its sine at zero, so at 48 kHz it passes 0.3 two frames after its start:
        // 0.8 * sin(15 degrees) is 0.21, 0.8 * sin(30 degrees) is 0.4. The bed's 0.05 cannot tip
        // either.
        for (double c : clicks)
            if (t >= c && t < c + 0.010) v += 0.8 * std::sin(2 * M_PI * 2000.0 * (t - c));
        pcm[i * 2] = pcm[i * 2 + 1] = static_cast<float>(v);
    }
    return pcm;
}

// The first frame at or after `from` whose level passes `threshold`.
std::int64_t onset_after(const std::vector<float>& stereo, std::int64_t from, float threshold) {
    // Reads the left channel alone. `from` and the result are frames, not samples, and -1 means
    // the level was not reached.
    for (std::size_t i = static_cast<std::size_t>(from); i < stereo.size() / 2; ++i)
        if (std::fabs(stereo[i * 2]) > threshold) return static_cast<std::int64_t>(i);
    return -1;
}

class TimeStretchRates : public ::testing::TestWithParam<double> {};

TEST_P(TimeStretchRates, LastsTheStretchedLengthAndKeepsThePitch) {
    const double rate = GetParam();
    const auto sine = test::sine(440.0, 0.5, 2 * kSampleRate, 2, kSampleRate);
    TimeStretch s(std::make_unique<PcmSource>(sine), rate);
    const auto out = drain(s);
    EXPECT_EQ(static_cast<long long>(out.size() / 2), std::llround(2.0 * kSampleRate / rate));
    // Count crossings over the middle, away from the stretcher's edges: still 440 Hz.
    const std::size_t from = out.size() / 4 & ~std::size_t{1},
                      to = out.size() * 3 / 4 & ~std::size_t{1};
    // Both bounds are rounded down to an even sample, which keeps the loop on the left channel.
    int crossings = 0;
    for (std::size_t i = from + 2; i < to; i += 2) crossings += (out[i - 2] < 0) != (out[i] < 0);
    const double seconds = static_cast<double>(to - from) / 2 / kSampleRate;
    // Two crossings make a cycle. Plain resampling would turn 440 Hz into 220 at rate 0.5 and 550
    // at 1.25, far outside the 1% allowed.
    EXPECT_NEAR(crossings / seconds / 2, 440.0, 440.0 * 0.01);
}

TEST_P(TimeStretchRates, EveryBeatLandsAtItsMomentDividedByTheRate) {
    const double rate = GetParam();
    const std::vector<double> clicks = {0.25, 1.0, 1.75, 4.0};
    TimeStretch s(std::make_unique<PcmSource>(clicks_over_bed(4.5, clicks)), rate);
    const auto out = drain(s);
    std::int64_t from = 0;
    for (double c : clicks) {
        const std::int64_t expected = std::llround(c / rate * kSampleRate);
        // The search opens 2400 frames (50 ms) early, so a beat that rises too soon is found and
        // measured, yet not before the previous burst is over.
        const std::int64_t found =
            onset_after(out, std::max<std::int64_t>(from, expected - 2400), 0.3f);
        ASSERT_GE(found, 0) << c;
        // A slowed beat is smeared over a longer window, so it rises up to a few ms early; never
        // more than a player could hear as off the beat, and it does not drift.
        EXPECT_NEAR(static_cast<double>(found - expected) / kSampleRate * 1000.0, 0.0,
                    1.0 + 3.0 / rate)
            << c;
        // A 10 ms burst lasts 20 ms at rate 0.5, which is 960 frames; skipping them keeps the same
        // burst from being found again.
        from = found + 960;
    }
}

TEST_P(TimeStretchRates, SeekCountsStretchedFrames) {
    const double rate = GetParam();
    TimeStretch s(std::make_unique<PcmSource>(clicks_over_bed(3.0, {1.5})), rate);
    const std::int64_t start = std::llround(1.0 / rate * kSampleRate);
    // At rate 0.5 the start is frame 96000, one second into the source, which leaves two seconds
    // or 192000 stretched frames. Taken as a source frame it would be two seconds in and leave
    // 96000.
    ASSERT_TRUE(s.seek(start));
    const auto out = drain(s);
    EXPECT_EQ(static_cast<long long>(out.size() / 2), std::llround(2.0 * kSampleRate / rate));
    const std::int64_t found = onset_after(out, 0, 0.3f);
    EXPECT_NEAR(static_cast<double>(found) / kSampleRate, 0.5 / rate, (1.0 + 3.0 / rate) / 1000);
}

INSTANTIATE_TEST_SUITE_P(Rates, TimeStretchRates, ::testing::Values(0.5, 0.75, 1.25, 1.5));

// An empty source is enough, as just the rate is read. NaN compares false with both limits, so a
// plain clamp would let it through; it must become 1.0.
TEST(TimeStretchTest, RatesOutsideTheRangeAreClamped) {
    EXPECT_DOUBLE_EQ(TimeStretch(std::make_unique<PcmSource>(std::vector<float>{}), 3.0).rate(),
                     1.5);
    EXPECT_DOUBLE_EQ(TimeStretch(std::make_unique<PcmSource>(std::vector<float>{}), 0.1).rate(),
                     0.5);
    EXPECT_DOUBLE_EQ(TimeStretch(std::make_unique<PcmSource>(std::vector<float>{}), NAN).rate(),
                     1.0);
}

TEST(TimeStretchTest, StretchedStreamPlaysThroughTheEngineForItsStretchedLength) {
    auto song = VorbisStream::from_memory(test::sine_ogg(440.0, 0.5, 1.0));
    ASSERT_TRUE(song);
    auto slow = std::make_shared<StretchedStream>(song, 0.5);
    EXPECT_EQ(slow->length_frames(), 96000);
    auto p = test::pulled_engine();
    const VoiceId v = p.engine->start_voice(slow, {});
    std::size_t heard = 0;
    // 210 blocks are 100800 frames, 4800 more than the stretched song, so the voice has time to
    // finish.
    for (int i = 0; i < 210; ++i) {
        const auto block = p.pull(480);
        // Keeps the end of the last non-zero frame, since the sine itself passes through zero on
        // the way.
        for (std::size_t f = 0; f < block.size() / 2; ++f)
            if (block[f * 2] != 0.0f) heard = std::max(heard, i * 480 + f + 1);
    }
    EXPECT_TRUE(p.engine->voice_finished(v));
    EXPECT_NEAR(static_cast<double>(heard), 96000.0, 480.0);
}

}  // namespace
}  // namespace lf
