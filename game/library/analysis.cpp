/*
 * Reads a sound file chunk by chunk and measures it in two stages. While decoding, stereo frames
 * feed the loudness meter and running power blocks, and their mono mix fills hops that drive the
 * spectrum, the onset detector and the beat tracker. Once the last chunk is in, the collected
 * vectors become tempo, gain, playing spans, onset heights and a preview start. The block powers
 * serve the silence test, the spans and the preview alike, so their length ties those three
 * together. Per-hop fluxes are kept to the end because an onset's height also looks at the hops
 * after it.
 */
#include "game/library/analysis.hpp"

#include <aubio/aubio.h>
#include <ebur128.h>
#include <kiss_fftr.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/resampler.hpp"
#include "engine/audio/sndfile_stream.hpp"

namespace lanefall {

namespace {

// Band edges of the picture's spectrum, Hz.
constexpr std::array<double, kSpectrumBands + 1> kBandEdges{0, 150, 400, 1000, 2500, 6000, 24000};
// A bin between the two limits counts for neither side: a rise at 1000 Hz moves no onset up or
// down.
constexpr double kLowFluxTop = 300, kHighFluxBottom = 2000;
constexpr double kBlockSeconds = 0.4;
constexpr double kDottedMargin = 1.3;  // the level blocks that say where music plays

// Frees its pointer on every way out of the scope, so an early return needs no cleanup. A null
// pointer, from a failed allocation, is skipped. Keep each one in place: a copy would free the
// same pointer again.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    ~Owned() {
        if (p) Free(p);
    }
};
using Fvec = Owned<fvec_t, del_fvec>;
using Onset = Owned<aubio_onset_t, del_aubio_onset>;
using Tempo = Owned<aubio_tempo_t, del_aubio_tempo>;
// ebur128_destroy wants the address of the pointer, so this fits it to the one-argument shape that
// Owned calls.
void free_ebur(ebur128_state* s) {
    ebur128_destroy(&s);
}
using Ebur = Owned<ebur128_state, free_ebur>;

// Takes a power, not an amplitude, hence the factor 10: 0.01 gives -20 dB. The floor of -200 keeps
// zero away from the logarithm.
double to_db(double power) {
    return power > 1e-20 ? 10 * std::log10(power) : -200;
}

std::string seconds_text(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f s", s);
    return b;
}

}  // namespace

