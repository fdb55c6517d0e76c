// The audio thread: applies the game's commands, mixes voices into buses and buses into the
// output, and publishes where every voice stands. Never allocates, locks or touches a file.
#include <algorithm>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Turns queued commands and playing voices into the device's samples. Each render call first
// drains the queue through apply, which changes voice and bus state, then runs mix_block in pieces
// of at most kMaxBlock frames. There mix_voice adds each active voice to its bus, and the buses
// are folded into one another down to bus 0, which becomes the output. All timing is in frames on
// the mixed_ clock, and a voice's shared record is rewritten when it starts, holds, stalls,
// resumes or ends. Pauses and stops of a sounding voice go through a short fade, so they finish
// inside a later mix_voice and not in apply.
#define LF_HAVE_MXCSR 1
#endif

#include "engine/audio/audio_capture.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/audio_engine_state.hpp"

namespace lf {

// Runs between blocks, so mixed_ is the frame the next block begins with. Bus gains are handled
// first because they carry no voice slot.
void AudioEngine::apply(const Command& c) {
    if (c.type == Command::BusGain) {
        if (c.bus >= 0 && c.bus < bus_count())
            buses_[static_cast<std::size_t>(c.bus)]->target = c.value;
        return;
    }
    if (c.slot >= voices_.size()) return;
    Voice& v = *voices_[c.slot];
    Shared& sh = shared_[c.slot];
    if (c.type == Command::Start) {
        // Start takes the slot over whatever it held, which is why it comes before the generation
        // check below.
        v = Voice{};
        v.active = true;
        v.gen = c.gen;
        v.bus = c.bus;
        v.gain = v.target = c.value;
        v.pcm = c.pcm;
        v.pcm_frames = c.pcm_frames;
        v.loop = c.loop;
        v.ring = c.ring;
        v.eof = c.eof;
        v.reading = !c.flag;
        // A voice that starts playing is at full fade level at once, so its attack is kept. One
        // started on hold is at 0 and fades in when it is resumed.
        v.fade = v.reading ? kFadeFrames : 0;
        // A planned start still ahead waits in the mix; one already passed starts now.
        v.starts_at = v.reading && c.at > mixed_ ? c.at : mixed_;
        sh.write(v.starts_at, 0, v.reading, &c.gen);
        return;
    }
    // A slot is used again for later voices, so a command sent to an earlier one carries an old
    // generation and is dropped.
    if (!v.active || v.gen != c.gen) return;
    switch (c.type) {
        case Command::Stop:
            // A voice that is held, stalled or still waiting makes no sound, so it can end here
            // without a fade. Otherwise mix_voice ends it when the fade reaches 0; a pause already
            // fading out simply goes on and ends in release instead of hold.
            if (!v.reading || v.stalled || v.starts_at > mixed_)
                finish_voice(v, sh, mixed_);
            else {
                v.stopping = true;
                v.fade_dir = -1;
            }
            break;
        case Command::Pause:
            if (v.stopping) break;
            if (c.flag) {
                if (!v.reading) break;
                if (v.starts_at > mixed_) {
                    // Held before its planned start: it keeps the rest of its wait for the
                    // resume, less the frames a playing voice runs on through its fade-out, so
                    // that it still lands on the music held along with it.
                    v.reading = false;
                    v.start_held = true;
                    v.wait_left = std::max<std::int64_t>(0, v.starts_at - mixed_ - kFadeFrames);
                    v.starts_at = mixed_;
                    sh.write(mixed_, 0, false);
                } else if (v.stalled) {
                    // Already standing still (and recorded so): just hold.
                    v.reading = false;
                    v.stalled = false;
                    // From 0, the resume fades in from silence.
                    v.fade = 0;
                    v.fade_dir = 0;
                } else {
                    v.fade_dir = -1;
                }
            } else if (v.start_held) {
                v.start_held = false;
                v.reading = true;
                // Moves the start by the length of the hold: with 6000 frames left to wait and a
                // resume at frame 20000, it starts at 26000. The fade level is still full from
                // Start, so it begins without a fade-in.
                v.starts_at = mixed_ + v.wait_left;
                sh.write(v.starts_at, 0, true);
            } else if (!v.reading) {
                v.reading = true;
                v.fade_dir = 1;
                sh.write(mixed_, v.cursor, true);
            } else if (v.fade_dir < 0) {
                v.fade_dir = 1;  // resumed before the fade-out ended: it never stopped
            }
            break;
        case Command::VoiceGain:
            v.target = c.value;
            break;
        case Command::VoiceBus:
            v.bus = c.bus;
            break;
        default:
            break;
    }
}

void AudioEngine::finish_voice(Voice& v, Shared& sh, std::int64_t at) {
    sh.write(at, v.cursor, false);
    v.active = false;
    // Published last and with release order: a thread that acquires this generation also sees the
    // writes made before it.
    sh.released_gen.store(v.gen, std::memory_order_release);
}

namespace {

// Copies up to `want` frames and returns how many it got; fewer means the data ran out. The cursor
// of a looped sound keeps growing, so it is wrapped here: with 100 frames, cursor 250 and want 80,
// it copies 50 frames from position 50, then 30 from position 0.
int fetch(const float* pcm, std::int64_t pcm_frames, bool loop, SampleRing* ring,
          std::int64_t cursor, float* dst, int want) {
    if (ring) return static_cast<int>(ring->read(dst, static_cast<std::size_t>(want)));
    if (!pcm || pcm_frames <= 0) return 0;
    int got = 0;
    while (got < want) {
        const std::int64_t pos = loop ? (cursor + got) % pcm_frames : cursor + got;
        if (pos >= pcm_frames) break;
        const auto run = static_cast<int>(std::min<std::int64_t>(want - got, pcm_frames - pos));
        std::memcpy(dst + static_cast<std::size_t>(got) * 2, pcm + pos * 2,
                    static_cast<std::size_t>(run) * 2 * sizeof(float));
        got += run;
    }
    return got;
}

// The second look at the ring matters: it may be empty at first, then receive its last 100 frames
// and eof before eof is read. Without that look, those frames would be cut off.
bool source_ended(const SampleRing* ring, const std::atomic<bool>* eof, std::int64_t pcm_frames,
                  bool loop, std::int64_t cursor) {
    if (ring) {
        // The decoder sets eof only after its last frames are in the ring; look again after it.
        return ring->available() == 0 && eof->load(std::memory_order_acquire) &&
               ring->available() == 0;
    }
    return pcm_frames <= 0 || (!loop && cursor >= pcm_frames);
}

}  // namespace

void AudioEngine::mix_voice(Voice& v, Shared& sh, float* bus, int n, std::int64_t g0) {
    const float g_start = v.gain;
    const float g_step = (v.target - v.gain) / static_cast<float>(n);
    // The gain moves in equal steps over the block and meets its target at the start of the next:
    // from 0 to 1 in 4 frames gives 0, 0.25, 0.5, 0.75. This is set before the early returns, so a
    // change made while the voice is silent does not ramp later.
    v.gain = v.target;
    if (!v.reading) return;
    // A stalled voice waits until the ring has frames again, or ends if the decoder has no more to
    // give. The new record marks the frame at which its position moves on.
    if (v.stalled) {
        if (v.ring->available() == 0) {
            if (source_ended(v.ring, v.eof, v.pcm_frames, v.loop, v.cursor))
                finish_voice(v, sh, g0);
            return;
        }
        v.stalled = false;
        sh.write(g0, v.cursor, true);
    }
    constexpr float kInvFade = 1.0f / static_cast<float>(kFadeFrames);
    // A planned start inside this block begins at its frame; one beyond it waits.
    if (v.starts_at >= g0 + n) return;
    int i = v.starts_at > g0 ? static_cast<int>(v.starts_at - g0) : 0;
    for (;;) {
        // Tested before the end of the block, so a fade that ends with the block's last frame is
        // recorded now, at g0 + n, and not one block late.
        if (v.fade_dir < 0 && v.fade == 0) {
            // The fade-out is over: the voice is held (or done) at exactly this sample.
            v.fade_dir = 0;
            if (v.stopping)
                finish_voice(v, sh, g0 + i);
            else {
                v.reading = false;
                sh.write(g0 + i, v.cursor, false);
            }
            return;
        }
        if (i >= n) return;
        if (v.fade_dir > 0 && v.fade == kFadeFrames) v.fade_dir = 0;
        // A piece stops where the fade ends, so one loop pass is either wholly fading or wholly
        // steady.
        int want = n - i;
        if (v.fade_dir < 0)
            want = std::min(want, v.fade);
        else if (v.fade_dir > 0)
            want = std::min(want, kFadeFrames - v.fade);
        const int got = fetch(v.pcm, v.pcm_frames, v.loop, v.ring, v.cursor, scratch_.data(), want);
        const float* src = scratch_.data();
        float* dst = bus + static_cast<std::size_t>(i) * 2;
        if (v.fade_dir == 0) {
            for (int k = 0; k < got; ++k) {
                const float g = g_start + g_step * static_cast<float>(i + k);
                dst[k * 2] += src[k * 2] * g;
                dst[k * 2 + 1] += src[k * 2 + 1] * g;
            }
        } else {
            for (int k = 0; k < got; ++k) {
                // A full fade-out runs from (kFadeFrames - 1) / kFadeFrames down to exactly 0; a
                // fade-in ends at exactly 1.
                const float f = static_cast<float>(v.fade + v.fade_dir * (k + 1)) * kInvFade;
                const float g = (g_start + g_step * static_cast<float>(i + k)) * f;
                dst[k * 2] += src[k * 2] * g;
                dst[k * 2 + 1] += src[k * 2 + 1] * g;
            }
            v.fade += v.fade_dir * got;
        }
        v.cursor += got;
        i += got;
        if (got < want) {
            // A stopping voice that runs short ends here, since waiting for more data just to fade
            // it would hold the slot.
            if (v.stopping || source_ended(v.ring, v.eof, v.pcm_frames, v.loop, v.cursor)) {
                finish_voice(v, sh, g0 + i);
            } else {
                // Underrun: stand still rather than skip, so the position stays true.
                v.stalled = true;
                sh.write(g0 + i, v.cursor, false);
            }
            return;
        }
    }
}

void AudioEngine::mix_block(float* out, int n) {
    const std::size_t samples = static_cast<std::size_t>(n) * 2;
    for (auto& bus : buses_) std::fill_n(bus->buf.data(), samples, 0.0f);
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = *voices_[i];
        if (v.active)
            mix_voice(v, shared_[i], buses_[static_cast<std::size_t>(v.bus)]->buf.data(), n,
                      mixed_);
    }
    // From the last bus to the first: a bus feeds one before it, so its sound must be in that
    // buffer before the receiving bus runs its own effects.
    for (std::size_t b = buses_.size(); b-- > 0;) {
        Bus& bus = *buses_[b];
        float* buf = bus.buf.data();
        for (auto& e : bus.effects)
            if (e->enabled()) e->process(buf, n);
        // Takes each bus as mono after its effects but before its volume, so a bus turned down is
        // still captured. Channels 0 and 1 are the output; with three buses, bus 1 is channel 2
        // and bus 2 is channel 3.
        if (capture_ && b > 0) {
            const std::size_t ch = 1 + buses_.size();
            for (int k = 0; k < n; ++k)
                capture_block_[k * ch + 1 + b] = 0.5f * (buf[k * 2] + buf[k * 2 + 1]);
        }
        const float g0 = bus.gain;
        const float step = (bus.target - bus.gain) / static_cast<float>(n);
        bus.gain = bus.target;
        if (b == 0) {
            for (int k = 0; k < n; ++k) {
                const float g = g0 + step * static_cast<float>(k);
                // The one place where samples are limited; sums inside the buses may go beyond 1.
                out[k * 2] = std::clamp(buf[k * 2] * g, -1.0f, 1.0f);
                out[k * 2 + 1] = std::clamp(buf[k * 2 + 1] * g, -1.0f, 1.0f);
            }
        } else if (g0 != 0.0f || bus.target != 0.0f) {
            float* dst = buses_[static_cast<std::size_t>(bus.send)]->buf.data();
            for (int k = 0; k < n; ++k) {
                const float g = g0 + step * static_cast<float>(k);
                dst[k * 2] += buf[k * 2] * g;
                dst[k * 2 + 1] += buf[k * 2 + 1] * g;
            }
        }
    }
    if (capture_) {
        const std::size_t ch = 1 + buses_.size();
        for (int k = 0; k < n; ++k) {
            capture_block_[k * ch] = out[k * 2];
            capture_block_[k * ch + 1] = out[k * 2 + 1];
        }
        capture_->push(capture_block_.data(), n);
    }
    mixed_ += n;
}

void AudioEngine::render(float* out, int frames) {
#ifdef LF_HAVE_MXCSR
    // Denormals in filter tails cost a hundred times a normal multiply; flush them to zero.
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040u);
#endif
    Command c;
    while (queue_->pop(c)) apply(c);
    for (int done = 0; done < frames;) {
        const int n = std::min(kMaxBlock, frames - done);
        mix_block(out + static_cast<std::size_t>(done) * 2, n);
        done += n;
    }
    // Stored once the whole request is mixed, so readers see the clock move by full callbacks.
    mixed_published_.store(mixed_, std::memory_order_release);
#ifdef LF_HAVE_MXCSR
    // Gives the thread its own floating-point mode back.
    _mm_setcsr(csr);
#endif
}

}  // namespace lf
