// Vorbis decoding: full decode for sounds, streaming for music, and their agreement.
#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cstring>

#include "engine/audio/resampler.hpp"
#include "engine/audio/vorbis_decoder.hpp"
#include "tests/engine/audio/signals.hpp"

namespace lf {
namespace {

using test::pulled_engine;
using test::sine_ogg;

int zero_crossings(std::span<const float> stereo, int channel) {
    int n = 0;
    for (std::size_t i = 2 + static_cast<std::size_t>(channel); i < stereo.size(); i += 2)
        n += (stereo[i - 2] < 0.0f) != (stereo[i] < 0.0f) ? 1 : 0;
    return n;
}

TEST(StreamTest, StreamKeepsTheCompressedBytesAndKnowsItsLayout) {
    const auto ogg = sine_ogg(440.0, 0.5, 2.0);
    auto s = VorbisStream::from_memory(ogg);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bytes().size(), ogg.size());
    EXPECT_LT(ogg.size(), 48000u * 2 * 4 / 8);  // far smaller than the decoded song
    EXPECT_EQ(s->channels(), 2);
    EXPECT_EQ(s->source_rate(), 48000);
    EXPECT_EQ(s->length_frames(), 96000);
    EXPECT_DOUBLE_EQ(s->length_seconds(), 2.0);
}

TEST(StreamTest, StreamedPlaybackIsSampleForSampleTheFullDecode) {
    const auto ogg = sine_ogg(440.0, 0.5, 1.0);
    auto stream = VorbisStream::from_memory(ogg);
    auto whole = Sound::decode_vorbis(ogg);
    ASSERT_TRUE(stream && whole);
    ASSERT_EQ(whole->length_frames(), 48000);
    auto p = pulled_engine();
    const VoiceId v = p.engine->start_voice(stream, {});
    std::vector<float> heard;
    for (int i = 0; i < 110; ++i) {
        const auto block = p.pull(480);
        heard.insert(heard.end(), block.begin(), block.end());
    }
    for (std::size_t i = 0; i < whole->samples().size(); ++i)
        ASSERT_FLOAT_EQ(heard[i], whole->samples()[i]) << i;
    EXPECT_FLOAT_EQ(test::peak(std::span<const float>(heard).subspan(whole->samples().size())),
                    0.0f);
    EXPECT_TRUE(p.engine->voice_finished(v));
    EXPECT_DOUBLE_EQ(p.engine->voice_position(v), 1.0);
}

struct LayoutCase {
    int channels;
    int rate;
};

class StreamLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Any rate and channel count plays at 48 kHz stereo with its pitch and length kept.
TEST_P(StreamLayoutTest, ConvertsToTheMixerRateAndStereo) {
    const LayoutCase lc = GetParam();
    auto snd = Sound::decode_vorbis(sine_ogg(441.0, 0.5, 1.0, lc.channels, lc.rate));
    ASSERT_TRUE(snd);
    EXPECT_NEAR(snd->length_frames(), 48000, 2);
    EXPECT_NEAR(zero_crossings(snd->samples(), 0), 882, 3);
    EXPECT_NEAR(test::peak(snd->samples(), 1), 0.5f, 0.05f);
    if (lc.channels == 1) {
        for (std::size_t i = 0; i < snd->samples().size(); i += 2)
            ASSERT_EQ(snd->samples()[i], snd->samples()[i + 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, StreamLayoutTest,
                         ::testing::Values(LayoutCase{2, 48000}, LayoutCase{1, 48000},
                                           LayoutCase{2, 44100}, LayoutCase{1, 22050}),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) {
                             return std::to_string(i.param.channels) + "ch_" +
                                    std::to_string(i.param.rate);
                         });

TEST(StreamTest, ResampledStreamMatchesResampledSound) {
    const auto ogg = sine_ogg(441.0, 0.5, 0.5, 2, 44100);
    auto stream = VorbisStream::from_memory(ogg);
    auto whole = Sound::decode_vorbis(ogg);
    ASSERT_TRUE(stream && whole);
    EXPECT_EQ(stream->length_frames(), whole->length_frames());
    auto p = pulled_engine();
    p.engine->start_voice(stream, {});
    const auto out = p.pull(static_cast<int>(whole->length_frames()));
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], whole->samples()[i], 1e-6) << i;
}

TEST(StreamTest, LoopingStreamStartsOverWithoutAGap) {
    auto stream = VorbisStream::from_memory(sine_ogg(480.0, 0.5, 0.1));
    ASSERT_TRUE(stream);
    auto p = pulled_engine();
    const VoiceId v = p.engine->start_voice(stream, {.loop = true});
    const auto out = p.pull(4800 * 3 + 480);
    EXPECT_TRUE(p.engine->voice_playing(v));
    EXPECT_GT(test::peak(out.subspan(4800 * 6)), 0.4f);
    EXPECT_NEAR(p.engine->voice_position(v), 0.01, 1e-9);
}

TEST(StreamTest, DataThatIsNotVorbisIsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(VorbisStream::from_memory({1, 2, 3, 4, 5}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Sound::decode_vorbis({}, &error));
    const auto ogg = sine_ogg(440.0, 0.5, 2.0);
    // Cut off in the middle: plays what there is.
    auto cut = Sound::decode_vorbis(std::span(ogg).first(ogg.size() * 3 / 4));
    ASSERT_TRUE(cut);
    EXPECT_GT(cut->length_frames(), 24000);
    EXPECT_LT(cut->length_frames(), 96000);
    // Cut off inside the headers: refused.
    EXPECT_FALSE(Sound::decode_vorbis(std::span(ogg).first(400), &error));
}

// The same file with its last page claiming `granule` as its end, checksum mended so that the
// page is read.
std::vector<std::uint8_t> with_last_granule(std::vector<std::uint8_t> ogg, std::int64_t granule) {
    std::size_t at = ogg.size() - 4;
    while (at > 0 && std::memcmp(&ogg[at], "OggS", 4) != 0) --at;
    for (int i = 0; i < 8; ++i) ogg[at + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
    const int segments = ogg[at + 26];
    long body = 0;
    for (int i = 0; i < segments; ++i) body += ogg[at + 27 + i];
    ogg_page page{&ogg[at], 27 + segments, &ogg[at + 27 + segments], body};
    ogg_page_checksum_set(&page);
    return ogg;
}

// A length claimed by the last page is trusted only as far as the data goes: a sound never
// reserves what it does not hold, and a song whose end cannot be known takes the length of what
// it decodes to, so it still ends.
TEST(StreamTest, ALastPageThatLiesAboutTheLengthIsNotBelieved) {
    const auto honest = sine_ogg(440.0, 0.5, 0.5);
    const long long real = Sound::decode_vorbis(honest)->length_frames();
    ASSERT_EQ(real, 24000);
    for (const std::int64_t claim :
         {std::int64_t{1} << 62, std::int64_t{10'000'000}, std::int64_t{-5}, std::int64_t{0}}) {
        SCOPED_TRACE(claim);
        const auto ogg = with_last_granule(honest, claim);
        auto sound = Sound::decode_vorbis(ogg);
        ASSERT_TRUE(sound);
        EXPECT_GE(sound->length_frames(), real - 1024);
        EXPECT_LE(sound->length_frames(), real + 1024);
        auto stream = VorbisStream::from_memory(ogg);
        ASSERT_TRUE(stream);
        EXPECT_GT(stream->length_frames(), 0);
        EXPECT_LE(stream->length_frames(), real + 1024);
    }
    // A true claim shorter than the packets (the usual end trimming) is kept to the frame.
    EXPECT_EQ(VorbisStream::from_memory(with_last_granule(honest, 20000))->length_frames(), 20000);
}

TEST(StreamTest, MissingFileIsRefusedWithItsName) {
    std::string error;
    EXPECT_FALSE(VorbisStream::load("/nonexistent/song.ogg", &error));
    EXPECT_NE(error.find("/nonexistent/song.ogg"), std::string::npos);
    EXPECT_FALSE(Sound::load_vorbis("/nonexistent/click.ogg", &error));
}

TEST(ResamplerTest, LengthAndLevelAreKeptAcrossChunks) {
    // Fed in uneven chunks, the output is the same as in one go.
    const auto in = test::sine(441.0, 0.5, 4410, 2, 44100);
    Resampler whole(44100, 48000), chunked(44100, 48000);
    std::vector<float> a, b;
    whole.push(in.data(), 4410);
    whole.finish();
    whole.pull(a);
    for (std::size_t at = 0; at < 4410;) {
        const std::size_t n = std::min<std::size_t>(at % 3 == 0 ? 17 : 1000, 4410 - at);
        chunked.push(in.data() + at * 2, n);
        chunked.pull(b);
        at += n;
    }
    chunked.finish();
    chunked.pull(b);
    EXPECT_EQ(static_cast<long long>(a.size() / 2), resampled_length(4410, 44100, 48000));
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_FLOAT_EQ(a[i], b[i]);
}

}  // namespace
}  // namespace lf