// The first failed test decides the reason: opening and sample rate before any decoding, then
// emptiness, truncation and length, and silence last.
std::optional<SoundAnalysis> analyse_sound(const std::filesystem::path& file,
                                           const std::atomic<bool>* cancel, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<SoundAnalysis> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string error;
    auto reader = lf::SndfileReader::open(file, &error);
    if (!reader) return fail(error);
    const int rate = reader->rate();
    if (rate < 8000 || rate > 192000)
        return fail("sample rate " + std::to_string(rate) + " Hz is outside 8 to 192 kHz");

    // Analysed in mono at about 48 kHz or below: higher rates are averaged down by a whole step.
    const int step = std::max(1, rate / 48000);
    // A rate of 96000 gives step 2 and 48000 here; 44100 divides to 0, which the lower limit of 1
    // turns into no reduction at all.
    const int arate = rate / step;
    // The window shrinks with the rate so that it spans a similar time: 1024 samples at 48000 Hz
    // last 21 ms, 256 at 8000 Hz last 32 ms.
    const uint_t win = arate >= 32000 ? 1024 : arate >= 16000 ? 512 : 256;
    const uint_t hop = win / 2;

    Fvec in{new_fvec(hop)}, onset_out{new_fvec(2)}, tempo_out{new_fvec(2)};
    Onset onset{new_aubio_onset("specflux", win, hop, static_cast<uint_t>(arate))};
    // High-frequency content tracks our songs' beats best (21 of 22 within an octave).
    Tempo tempo{new_aubio_tempo("hfc", win, hop, static_cast<uint_t>(arate))};
    // The bands' spectrum by a real FFT of its own (no phases wanted), on a Hann window.
    std::unique_ptr<std::remove_pointer_t<kiss_fftr_cfg>, void (*)(void*)> fft(
        kiss_fftr_alloc(static_cast<int>(win), 0, nullptr, nullptr), kiss_fftr_free);
    // The frame starts as zeros, so the first hop is analysed as if silence came before it.
    std::vector<float> window(win), frame(win, 0.f);
    std::vector<kiss_fft_cpx> bins(win / 2 + 1);
    for (uint_t i = 0; i < win; ++i)
        window[i] = 0.5f - 0.5f * std::cos(2 * 3.14159265f * static_cast<float>(i) / win);
    // The meter runs at the source rate on both channels, since it is fed before the mono mix. The
    // sample peak mode is what lets the peaks be read for the headroom later.
    Ebur ebur{ebur128_init(2, static_cast<unsigned long>(rate),
                           EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK)};
    if (!in.p || !onset.p || !tempo.p || !fft || !ebur.p) return fail("cannot analyse it");
    aubio_onset_set_threshold(onset.p, 0.4f);
    aubio_onset_set_minioi_s(onset.p, 0.06f);
    aubio_onset_set_silence(onset.p, -60.f);

    SoundAnalysis out;
    out.source_rate = rate;
    out.channels = reader->channels();

    std::vector<float> stereo;
    std::vector<float> low_flux, high_flux, prev_mag(win / 2 + 1, 0.f), scratch(win);
    std::vector<double> block_power;
    std::vector<std::pair<double, float>> raw_onsets;
    std::vector<double> beats;
    std::array<double, kSpectrumBands> bands{};
    double block_acc = 0;
    long long block_n = 0, frames = 0;
    const long long block_frames = static_cast<long long>(kBlockSeconds * rate);
    // These carry over from chunk to chunk, because a read need not end on the border of a step or
    // a hop.
    uint_t filled = 0;
    float acc = 0;
    int acc_n = 0;
    // At 48000 Hz with 1024 samples a bin is 46.875 Hz wide, so the low flux sums bins 0 to 6 (281
    // Hz).
    const double bin_hz = static_cast<double>(arate) / win;

    // Runs each time `in` is full. The frame slides by one hop, so it holds the previous hop
    // followed by the new one, and successive spectra overlap by half.
    auto per_hop = [&] {
        std::copy(frame.begin() + hop, frame.end(), frame.begin());
        std::copy(in.p->data, in.p->data + hop, frame.end() - hop);
        std::vector<float>& windowed = scratch;
        // Windowed into a scratch buffer, as the raw samples in `frame` are needed again for the
        // next overlap.
        for (uint_t i = 0; i < win; ++i) windowed[i] = frame[i] * window[i];
        kiss_fftr(fft.get(), windowed.data(), bins.data());
        double lo = 0, hi = 0;
        for (uint_t b = 0; b < bins.size(); ++b) {
            const float m = std::hypot(bins[b].r, bins[b].i);
            const double hz = b * bin_hz;
            // Only growth counts: a bin falling from 3 to 1 adds 0, so the end of a note does not
            // look like a new one.
            const float rise = std::max(0.f, m - prev_mag[b]);
            if (hz < kLowFluxTop)
                lo += rise;
            else if (hz > kHighFluxBottom)
                hi += rise;
            prev_mag[b] = m;
            // Each band includes its lower edge and excludes its upper one; a bin at exactly 24000
            // Hz belongs to none.
            for (std::size_t k = 0; k < kSpectrumBands; ++k)
                if (hz >= kBandEdges[k] && hz < kBandEdges[k + 1]) {
                    bands[k] += static_cast<double>(m) * m;
                    break;
                }
        }
        low_flux.push_back(static_cast<float>(lo));
        high_flux.push_back(static_cast<float>(hi * 0.25));  // more bins up there
        aubio_onset_do(onset.p, in.p, onset_out.p);
        if (onset_out.p->data[0] != 0)
            raw_onsets.push_back(
                {aubio_onset_get_last_s(onset.p), aubio_onset_get_descriptor(onset.p)});
        aubio_tempo_do(tempo.p, in.p, tempo_out.p);
        if (tempo_out.p->data[0] != 0) beats.push_back(aubio_tempo_get_last_s(tempo.p));
    };

    constexpr std::size_t kChunk = 4096;
    for (;;) {
        // Looked at once per chunk, so a cancel takes effect after 4096 frames at most. The
        // emptied reason is how the caller tells it from a rejected file.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            if (why) why->clear();
            return std::nullopt;
        }
        stereo.clear();
        const std::size_t n = reader->read_stereo(stereo, kChunk);
        if (n == 0) break;
        ebur128_add_frames_float(ebur.p, stereo.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const float l = stereo[i * 2], r = stereo[i * 2 + 1];
            // Power is taken before the channels are mixed: 0.5 left and -0.5 right give 0.25
            // here, though they cancel to 0 in `acc`.
            block_acc += 0.5 * (static_cast<double>(l) * l + static_cast<double>(r) * r);
            if (++block_n == block_frames) {
                block_power.push_back(block_acc / static_cast<double>(block_n));
                block_acc = 0;
                block_n = 0;
            }
            acc += 0.5f * (l + r);
            if (++acc_n == step) {
                in.p->data[filled++] = acc / static_cast<float>(step);
                acc = 0;
                acc_n = 0;
                if (filled == hop) {
                    per_hop();
                    filled = 0;
                }
            }
        }
        frames += static_cast<long long>(n);
    }
    // A last block counts only when more than half full, and is averaged over the frames it has.
    // Samples left in an unfilled hop are not analysed.
    if (block_n > block_frames / 2) block_power.push_back(block_acc / static_cast<double>(block_n));

    out.seconds = static_cast<double>(frames) / rate;
    out.mixer_frames = lf::resampled_length(frames, rate, lf::kSampleRate);
    if (frames == 0) return fail("no audio in it");
    // A header that promises far more than the data holds: the file was cut short.
    const long long claimed = reader->claimed_frames();
    const bool mp3 = (reader->format() & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
    // One second of slack is allowed, and MP3 files are exempt whatever length they claim.
    if (!mp3 && claimed > frames + rate)
        return fail("truncated (" + seconds_text(out.seconds) + " of " +
                    seconds_text(static_cast<double>(claimed) / rate) + ")");
    if (out.seconds < kMinSongSeconds) return fail("too short (" + seconds_text(out.seconds) + ")");

    double loud = 0, peak_l = 0, peak_r = 0;
    const bool measured = ebur128_loudness_global(ebur.p, &loud) == EBUR128_SUCCESS;
    ebur128_sample_peak(ebur.p, 0, &peak_l);
    ebur128_sample_peak(ebur.p, 1, &peak_r);
    const double loudest_block =
        block_power.empty() ? 0 : *std::max_element(block_power.begin(), block_power.end());
    // A file with nothing above the meter's gate yields minus infinity, which the finite test
    // catches. The block test rejects a loudest block under a power of 0.000001.
    if (!measured || !std::isfinite(loud) || loud < -70 || to_db(loudest_block) < -60)
        return fail("silent");
    out.loudness = loud;
    // Louder up to the target, but never past a peak of -1 dBFS.
    const double peak = std::max(peak_l, peak_r);
    const double headroom = peak > 0 ? -1.0 - 20 * std::log10(peak) : 0;
    out.gain_db = kTargetLoudness - loud;
    // Only a boost is limited. At -20 LUFS with a peak of 0.5 the wish is +6 dB, but the headroom
    // allows 5.02. A peak of 1.0 allows none, while a cut is applied in full.
    if (out.gain_db > 0) out.gain_db = std::min(out.gain_db, std::max(0.0, headroom));
    // The tempo the whole song keeps: the beats' median spacing (the tracker's last estimate
    // only speaks for the song's end).
    out.bpm = aubio_tempo_get_bpm(tempo.p);
    // With 8 beats or fewer the tracker's own estimate stands.
    if (beats.size() > 8) {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < beats.size(); ++i) gaps.push_back(beats[i] - beats[i - 1]);
        // Only the middle element has to be in its place, so a full sort is not needed. A median
        // gap of 0.5 s gives 120 BPM.
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        if (gaps[gaps.size() / 2] > 0) out.bpm = 60.0 / gaps[gaps.size() / 2];
    }
    // Where music plays: blocks within 30 dB of the song's loudest stretch and above -60 dBFS.
    const double gate = std::max(to_db(loudest_block) - 30, -60.0);
    for (std::size_t b = 0; b < block_power.size(); ++b) {
        if (to_db(block_power[b]) < gate) continue;
        const double t0 = static_cast<double>(b) * kBlockSeconds, t1 = t0 + kBlockSeconds;
        // The small tolerance absorbs rounding in multiples of 0.4, so neighbouring blocks join
        // into one span.
        if (!out.playing.empty() && out.playing.back().t1 >= t0 - 1e-9)
            out.playing.back().t1 = t1;
        else
            out.playing.push_back({t0, std::min(t1, out.seconds)});
    }
    // Extending a span is not limited above: in a song of 20.3 s the last block would run to 20.4.
    for (auto& s : out.playing) s.t1 = std::min(s.t1, out.seconds);

    // Each onset's height: its rise in the highs against the lows around the hop it lies in.
    const double hop_s = static_cast<double>(hop) / arate;
    // Gives 0 for all lows and 1 for all highs: a low peak of 1 and a high peak of 3 give 0.75.
    // Hops outside the song are left out, and with no rise at all the answer is the middle, 0.5.
    auto height_at = [&](double t) {
        const long c = std::lround(t / hop_s);
        double lo = 0, hi = 0;
        for (long h = c - 1; h <= c + 3; ++h) {
            if (h < 0 || h >= static_cast<long>(low_flux.size())) continue;
            lo = std::max(lo, static_cast<double>(low_flux[static_cast<std::size_t>(h)]));
            hi = std::max(hi, static_cast<double>(high_flux[static_cast<std::size_t>(h)]));
        }
        return lo + hi > 0 ? static_cast<float>(hi / (lo + hi)) : 0.5f;
    };
    // Starts above zero, so added beats get a positive strength even when no onset was heard.
    float strongest = 1e-6f;
    for (const auto& [t, s] : raw_onsets) {
        out.onsets.push_back({t, s, height_at(t)});
        strongest = std::max(strongest, s);
    }
    // Beats the onset detector did not hear stand by, far weaker than any heard onset.
    for (double t : beats) {
        // Compared with the detected onsets only, within 50 ms, so one added beat never hides
        // another.
        const bool heard = std::any_of(raw_onsets.begin(), raw_onsets.end(),
                                       [&](const auto& o) { return std::abs(o.first - t) < 0.05; });
        if (!heard) out.onsets.push_back({t, strongest * 1e-4f, height_at(t)});
    }
    // The added beats were appended after the onsets, so time order has to be restored.
    std::sort(out.onsets.begin(), out.onsets.end(),
              [](const charting::Onset& a, const charting::Onset& b) { return a.t < b.t; });

    double total = 0;
    for (double b : bands) total += b;
    for (std::size_t k = 0; k < kSpectrumBands; ++k)
        out.spectrum[k] = total > 0 ? static_cast<float>(bands[k] / total) : 0.f;

    // The preview: the loudest stretch of kPreviewSeconds, from a whole tenth of a second.
    out.preview_length = std::min(kPreviewSeconds, out.seconds);
    // For a full preview this is 60 blocks, the width of the window that slides over the block
    // powers.
    const std::size_t span = static_cast<std::size_t>(out.preview_length / kBlockSeconds);
    double best = -1, run = 0;
    std::size_t best_at = 0;
    for (std::size_t b = 0; b < block_power.size(); ++b) {
        run += block_power[b];
        if (b >= span) run -= block_power[b - span];
        // Waits until the window is full. The strict comparison keeps the earliest of equally loud
        // stretches.
        if (b + 1 >= span && run > best) {
            best = run;
            best_at = b + 1 - span;
        }
    }
    out.preview_start = std::floor(static_cast<double>(best_at) * kBlockSeconds * 10) / 10;
    // Keeps the whole preview inside the song; the upper limit cannot be negative, as the length
    // was capped at the song's own.
    out.preview_start = std::clamp(out.preview_start, 0.0, out.seconds - out.preview_length);
    return out;
}

}  // namespace lanefall
