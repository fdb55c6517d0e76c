// Instruments, drum kits, reverb, delay, sidechain pump, lo-fi colour, loudness matching and
// limiting.
#include "render.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "tools/rules/sound_rules.hpp"

namespace lanefall::synth {

namespace {

using nlohmann::json;
// Turns a score into a finished stereo recording. render_score draws one track at a time into a
// scratch buffer, notes through a Patch and drum hits through a Kit, and adds it to the mix and to
// the reverb and delay sends. Effects, lo-fi colour, tone, width and channel balance then work on
// the whole mix before master sets loudness and ceiling. One random generator, seeded by the
// score, runs through the notes and hits in turn, so a change in their order alters the later
// ones. cut_preview takes an excerpt of finished audio and masters it on its own.
constexpr float kPi = 3.14159265358979f;
constexpr float kFs = static_cast<float>(kRate);

// Xorshift generator: the same seed gives the same sequence, which keeps renders repeatable. The
// final "or 1" in the constructor matters because a state of zero would stay zero forever.
struct Rng {
    uint32_t s;
    explicit Rng(uint64_t seed) : s(static_cast<uint32_t>(seed * 2654435761u + 0x9E3779B9u) | 1u) {}
    float next() {  // white noise in [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) * (2.0f / 4294967296.0f) - 1.0f;
    }
    // Shifts the noise range to 0..1, for start phases and chance tests.
    float unit() { return 0.5f * (next() + 1.f); }
};

struct SineTable {
    static constexpr int N = 4096;
    // One entry more than N, so the interpolation can read t[i + 1] at the last step without
    // wrapping the index.
    std::array<float, N + 1> t;
    SineTable() {
        for (int i = 0; i <= N; ++i) t[i] = static_cast<float>(std::sin(2.0 * M_PI * i / N));
    }
    float operator()(float ph) const {  // phase in cycles
        // Drops whole cycles, so callers may pass phases beyond one cycle or below zero: -0.25
        // becomes 0.75, reads entry 3072 and gives -1.
        ph -= std::floor(ph);
        float x = ph * N;
        int i = static_cast<int>(x);
        float f = x - i;
        return t[i] + (t[i + 1] - t[i]) * f;
    }
};
const SineTable sine;

// Correction for the jump of a saw or square wave, which rounds the edge to reduce aliasing. It
// takes the phase t and the phase step dt and is non-zero only within one step of the wrap. With
// dt = 0.01, t = 0.005 gives -0.25 and t = 0.995 gives 0.25.
inline float blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.f;
    }
    if (t > 1.f - dt) {
        t = (t - 1.f) / dt;
        return t * t + t + t + 1.f;
    }
    return 0.f;
}

// Cheap tanh-like curve. At x = 3 the fraction is 108 / 108 = 1, so it meets the flat part without
// a jump; an input of 1 comes out at about 0.78.
inline float soft(float x) {
    if (x > 3.f) return 1.f;
    if (x < -3.f) return -1.f;
    return x * (27.f + x * x) / (27.f + 9.f * x * x);
}

// Zero-delay state-variable filter; coefficients set at control rate.
struct Svf {
    // ic1 and ic2 are the filter's memory; the rest are coefficients. Until set or copy_coeffs has
    // run, the coefficients are not usable.
    float g = 0, k = 1, a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
    void set(float fc, float res) {
        // The upper bound keeps the tangent below away from its pole at half the sample rate.
        fc = std::clamp(fc, 20.f, 0.45f * kFs);
        g = std::tan(kPi * fc / kFs);
        // Damping falls from 2 at no resonance to 0.1 at full resonance. It stays above zero, so
        // the filter rings but does not oscillate without end.
        k = 2.f - 1.9f * std::clamp(res, 0.f, 1.f);
        a1 = 1.f / (1.f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Leaves ic1 and ic2 alone: the right channel takes the left's tuning, saving a second
    // tangent, but keeps its own signal history.
    void copy_coeffs(const Svf& o) {
        g = o.g;
        k = o.k;
        a1 = o.a1;
        a2 = o.a2;
        a3 = o.a3;
    }
    // lp, hp and bp share one update and differ in the output they return. A call advances the
    // memory by one sample, so a filter must get one call per sample; a second output from the
    // same input needs a second filter.
    float lp(float x) {
        float v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        return v2;
    }
    float hp(float x) {
        float v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        // The high band is what remains of the input once the damped middle band and the low band
        // are taken away.
        return x - k * v1 - v2;
    }
    float bp(float x) {
        float v3 = x - ic2, v1 = a1 * ic1 + a2 * v3, v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.f * v1 - ic1;
        ic2 = 2.f * v2 - ic2;
        return v1;
    }
};

enum class Wave { saw, square, triangle, sine, fm, organ, pluck };

// Sound of one instrument. Times are in seconds, cutoff and fenv in Hz, detune and vib in
// semitones. The decay and release times d and r are the time to fall to about 5 % (e to the power
// -3), not to silence.
struct Patch {
    Wave wave = Wave::saw;
    float pw = 0.5f;
    int voices = 1;
    float detune = 0.1f;  // semitones between the outermost unison voices
    // Level of an added sine one octave below the note.
    float sub = 0.f;
    // fm_ratio is the modulator's frequency over the carrier's. The pluck wave has no modulator
    // and uses fm_index for the brightness of its opening noise instead.
    float fm_ratio = 1.f, fm_index = 0.f, fm_decay = 0.5f;
    float a = 0.004f, d = 0.3f, s = 0.6f, r = 0.2f;
    bool filter = true;
    // keytrack is an exponent: 0 leaves the cutoff the same for all notes, 1 moves it in step with
    // the pitch.
    float cutoff = 3000.f, reso = 0.15f, fenv = 1500.f, fdecay = 0.25f, keytrack = 0.5f;
    float vib = 0.f, vib_rate = 5.5f, vib_delay = 0.25f;
    float noise = 0.f, drive = 0.f, level = 1.f;
    int crush = 0;      // amplitude steps for chip sounds
    float punch = 0.f;  // extra level at the very start of a note, so melodies articulate
};

// Starts from the defaults in Patch and changes just what an instrument needs, so a new default
// reaches the presets that do not set that field. An unknown name throws.
Patch preset(const std::string& name) {
    Patch p;
    if (name == "saw_lead") {
        p.voices = 2;
        p.detune = 0.08f;
        p.d = 0.4f;
        p.s = 0.65f;
        p.cutoff = 2200;
        p.fenv = 3000;
        p.fdecay = 0.18f;
        p.vib = 0.12f;
    } else if (name == "square_lead") {
        p.wave = Wave::square;
        p.cutoff = 2600;
        p.fenv = 2000;
        p.s = 0.7f;
        p.vib = 0.12f;
        p.level = 0.8f;
    } else if (name == "chip_lead") {
        p.wave = Wave::square;
        p.pw = 0.25f;
        p.filter = false;
        p.a = 0.001f;
        p.d = 0.15f;
        p.s = 0.75f;
        p.r = 0.04f;
        p.vib = 0.18f;
        p.vib_rate = 6.5f;
        p.vib_delay = 0.18f;
        p.crush = 12;
        p.level = 0.55f;
    } else if (name == "chip_pulse") {
        p.wave = Wave::square;
        p.pw = 0.125f;
        p.filter = false;
        p.a = 0.001f;
        p.d = 0.08f;
        p.s = 0.5f;
        p.r = 0.03f;
        p.crush = 12;
        p.level = 0.5f;
    } else if (name == "chip_tri") {
        p.wave = Wave::triangle;
        p.filter = false;
        p.a = 0.001f;
        p.d = 0.1f;
        p.s = 0.9f;
        p.r = 0.02f;
        p.crush = 8;
        p.level = 1.1f;
    } else if (name == "flute") {
        p.wave = Wave::sine;
        p.filter = false;
        p.a = 0.012f;
        p.d = 0.3f;
        p.s = 0.8f;
        p.r = 0.15f;
        p.noise = 0.04f;
        p.vib = 0.18f;
        p.vib_rate = 5.f;
        p.vib_delay = 0.2f;
        p.level = 1.1f;
    } else if (name == "epiano") {
        p.wave = Wave::fm;
        p.fm_ratio = 1.f;
        p.fm_index = 1.6f;
        p.fm_decay = 0.35f;
        p.filter = false;
        p.a = 0.002f;
        p.d = 1.4f;
        p.s = 0.25f;
        p.r = 0.35f;
        p.level = 0.9f;
    } else if (name == "bell") {
        p.wave = Wave::fm;
        p.fm_ratio = 3.5f;
        p.fm_index = 2.2f;
        p.fm_decay = 0.5f;
        p.filter = false;
        p.a = 0.001f;
        p.d = 1.6f;
        p.s = 0.f;
        p.r = 0.8f;
        p.level = 0.7f;
    } else if (name == "keys") {
        p.wave = Wave::fm;
        p.fm_ratio = 2.f;
        p.fm_index = 1.1f;
        p.fm_decay = 0.25f;
        p.filter = false;
        p.a = 0.002f;
        p.d = 0.9f;
        p.s = 0.2f;
        p.r = 0.25f;
        p.level = 0.85f;
    } else if (name == "pluck") {
        p.wave = Wave::pluck;
        p.filter = false;
        p.a = 0.001f;
        // Full sustain leaves the envelope flat: the string's own losses make the note die away,
        // and d sets how fast they do.
        p.s = 1.f;
        p.d = 1.2f;
        p.r = 0.15f;
        p.level = 1.2f;
        p.fm_index = 0.75f;
    } else if (name == "pluck_bass") {
        p.sub = 0.5f;
        p.cutoff = 250;
        p.fenv = 1600;
        p.fdecay = 0.12f;
        p.reso = 0.25f;
        p.d = 0.3f;
        p.s = 0.45f;
        p.r = 0.08f;
        // With keytrack at 0 the factor in render_note is 1, so low bass notes are not made duller
        // than high ones.
        p.keytrack = 0.f;
    } else if (name == "sub_bass") {
        p.wave = Wave::sine;
        p.filter = false;
        p.a = 0.004f;
        p.d = 0.3f;
        p.s = 0.9f;
        p.r = 0.08f;
        p.drive = 0.6f;
        p.level = 1.2f;
    } else if (name == "reese") {
        p.voices = 3;
        p.detune = 0.3f;
        p.cutoff = 420;
        p.fenv = 250;
        p.reso = 0.3f;
        p.s = 0.9f;
        p.r = 0.1f;
        p.sub = 0.6f;
        p.drive = 0.8f;
        p.keytrack = 0.f;
    } else if (name == "acid") {
        p.cutoff = 350;
        p.fenv = 2800;
        p.fdecay = 0.16f;
        p.reso = 0.75f;
        p.d = 0.2f;
        p.s = 0.5f;
        p.r = 0.05f;
        p.drive = 0.7f;
        p.keytrack = 0.f;
        p.level = 0.8f;
    } else if (name == "finger_bass") {
        p.wave = Wave::triangle;
        p.sub = 0.3f;
        p.cutoff = 900;
        p.fenv = 600;
        p.fdecay = 0.1f;
        p.d = 0.4f;
        p.s = 0.55f;
        p.r = 0.07f;
        p.keytrack = 0.f;
        p.level = 1.3f;
    } else if (name == "pad") {
        p.voices = 3;
        p.detune = 0.2f;
        p.a = 0.5f;
        p.d = 1.f;
        p.s = 0.85f;
        p.r = 0.9f;
        p.cutoff = 1500;
        p.fenv = 0;
        p.level = 0.6f;
    } else if (name == "glass_pad") {
        p.wave = Wave::fm;
        p.fm_ratio = 2.f;
        p.fm_index = 0.7f;
        p.fm_decay = 3.f;
        p.filter = false;
        p.a = 0.6f;
        p.d = 1.f;
        p.s = 0.8f;
        p.r = 1.f;
        p.vib = 0.05f;
        p.level = 0.7f;
    } else if (name == "strings") {
        p.voices = 3;
        p.detune = 0.14f;
        p.a = 0.25f;
        p.d = 0.5f;
        p.s = 0.9f;
        p.r = 0.6f;
        p.cutoff = 3200;
        p.fenv = 0;
        p.vib = 0.07f;
        p.level = 0.55f;
    } else if (name == "brass") {
        p.voices = 2;
        p.detune = 0.06f;
        p.a = 0.03f;
        p.cutoff = 700;
        p.fenv = 2600;
        p.fdecay = 0.35f;
        p.s = 0.8f;
        p.r = 0.15f;
        p.vib = 0.08f;
    } else if (name == "organ") {
        p.wave = Wave::organ;
        p.filter = false;
        p.a = 0.004f;
        p.d = 0.2f;
        p.s = 1.f;
        p.r = 0.07f;
        p.level = 0.45f;
    } else if (name == "stab") {
        p.voices = 3;
        p.detune = 0.12f;
        p.a = 0.002f;
        p.d = 0.22f;
        p.s = 0.f;
        p.r = 0.1f;
        p.cutoff = 1800;
        p.fenv = 2500;
        p.fdecay = 0.12f;
        p.level = 0.8f;
    } else if (name == "chip_arp") {
        p.wave = Wave::square;
        p.pw = 0.5f;
        p.filter = false;
        p.a = 0.001f;
        p.d = 0.07f;
        p.s = 0.3f;
        p.r = 0.02f;
        p.crush = 10;
        p.level = 0.4f;
    } else if (name == "soft_square") {
        p.wave = Wave::square;
        p.pw = 0.4f;
        p.cutoff = 1200;
        p.fenv = 800;
        p.fdecay = 0.2f;
        p.d = 0.3f;
        p.s = 0.5f;
        p.level = 0.8f;
    } else {
        throw std::runtime_error("unknown instrument " + name);
    }
    return p;
}

// Builds the track's instrument in three layers: the preset, the punch that follows from the role,
// then the track's overrides. Keys that are not looked up here have no effect.
Patch patch_for(const Track& tr) {
    Patch p = preset(tr.patch);
    const json& o = tr.overrides;
    auto f = [&](const char* k, float& v) {
        if (o.contains(k)) v = o.at(k).get<float>();
    };
    f("a", p.a);
    f("d", p.d);
    f("s", p.s);
    f("r", p.r);
    f("cutoff", p.cutoff);
    f("reso", p.reso);
    f("fenv", p.fenv);
    f("fdecay", p.fdecay);
    f("detune", p.detune);
    f("sub", p.sub);
    f("pw", p.pw);
    f("vib", p.vib);
    f("noise", p.noise);
    f("drive", p.drive);
    f("level", p.level);
    f("fm_index", p.fm_index);
    f("fm_ratio", p.fm_ratio);
    if (o.contains("voices")) p.voices = o.at("voices").get<int>();
    // Set before the override is looked up, so a track can replace the melody's 0.6 or give punch
    // to another role.
    p.punch = tr.role == Role::melody ? 0.6f : 0.f;
    f("punch", p.punch);
    return p;
}

// View of a stereo buffer owned elsewhere, n samples a side. The functions that take one add to
// what is there, so the owner must clear it first and keep it alive during the call.
struct Bus {
    float* l;
    float* r;
    size_t n;
};

// One note, or one chord whose tones share an envelope and a filter, added into the bus.
void render_note(const Patch& p, const Note& n, const std::vector<double>& pitches, float amp,
                 Bus out, Rng& rng) {
    // A time before zero turns into a huge unsigned number here, so the test below drops such a
    // note as it drops one that starts past the end.
    const size_t start = static_cast<size_t>(std::llround(n.t * kFs));
    if (start >= out.n || pitches.empty()) return;
    // MIDI note 69 is 440 Hz and twelve steps double it. The first pitch sets the base frequency;
    // the other tones are kept as ratios to it, so vibrato moves them together.
    const float base_freq = 440.f * std::exp2f((static_cast<float>(pitches[0]) - 69.f) / 12.f);
    const size_t off = static_cast<size_t>(n.dur * kFs);
    const float att = std::max(1.f, p.a * kFs);
    const float dcoef = std::exp(-3.f / std::max(1.f, p.d * kFs));
    const float rcoef = std::exp(-3.f / std::max(1.f, p.r * kFs));
    // Relative to middle C. At a keytrack of 0.5, a note one octave above it raises the base
    // cutoff by a factor of 1.41.
    const float kt = std::pow(base_freq / 261.6f, p.keytrack);
    // The limits of eight voices and six tones belong with the arrays of 48 oscillators and six
    // modulators below; raise them together. Tones past the sixth are not sounded.
    const int nv = std::clamp(p.voices, 1, 8);
    const int np = std::min<int>(6, static_cast<int>(pitches.size()));
    const bool stereo = nv > 1;

    // Oscillators: every unison voice of every tone, alternating between the two sides.
    int no = 0;
    float ph[48], ratio[48];
    for (int j = 0; j < np; ++j) {
        float fr = std::exp2f(static_cast<float>(pitches[j] - pitches[0]) / 12.f);
        // no runs on across the tones, and its parity picks the side. With three voices the first
        // tone goes left, right, left and the second right, left, right, so the chord evens out.
        for (int v = 0; v < nv; ++v, ++no) {
            // Random start phases keep the unison voices from starting in step, which would give a
            // loud, hollow attack.
            ph[no] = rng.unit();
            // Spreads the voices evenly around the pitch: three voices with a detune of 0.3 lie at
            // -0.15, 0 and +0.15 semitones.
            float spread = nv == 1 ? 0.f : (static_cast<float>(v) / (nv - 1) - 0.5f) * p.detune;
            ratio[no] = fr * std::exp2f(spread / 12.f);
        }
    }
    float sub_ph = 0, mod_ph[6] = {0, 0, 0, 0, 0, 0};
    Svf fl, fr;
    float env = 0, decay_part = 1.f;  // decay_part: (env - s) / (1 - s) after the attack
    bool released = false;
    float rel_env = 0;

    // Karplus-Strong string for "pluck" (first tone only; chords of plucks come as separate notes).
    std::vector<float> ks;
    float ks_len = 0, ks_loss = 1, ks_prev = 0;
    size_t ks_w = 0;
    if (p.wave == Wave::pluck) {
        // One period, less the half sample of delay that averaging two neighbouring reads adds in
        // the loop. At 440 Hz and 48 kHz that is 109.09 - 0.5 = 108.59 samples.
        ks_len = kFs / base_freq - 0.5f;
        // The spare slots keep the read position, up to one period back, apart from the slot being
        // written.
        ks.assign(static_cast<size_t>(ks_len) + 4, 0.f);
        float lp = 0, bright = std::clamp(p.fm_index, 0.05f, 1.f);
        for (size_t i = 0; i < ks.size(); ++i) {
            // One-pole low-pass over the noise burst: a brightness of 1 keeps the noise white,
            // lower values start the string duller.
            lp += bright * (rng.next() - lp);
            ks[i] = lp;
        }
        // Loss per trip round the string. In d seconds it makes base_freq * d trips, which
        // multiply up to 0.001, a fall of 60 dB, before the averaging takes its share.
        ks_loss = std::pow(0.001f, 1.f / (base_freq * std::max(0.05f, p.d)));
    }

    // Upper bound for the loop. A release from level 1 reaches the 0.001 cut-off after about 2.3
    // times r, so the tail normally ends by itself before this cap.
    const size_t max_len = off + static_cast<size_t>((p.r + 0.05f) * kFs * 2.5f);
    const size_t end = std::min(out.n, start + max_len);
    // Dividing by the root of the tone count undoes the root that render_score puts into amp, so
    // up to six tones keep the level of a single note. In stereo the voices are shared between two
    // sides, hence a factor above 1 / nv.
    const float norm = (stereo ? 1.6f / nv : 1.f) / std::sqrt(static_cast<float>(np));
    float dt = base_freq / kFs;
    float findex = p.fm_index;
    // drive_norm brings an input of 1 back to 1 after the curve, so more drive thickens the sound
    // without raising its peaks.
    const float drive_g = 1.f + 3.f * p.drive, drive_norm = 1.f / soft(drive_g);
    float punch_env = 1.f;
    // The extra attack level falls with a time constant of 30 ms.
    const float punch_dec = std::exp(-1.f / (0.03f * kFs));
    for (size_t i = start, k = 0; i < end; ++i, ++k) {
        // Costly curves are worked out every 16 samples, 3000 times a second at 48 kHz. The test
        // also holds at k = 0, which sets the filter before its first sample.
        if ((k & 15) == 0) {
            const float t = k / kFs;
            float freq = base_freq;
            if (p.vib > 0 && t > p.vib_delay) {
                // Vibrato grows to its full depth over 0.3 s once the delay has passed, so short
                // notes stay straight.
                float depth = p.vib * std::min(1.f, (t - p.vib_delay) / 0.3f);
                freq *= std::exp2f(depth * sine(p.vib_rate * t) / 12.f);
            }
            dt = freq / kFs;
            if (p.filter) {
                // Key tracking scales the base cutoff alone; the envelope adds the same number of
                // Hz at any pitch. Svf::set clamps the sum.
                float fc = p.cutoff * kt + p.fenv * std::exp(-t / std::max(0.01f, p.fdecay));
                fl.set(fc, p.reso);
                if (stereo) fr.copy_coeffs(fl);
            }
            if (p.wave == Wave::fm)
                findex = p.fm_index * (0.2f + 0.8f * std::exp(-t / std::max(0.01f, p.fm_decay)));
        }
        // Amplitude envelope.
        if (!released && k >= off) {
            released = true;
            // Release starts from the level reached so far, so a note shorter than its attack
            // fades from there without a jump.
            rel_env = env;
        }
        if (released) {
            rel_env *= rcoef;
            env = rel_env;
            if (env < 1e-3f) break;
        } else if (k < att) {
            env = k / att;
        } else {
            decay_part *= dcoef;
            env = p.s + (1.f - p.s) * decay_part;
            // Without sustain the note is over once its decay is inaudible, so the loop stops even
            // if the key is still held. Other notes wait for their release.
            if (p.s <= 0.f && env < 1e-3f) break;
        }

        float sl = 0, sr = 0;
        switch (p.wave) {
            case Wave::saw:
                for (int o = 0; o < no; ++o) {
                    float d = dt * ratio[o];
                    // The ramp falls from 1 to -1 at the wrap; subtracting blep turns that into a
                    // rounded edge that passes through 0.
                    float x = 2.f * ph[o] - 1.f - blep(ph[o], d);
                    ph[o] += d;
                    if (ph[o] >= 1.f) ph[o] -= 1.f;
                    ((o & 1) ? sr : sl) += x;
                }
                break;
            case Wave::square:
                for (int o = 0; o < no; ++o) {
                    float d = dt * ratio[o];
                    float x = (ph[o] < p.pw ? 1.f : -1.f) + blep(ph[o], d);
                    // A square has two edges. The rise at phase 0 is corrected above; q is the
                    // phase counted from the fall at pw and wraps to 0 there, so the same function
                    // corrects it with the opposite sign.
                    float q = ph[o] + 1.f - p.pw;
                    if (q >= 1.f) q -= 1.f;
                    x -= blep(q, d);
                    ph[o] += d;
                    if (ph[o] >= 1.f) ph[o] -= 1.f;
                    ((o & 1) ? sr : sl) += x;
                }
                break;
            case Wave::triangle:
                for (int o = 0; o < no; ++o) {
                    sl += 4.f * std::fabs(ph[o] - 0.5f) - 1.f;
                    ph[o] += dt * ratio[o];
                    if (ph[o] >= 1.f) ph[o] -= 1.f;
                }
                break;
            case Wave::sine:
                for (int o = 0; o < no; ++o) {
                    sl += sine(ph[o]);
                    ph[o] += dt * ratio[o];
                    if (ph[o] >= 1.f) ph[o] -= 1.f;
                }
                break;
            case Wave::fm:
                // The bound of six matches mod_ph, which holds one modulator phase per oscillator.
                for (int o = 0; o < no && o < 6; ++o) {
                    float m = sine(mod_ph[o]);
                    // The factor is 1 / (2 * pi): it turns an index in radians into the cycles
                    // that the sine table expects.
                    sl += sine(ph[o] + findex * m * 0.159155f);
                    ph[o] += dt * ratio[o];
                    if (ph[o] >= 1.f) ph[o] -= 1.f;
                    mod_ph[o] += dt * ratio[o] * p.fm_ratio;
                    // floor rather than a single subtraction, because a high ratio can move the
                    // modulator by more than one cycle in a step.
                    if (mod_ph[o] >= 1.f) mod_ph[o] -= std::floor(mod_ph[o]);
                }
                break;
            case Wave::organ:
                for (int o = 0; o < no; ++o) {
                    // The first four harmonics at falling levels; the table wraps phases above 1,
                    // so the multiples need no care.
                    sl += sine(ph[o]) + 0.6f * sine(2.f * ph[o]) + 0.3f * sine(3.f * ph[o]) +
                          0.18f * sine(4.f * ph[o]);
                    ph[o] += dt * ratio[o];
                    if (ph[o] >= 1.f) ph[o] -= 1.f;
                }
                break;
            case Wave::pluck: {
                const size_t sz = ks.size();
                // Reads one fractional period behind the write position and blends the two slots
                // around it, so the pitch is not rounded to whole samples.
                float rp = static_cast<float>(ks_w) - ks_len;
                if (rp < 0) rp += static_cast<float>(sz);
                size_t i0 = static_cast<size_t>(rp);
                float fr0 = rp - static_cast<float>(i0);
                // Adding the buffer size in float can round up to exactly that size, so the index
                // is wrapped once more.
                if (i0 >= sz) i0 -= sz;
                size_t i1 = i0 + 1 == sz ? 0 : i0 + 1;
                float y = ks[i0] * (1.f - fr0) + ks[i1] * fr0;
                // Averaging with the last read is the string's low-pass: high partials die first,
                // as on a plucked string.
                float nv2 = ks_loss * 0.5f * (y + ks_prev);
                ks_prev = y;
                ks[ks_w] = nv2;
                if (++ks_w == sz) ks_w = 0;
                sl = y * 1.5f;
                break;
            }
        }
        if (p.sub > 0) {
            sl += p.sub * sine(sub_ph);
            // Half the note's step puts it an octave below, and using dt lets it follow the
            // vibrato.
            sub_ph += dt * 0.5f;
            if (sub_ph >= 1.f) sub_ph -= 1.f;
        }
        if (p.noise > 0) sl += p.noise * rng.next();
        // Left and right carry different voices here, so each side needs a filter with its own
        // memory. A mono note is filtered once and copied.
        if (stereo) {
            sl *= norm;
            sr *= norm;
            if (p.filter) {
                sl = fl.lp(sl);
                sr = fr.lp(sr);
            }
        } else {
            sl *= norm;
            if (p.filter) sl = fl.lp(sl);
            sr = sl;
        }
        // Drive and crush come before the envelope, so their colour stays the same while the note
        // fades. After it, quiet tails would come out cleaner or vanish between the steps.
        if (p.drive > 0) {
            sl = soft(sl * drive_g) * drive_norm;
            sr = soft(sr * drive_g) * drive_norm;
        }
        if (p.crush > 0) {
            float q = static_cast<float>(p.crush);
            // Rounds to multiples of 1 / crush: with 8 steps, 0.3 becomes 0.25.
            sl = std::round(sl * q) / q;
            sr = std::round(sr * q) / q;
        }
        float e = env * amp;
        if (p.punch > 0) {
            // The first sample gets the full 1 + punch, which falls back towards 1.
            e *= 1.f + p.punch * punch_env;
            punch_env *= punch_dec;
        }
        out.l[i] += sl * e;
        out.r[i] += sr * e;
    }
}

// Settings of a drum kit: frequencies in Hz, decays in seconds, levels as factors. The kick's
// pitch falls from kick_f0 to kick_f1 with kick_sweep as its time constant. snare_noise and
// metallic are blends from 0 to 1 between two sources.
struct Kit {
    float kick_f0 = 160, kick_f1 = 50, kick_sweep = 0.04f, kick_decay = 0.32f, kick_click = 0.35f,
          kick_drive = 0.4f;
    float kick_level = 1.f;
    float snare_tone = 190, snare_decay = 0.15f, snare_noise = 0.75f, snare_hp = 1200,
          snare_level = 0.75f;
    float hat_decay = 0.04f, ohat_decay = 0.26f, hat_hp = 7500, hat_level = 0.28f, metallic = 0.4f;
    float clap_decay = 0.14f, clap_level = 0.6f;
    float crash_decay = 1.5f, crash_level = 0.35f, ride_level = 0.22f;
    float tom_level = 0.7f;
    // Swaps sine bodies for square waves and white noise for stepped noise.
    bool chip = false;
    float lp = 0;  // low-pass on the whole kit (lo-fi); 0 leaves it open
};

Kit kit_for(const std::string& name) {
    Kit k;
    // This kit is the defaults themselves. The empty branch keeps its name from falling through to
    // the throw at the end.
    if (name == "909") {
    } else if (name == "808") {
        k.kick_f0 = 120;
        k.kick_f1 = 46;
        k.kick_sweep = 0.06f;
        k.kick_decay = 0.7f;
        k.kick_click = 0.15f;
        k.snare_tone = 220;
        k.snare_decay = 0.12f;
        k.hat_decay = 0.03f;
        k.metallic = 0.8f;
        k.clap_level = 0.7f;
    } else if (name == "house") {
        k.kick_decay = 0.38f;
        k.kick_f1 = 48;
        k.ohat_decay = 0.2f;
        k.hat_level = 0.3f;
        k.clap_level = 0.7f;
    } else if (name == "acoustic") {
        k.kick_f0 = 110;
        k.kick_f1 = 55;
        k.kick_decay = 0.22f;
        k.kick_click = 0.25f;
        k.kick_drive = 0.1f;
        k.snare_tone = 180;
        k.snare_decay = 0.2f;
        k.snare_noise = 0.9f;
        k.snare_hp = 800;
        k.metallic = 0.2f;
        k.ride_level = 0.28f;
        k.crash_decay = 2.f;
    } else if (name == "dnb") {
        k.kick_f0 = 190;
        k.kick_f1 = 52;
        k.kick_sweep = 0.03f;
        k.kick_decay = 0.25f;
        k.kick_click = 0.5f;
        k.kick_drive = 0.7f;
        k.kick_click = 0.3f;
        k.snare_tone = 230;
        k.snare_decay = 0.17f;
        k.snare_noise = 0.85f;
        k.snare_hp = 1600;
        k.snare_level = 0.85f;
        k.hat_decay = 0.03f;
        k.hat_level = 0.26f;
    } else if (name == "lofi") {
        k.kick_f0 = 110;
        k.kick_f1 = 50;
        k.kick_decay = 0.3f;
        k.kick_click = 0.1f;
        k.kick_drive = 0.2f;
        k.snare_tone = 200;
        k.snare_decay = 0.14f;
        k.snare_hp = 900;
        k.snare_level = 0.65f;
        k.hat_level = 0.22f;
        k.metallic = 0.1f;
        k.lp = 6500;
    } else if (name == "chip") {
        k.chip = true;
        k.kick_f0 = 200;
        k.kick_f1 = 55;
        k.kick_sweep = 0.05f;
        k.kick_decay = 0.16f;
        k.kick_click = 0.f;
        k.kick_drive = 0.f;
        k.snare_decay = 0.12f;
        k.snare_level = 0.6f;
        k.hat_level = 0.2f;
        k.crash_decay = 0.8f;
    } else if (name == "electro") {  // tight and dry: short tuned kick, clicky snare, bright hats
        k.kick_f0 = 210;
        k.kick_f1 = 58;
        k.kick_sweep = 0.025f;
        k.kick_decay = 0.2f;
        k.kick_click = 0.55f;
        k.kick_drive = 0.6f;
        k.snare_tone = 260;
        k.snare_decay = 0.09f;
        k.snare_noise = 0.6f;
        k.snare_hp = 2200;
        k.hat_decay = 0.025f;
        k.hat_hp = 9000;
        k.metallic = 0.9f;
        k.clap_decay = 0.1f;
        k.clap_level = 0.8f;
    } else if (name == "breaks") {  // a sampled break's feel: round kick, cracking snare, ride
        k.kick_f0 = 130;
        k.kick_f1 = 60;
        k.kick_decay = 0.26f;
        k.kick_click = 0.4f;
        k.kick_drive = 0.5f;
        k.snare_tone = 240;
        k.snare_decay = 0.22f;
        k.snare_noise = 0.8f;
        k.snare_hp = 1000;
        k.snare_level = 0.9f;
        k.metallic = 0.3f;
        k.ride_level = 0.3f;
        k.lp = 12000;
    } else if (name == "brush") {  // jazz brushes: soft felt kick, swishing snare, ride up front
        k.kick_f0 = 95;
        k.kick_f1 = 52;
        k.kick_decay = 0.28f;
        k.kick_click = 0.2f;  // felt, but still heard where it lands
        k.kick_drive = 0.f;
        k.kick_level = 0.85f;
        k.snare_tone = 170;
        k.snare_decay = 0.3f;
        k.snare_noise = 0.97f;
        k.snare_hp = 2500;
        k.snare_level = 0.5f;
        k.hat_decay = 0.06f;
        k.metallic = 0.15f;
        k.ride_level = 0.32f;
        k.lp = 9000;
    } else {
        throw std::runtime_error("unknown drum kit " + name);
    }
    return k;
}

// A song's own tuning of its kit: pitch, length, drive and a darker or brighter top.
Kit tuned(Kit k, const json& o) {
    // Both are factors and default to 1: a tune of 0.9 takes a kick start of 120 Hz to 108 Hz. The
    // closed hat and the crash keep their lengths.
    const float tune = o.value("tune", 1.f), decay = o.value("decay", 1.f);
    k.kick_f0 *= tune;
    k.kick_f1 *= tune;
    k.snare_tone *= tune;
    k.kick_decay *= decay;
    k.snare_decay *= decay;
    k.ohat_decay *= decay;
    k.clap_decay *= decay;
    // drive and lp replace the kit's value, while hats scales it.
    k.kick_drive = o.value("drive", k.kick_drive);
    k.lp = o.value("lp", k.lp);
    k.hat_level *= o.value("hats", 1.f);
    return k;
}

// Metallic cluster of square waves at inharmonic ratios, the usual basis of synthetic cymbals.
struct Metal {
    // Staggered start phases keep the six squares from switching together on the first samples.
    float ph[6] = {0, 0.3f, 0.6f, 0.1f, 0.8f, 0.45f};
    float dt[6];
    explicit Metal(float base) {
        const float r[6] = {1.f, 1.4471f, 1.617f, 1.9265f, 2.5028f, 2.6637f};
        for (int i = 0; i < 6; ++i) dt[i] = base * r[i] / kFs;
    }
    float next() {
        float s = 0;
        for (int i = 0; i < 6; ++i) {
            ph[i] += dt[i];
            if (ph[i] >= 1.f) ph[i] -= 1.f;
            s += ph[i] < 0.5f ? 1.f : -1.f;
        }
        return s / 6.f;
    }
};

// LFSR-style stepped noise for chip kits.
struct ChipNoise {
    // Fifteen-bit shift register, filled with ones because an all-zero register would give no
    // noise.
    uint32_t lfsr = 0x7FFF;
    int hold = 0, period;
    float v = 1;
    explicit ChipNoise(int p) : period(p) {}
    float next() {
        // Holds a value for period samples: a period of 3 repeats it three times, which gives a
        // coarser, lower noise than a period of 1. hold starts at 0, so the first call draws a
        // value at once.
        if (--hold <= 0) {
            hold = period;
            uint32_t bit = ((lfsr >> 0) ^ (lfsr >> 1)) & 1u;
            lfsr = (lfsr >> 1) | (bit << 14);
            v = (lfsr & 1u) ? 1.f : -1.f;
        }
        return v;
    }
};

// Adds one drum hit to the bus. The drum picks a length, then its filter, then the recipe run for
// each sample; the kit's low-pass, the closing fade and the pan are common to them. Filters,
// phases and decays start fresh for a hit, so hits overlap freely and one does not cut another
// off. A hit that starts past the end of the bus is dropped.
void render_hit(const Kit& kit, Drum d, double t, float vel, float gain, float pan, Bus out,
                Rng& rng) {
    const size_t start = static_cast<size_t>(std::llround(t * kFs));
    if (start >= out.n) return;
    // Used by the drums without a case below: snare, clap, closed hat, rim and shaker.
    float len_s = 0.3f;
    switch (d) {
        case Drum::kick:
            // The kick decays with a time constant of 0.45 times kick_decay, so at twice
            // kick_decay it is down to about 1 % and can be cut.
            len_s = kit.kick_decay * 2.f;
            break;
        case Drum::crash:
            len_s = kit.crash_decay * 2.2f;
            break;
        case Drum::ride:
            len_s = 1.4f;
            break;
        case Drum::ohat:
            len_s = kit.ohat_decay * 2.5f;
            break;
        case Drum::tom_hi:
        case Drum::tom_mid:
        case Drum::tom_lo:
            len_s = 0.6f;
            break;
        default:
            break;
    }
    const size_t end = std::min(out.n, start + static_cast<size_t>(len_s * kFs));
    // Constant-power pan, scaled so the centre leaves both sides at 1. A pan of 0.45 gives about
    // 0.59 on the left and 1.28 on the right.
    const float gl = std::cos((pan + 1.f) * kPi / 4.f) * 1.4142f,
                gr = std::sin((pan + 1.f) * kPi / 4.f) * 1.4142f;
    float ph = 0;
    Svf f1, f2;
    Metal metal(d == Drum::crash || d == Drum::ride ? 380.f : 520.f);
    ChipNoise cn(d == Drum::hat || d == Drum::ohat ? 1 : 3);
    // Chip kits draw from the shift register here and leave the shared generator untouched.
    auto noise = [&]() { return kit.chip ? cn.next() : rng.next(); };
    Svf lp;
    if (kit.lp > 0) lp.set(kit.lp, 0.1f);
    float amp = vel * gain;
    // Filters are tuned once per hit, since their cutoffs do not move. Kick and toms use none and
    // go to the default.
    switch (d) {
        case Drum::snare:
            f1.set(kit.snare_hp, 0.1f);
            break;
        case Drum::clap:
            f1.set(1100.f, 0.35f);
            break;
        case Drum::hat:
        case Drum::ohat:
            f1.set(kit.hat_hp, 0.2f);
            break;
        case Drum::crash:
            f1.set(4200.f, 0.1f);
            f2.set(9000.f, 0.f);
            break;
        case Drum::ride:
            f1.set(5000.f, 0.2f);
            break;
        case Drum::rim:
            f1.set(1700.f, 0.7f);
            break;
        case Drum::shaker:
            f1.set(6500.f, 0.5f);
            break;
        default:
            break;
    }
    // Exponential decays as running products: e(t) = exp(-t / tau).
    struct Dec {
        // v is the current level and m the factor per sample. The floor on tau avoids a division
        // by zero when a kit sets a decay to 0.
        float v = 1, m = 1;
        explicit Dec(float tau) : m(std::exp(-1.f / (std::max(tau, 1e-4f) * kFs))) {}
        // Returns the level before lowering it, so the first sample gets exactly 1. A drum must
        // call a decay once per sample, or it would run at the wrong speed.
        float next() {
            float o = v;
            v *= m;
            return o;
        }
    };
    Dec e_sweep(kit.kick_sweep), e_kick(kit.kick_decay * 0.45f), e4(0.004f), e10(0.01f),
        e45(0.045f), e_snare(kit.snare_decay * 0.45f),
        e_hat((d == Drum::hat ? kit.hat_decay : kit.ohat_decay) * 0.45f),
        e_crash(kit.crash_decay * 0.4f), e50(0.05f), e350(0.35f), e20(0.02f), e30(0.03f),
        e140(0.14f), e12(0.012f), e35(0.035f), e_clap(kit.clap_decay * 0.4f);
    // Same scheme as the drive of a note: full level stays at 1 after the curve.
    const float kick_g = 1.f + 2.f * kit.kick_drive, kick_norm = 1.f / soft(kick_g);
    for (size_t i = start, k = 0; i < end; ++i, ++k) {
        const float tt = k * (1.f / kFs);
        float x = 0;
        switch (d) {
            case Drum::kick: {
                // With a sweep of 0.06 s from 120 to 46 Hz, the pitch is at about 73 Hz after 60
                // ms.
                float f = kit.kick_f1 + (kit.kick_f0 - kit.kick_f1) * e_sweep.next();
                ph += f / kFs;
                if (ph >= 1.f) ph -= 1.f;
                float body = kit.chip ? (ph < 0.5f ? 0.7f : -0.7f) : sine(ph);
                float e = e_kick.next();
                // A noise burst with a 4 ms time constant marks the start, so the kick is heard on
                // speakers that lack its low body.
                float click = kit.kick_click * e4.next() * rng.next();
                x = body * e + click;
                if (kit.kick_drive > 0) x = soft(x * kick_g) * kick_norm;
                x *= kit.kick_level * 1.1f;
                break;
            }
            case Drum::snare: {
                // The tone starts half as high again and drops to its pitch with a time constant
                // of 10 ms.
                float f = kit.snare_tone * (1.f + 0.5f * e10.next());
                ph += f / kFs;
                if (ph >= 1.f) ph -= 1.f;
                float tone = (kit.chip ? (ph < 0.5f ? 0.6f : -0.6f) : sine(ph)) * e45.next();
                float nz = f1.hp(noise()) * e_snare.next();
                // The factors 1.6 and 1.3 weight the two parts: a snare_noise of 0.75 gives 0.4 of
                // tone and 0.975 of noise.
                x = (tone * (1.f - kit.snare_noise) * 1.6f + nz * kit.snare_noise * 1.3f) *
                    kit.snare_level;
                break;
            }
            case Drum::clap: {
                float env = 0;
                // Three short bursts 11 ms apart sound like several hands. max lets the louder of
                // burst and tail lead instead of adding them up.
                for (int b = 0; b < 3; ++b) {
                    float tb = tt - b * 0.011f;
                    if (tb >= 0 && tb < 0.011f) env = std::max(env, std::exp(-tb / 0.004f));
                }
                // e_clap is first called at 22 ms, so the tail starts at full level together with
                // the third burst.
                if (tt >= 0.022f) env = std::max(env, e_clap.next());
                x = f1.bp(noise()) * env * 2.2f * kit.clap_level;
                break;
            }
            case Drum::hat:
            case Drum::ohat: {
                float dec = d == Drum::hat ? kit.hat_decay : kit.ohat_decay;
                float src = kit.metallic * metal.next() + (1.f - kit.metallic) * noise();
                (void)dec;
                x = f1.hp(src) * e_hat.next() * kit.hat_level *
                    3.f;  // hats carry the top of the mix
                break;
            }
            case Drum::crash: {
                float src = 0.5f * metal.next() + noise();
                // A quick extra with a 50 ms time constant sits on the long decay, so the crash
                // opens louder than its wash.
                float e = e_crash.next() * (0.6f + 0.4f * e50.next());
                x = (f1.hp(src) * 0.8f + 0.3f * f2.hp(src)) * e * kit.crash_level;
                break;
            }
            case Drum::ride: {
                float src = 0.7f * metal.next() + 0.3f * noise();
                // A long ring with a brief ping of 20 ms on top, which keeps fast ride patterns
                // readable.
                x = f1.hp(src) * e350.next() * (0.6f + 0.4f * e20.next()) * kit.ride_level;
                break;
            }
            case Drum::tom_hi:
            case Drum::tom_mid:
            case Drum::tom_lo: {
                float base = d == Drum::tom_hi ? 200.f : d == Drum::tom_mid ? 140.f : 95.f;
                // The pitch starts 1.6 times as high, 320 Hz for the high tom, and falls to its
                // base.
                float f = base * (1.f + 0.6f * e30.next());
                ph += f / kFs;
                if (ph >= 1.f) ph -= 1.f;
                x = (kit.chip ? (ph < 0.5f ? 0.7f : -0.7f) : sine(ph)) * e140.next() *
                        kit.tom_level +
                    0.1f * rng.next() * e10.next();
                break;
            }
            case Drum::rim: {
                ph += 520.f / kFs;
                if (ph >= 1.f) ph -= 1.f;
                x = (f1.bp(noise()) * 1.5f + sine(ph)) * e12.next() * 0.55f;
                break;
            }
            case Drum::shaker: {
                // A 6 ms rise softens the start, so the shaker swishes where the hat ticks.
                float e = std::min(1.f, tt / 0.006f) * e35.next();
                x = f1.bp(noise()) * e * 0.3f;
                break;
            }
            default:
                break;
        }
        if (kit.lp > 0) x = lp.lp(x);
        // Short fade at the cut so truncated tails never click.
        const size_t left = end - i;
        // The last 480 samples, 10 ms at 48 kHz, ramp down. end already takes in the end of the
        // bus, so a hit cut off by it fades too.
        x *= left < 480 ? amp * static_cast<float>(left) / 480.f : amp;
        out.l[i] += x * gl;
        out.r[i] += x * gr;
    }
}

// Stereo reverb: parallel damped combs into series allpasses (left and right slightly detuned).
void reverb(const std::vector<float>& in, Bus out, float room, float damp, float wet) {
    // Delay lengths in samples. They differ so that the repeats of the combs do not pile up on the
    // same moments and ring as one pitch.
    const int combs[6] = {1214, 1293, 1390, 1476, 1548, 1623};
    const int aps[2] = {605, 480};
    const int spread = 113;  // left and right tails differ clearly: a wide room
    for (int ch = 0; ch < 2; ++ch) {
        std::vector<std::vector<float>> cb(6), ab(2);
        std::array<size_t, 6> ci{};
        std::array<size_t, 2> ai{};
        std::array<float, 6> store{};
        for (int c = 0; c < 6; ++c) cb[c].assign(combs[c] + ch * spread, 0.f);
        for (int a = 0; a < 2; ++a) ab[a].assign(aps[a] + ch * spread, 0.f);
        float* dst = ch ? out.r : out.l;
        // Holds the reverb back by 18 ms, 864 samples at 48 kHz, so the dry attack is heard first.
        const size_t pre = static_cast<size_t>(0.018f * kFs);
        for (size_t i = 0; i < out.n; ++i) {
            // Turned down because the combs build up: with a room of 0.84, a steady input grows to
            // 1 / 0.16 = 6.25 times its level in one comb, and six are summed.
            float x = i >= pre ? in[i - pre] * 0.02f : 0.f;
            float s = 0;
            for (int c = 0; c < 6; ++c) {
                float y = cb[c][ci[c]];
                // Low-pass inside the feedback path, so high frequencies fade sooner with each
                // pass; a larger damp makes a darker tail. room must stay below 1, or the combs
                // would grow instead of dying out.
                store[c] = y * (1.f - damp) + store[c] * damp;
                cb[c][ci[c]] = x + store[c] * room;
                if (++ci[c] >= cb[c].size()) ci[c] = 0;
                s += y;
            }
            for (int a = 0; a < 2; ++a) {
                // The allpasses multiply the echoes into a dense tail. They run in series, the
                // second taking the output of the first.
                float b = ab[a][ai[a]];
                float y = -s + b;
                ab[a][ai[a]] = s + b * 0.5f;
                if (++ai[a] >= ab[a].size()) ai[a] = 0;
                s = y;
            }
            dst[i] += s * wet;
        }
    }
}

// Echoes that jump between the sides: the input enters the left line alone, and each line feeds
// the other. A sound is heard on the left after one delay, on the right after two, then left
// again. fb must stay below 1 for the echoes to die out.
void ping_pong(const std::vector<float>& in, Bus out, float seconds, float fb) {
    const size_t d = std::max<size_t>(1, static_cast<size_t>(seconds * kFs));
    std::vector<float> bl(d, 0.f), br(d, 0.f);
    float lpl = 0, lpr = 0;
    size_t w = 0;
    for (size_t i = 0; i < out.n; ++i) {
        // The slot at w was written d samples ago, so reading it before it is overwritten gives
        // the delay.
        float ol = bl[w], orr = br[w];
        // The low-pass acts on the feedback alone: the first echo keeps its brightness and later
        // ones get darker.
        lpl += 0.45f * (ol - lpl);
        lpr += 0.45f * (orr - lpr);
        bl[w] = in[i] + fb * lpr;
        br[w] = fb * lpl;
        if (++w >= d) w = 0;
        out.l[i] += ol;
        out.r[i] += orr;
    }
}

// Stereo chorus: each side hears a copy of the track through its own slowly swept short delay, so
// pads and arps spread across the image while their attack stays in place.
void widen(Audio& a, size_t from, size_t to, float width, size_t salt) {
    // Size of the delay ring, a power of two so that a mask wraps the index. The longest delay, 13
    // + 3 ms, is 768 samples at 48 kHz and must stay below it along with the extra tap for
    // interpolation.
    constexpr size_t kMax = 1024, kMask = kMax - 1, kBlock = 32;
    std::array<float, kMax> bl{}, br{};
    const float base_l = 0.009f * kFs, base_r = 0.013f * kFs, depth = 0.003f * kFs;
    // The sweeps move slowly, so their delays are set once a block.
    const float rate_l = kBlock * (0.21f + 0.03f * static_cast<float>(salt % 4)) / kFs,
                rate_r = kBlock * (0.17f + 0.02f * static_cast<float>(salt % 3)) / kFs;
    // Turns the sum down as the delayed copy is added; a width of 1 gives about 0.74.
    const float dry = 1.f / (1.f + 0.35f * width);
    size_t w = 0;
    float pl = 0.f, pr = 0.25f;
    for (size_t b0 = from; b0 < to; b0 += kBlock) {
        pl += rate_l;
        pr += rate_r;
        if (pl >= 1.f) pl -= 1.f;
        if (pr >= 1.f) pr -= 1.f;
        const float dl = base_l + depth * sine(pl), dr = base_r + depth * sine(pr);
        // Splits the delay into whole samples and a fraction, so the sweep glides instead of
        // stepping from sample to sample.
        const size_t il = static_cast<size_t>(dl), ir = static_cast<size_t>(dr);
        const float fl = dl - static_cast<float>(il), fr = dr - static_cast<float>(ir);
        const size_t b1 = std::min(to, b0 + kBlock);
        for (size_t i = b0; i < b1; ++i) {
            // Both inputs are read before either output is written, since each side's result uses
            // the other's dry signal.
            const float l = a.l[i], r = a.r[i];
            bl[w] = l;
            br[w] = r;
            // Cross-fed taps: the left side hears the right's delayed copy and the other way
            // round.
            const size_t jl = (w + kMax - il) & kMask, jr = (w + kMax - ir) & kMask;
            const float tl = br[jl] + (br[(jl + kMask) & kMask] - br[jl]) * fl,
                        tr = bl[jr] + (bl[(jr + kMask) & kMask] - bl[jr]) * fr;
            // Taking away some of the opposite side's dry signal pushes the two channels further
            // apart than the delayed copy alone would.
            a.l[i] = (l + width * (tl - 0.3f * r)) * dry;
            a.r[i] = (r + width * (tr - 0.3f * l)) * dry;
            w = (w + 1) & kMask;
        }
    }
}

// Peak of each sample with the peaks between samples that a player's converter will make: four
// times oversampled by a windowed sinc, as a true-peak meter does.
std::vector<float> true_peaks(const Audio& a) {
    constexpr int kTaps = 8;  // each side
    // Built once, on the first call. The three rows give the points at a quarter, a half and three
    // quarters of the way to the next sample.
    static const std::array<std::array<float, 2 * kTaps>, 3> kernel = [] {
        std::array<std::array<float, 2 * kTaps>, 3> k{};
        for (int ph = 1; ph <= 3; ++ph)
            for (int j = 0; j < 2 * kTaps; ++j) {
                // x is never a whole number for these three phases, so the division by x below
                // cannot hit zero. For the half-way point, j = 7 and j = 8 give -0.5 and 0.5.
                const double x = (j - kTaps + 1) - ph / 4.0;  // distance to sample j
                const double w = 0.5 + 0.5 * std::cos(M_PI * x / (kTaps + 0.5));
                k[ph - 1][j] = static_cast<float>(std::sin(M_PI * x) / (M_PI * x) * w);
            }
        return k;
    }();
    const size_t n = a.frames();
    std::vector<float> g(n);
    for (size_t i = 0; i < n; ++i) {
        float p = std::max(std::fabs(a.l[i]), std::fabs(a.r[i]));
        // The kernel spans seven samples before i and eight after. Nearer the ends than that, just
        // the sample values count.
        if (i + 1 >= static_cast<size_t>(kTaps) && i + kTaps < n) {
            const size_t j0 = i + 1 - kTaps;
            for (const auto* ch : {&a.l, &a.r})
                for (const auto& k : kernel) {
                    float s = 0;
                    for (int j = 0; j < 2 * kTaps; ++j) s += k[j] * (*ch)[j0 + j];
                    p = std::max(p, std::fabs(s));
                }
        }
        g[i] = p;
    }
    return g;
}

// Look-ahead limiter. It works out the gain that each sample needs, spreads reductions backwards
// in time so the gain is already down when a peak arrives, then lets it recover slowly. Both
// channels share one gain, so the stereo image does not shift.
void limit(Audio& a, float ceiling) {
    const size_t n = a.frames();
    std::vector<float> g = true_peaks(a);
    for (size_t i = 0; i < n; ++i) g[i] = g[i] > ceiling ? ceiling / g[i] : 1.f;
    const float ramp = 1.f / (0.003f * kFs);
    // Runs backwards and lets the gain differ by at most one ramp step between neighbours. At 48
    // kHz a step is 1 / 144, so a drop from 1 to 0.5 begins 72 samples early.
    for (size_t i = n - 1; i-- > 0;) g[i] = std::min(g[i], g[i + 1] + ramp);
    const float rel = 1.f - std::exp(-1.f / (0.12f * kFs));
    float cur = 1.f;
    for (size_t i = 0; i < n; ++i) {
        // The gain climbs back towards 1 with a time constant of 120 ms but never rises above what
        // the sample at i allows.
        cur = std::min(g[i], cur + (1.f - cur) * rel);
        a.l[i] = std::clamp(a.l[i] * cur, -ceiling, ceiling);
        a.r[i] = std::clamp(a.r[i] * cur, -ceiling, ceiling);
    }
}

// DC blocker (sub-bass oscillators and drives leave a little offset) and a steep top cut at
// 15 kHz: the encoder drops that band anyway, and peaks limited with it in would overshoot once
// it is gone.
void band_limit(Audio& a) {
    // Both channels are treated alike but with memory of their own.
    for (auto* ch : {&a.l, &a.r}) {
        float x1 = 0, y1 = 0;
        // Two equal low-passes in a row double the steepness of the cut.
        Svf top[2];
        for (Svf& f : top) f.set(15000.f, 0.3f);
        for (float& v : *ch) {
            // A constant input cancels against x1 and what is left in y1 dies away. The factor
            // puts the corner near 10 Hz at 48 kHz, below the music.
            float y = v - x1 + 0.9987f * y1;
            x1 = v;
            y1 = y;
            v = top[1].lp(top[0].lp(y));
        }
    }
}

// Lows and top set to their shares of the power by three complementary bands (what the low and
// high filters leave is the middle), measured again after each round since the bands overlap.
void balance_tone(Audio& a, double max_low, double min_high) {
    // Stops as soon as both shares are within tolerance, or after six rounds with what has been
    // reached.
    for (int round = 0; round < 6; ++round) {
        double lo = 0, hi = 0;
        rules::band_shares(a.l, a.r, kRate, &lo, &hi);
        if (std::getenv("LANEFALL_SYNTH_TIMING"))
            std::fprintf(stderr, "  tone round %d: low %.3f high %.3f\n", round, lo, hi);
        if (lo <= max_low + 0.01 && hi >= min_high - 0.003) return;
        // Lows are only ever turned down and the top only up: a share that is already within its
        // limit becomes its own target.
        const double want_lo = std::min(lo, max_low), want_hi = std::max(hi, min_high);
        // The middle stays as it is, so the new total follows from it. With shares of 0.5 low and
        // 0.05 high and limits of 0.3 and 0.1, the middle is 0.45 and the total 0.45 / 0.6 = 0.75.
        const double mid = std::max(1e-6, 1 - lo - hi), total = mid / (1 - want_lo - want_hi);
        // The shares are powers, so the root gives the amplitude gain: in the example, 0.67 for
        // the lows and 1.22 for the top.
        const float gl = static_cast<float>(std::sqrt(want_lo * total / std::max(lo, 1e-9)));
        // At most four times, 12 dB, in a round, so a mix with hardly any top is not swamped by
        // boosted noise at once.
        const float gh = static_cast<float>(
            std::clamp(std::sqrt(want_hi * total / std::max(hi, 1e-9)), 1.0, 4.0));
        for (auto* ch : {&a.l, &a.r}) {
            Svf low, high;
            low.set(250.f, 0.3f);
            high.set(2000.f, 0.3f);
            for (float& v : *ch) {
                // Each band is what the filter before it left over, so the three add up to the
                // input, and gains of 1 would return it unchanged.
                const float l = low.lp(v), rest = v - l, h = high.hp(rest);
                v = gl * l + (rest - h) + gh * h;
            }
        }
    }
}

}  // namespace

// Mean power of both channels between two sample positions, in decibels. The end is cut to the
// audio's length; an empty range or silence gives -120.
double rms_db(const Audio& a, size_t from, size_t to) {
    to = std::min(to, a.frames());
    double s = 0;
    for (size_t i = from; i < to; ++i)
        s += 0.5 * (double(a.l[i]) * a.l[i] + double(a.r[i]) * a.r[i]);
    double m = to > from ? s / double(to - from) : 0;
    return 10.0 * std::log10(std::max(m, 1e-12));
}

// Brings the audio in place to the loudness target with its true peaks held at the ceiling. A
// round measures, applies gain, rounds the peaks and limits; since each round works on the result
// of the last, repeated mastering adds up.
void master(Audio& a, double target_lufs, double ceiling_db) {
    const float ceiling = static_cast<float>(std::pow(10.0, ceiling_db / 20.0));
    band_limit(a);
    for (int iter = 0; iter < 6; ++iter) {  // limiting costs level; a few rounds converge on it
        const double off_db = target_lufs - rules::integrated_lufs(a.l, a.r, kRate);
        // The first round runs even if the loudness is already right, because the ceiling must be
        // applied all the same.
        if (iter > 0 && std::fabs(off_db) < 0.05) break;
        float g = static_cast<float>(std::pow(10.0, off_db / 20.0));
        // Rounded peaks: a soft knee above 70 % of the ceiling leaves the limiter less to flatten,
        // and flat tops are what make lossy coding overshoot.
        const float knee = 0.7f * ceiling, room = 1.2f * ceiling - knee;
        // Leaves samples up to the knee untouched. Above it the curve starts with a slope of 1, so
        // there is no corner, and levels out at 1.2 times the ceiling; limit takes care of the
        // rest. With a ceiling of 1, an input of 1.2 becomes about 1.08.
        auto shape = [&](float x) {
            float m = std::fabs(x);
            if (m <= knee) return x;
            float y = knee + room * std::tanh((m - knee) / room);
            return x < 0 ? -y : y;
        };
        for (size_t i = 0; i < a.frames(); ++i) {
            a.l[i] = shape(a.l[i] * g);
            a.r[i] = shape(a.r[i] * g);
        }
        limit(a, ceiling);
    }
}

// Squared-sine ramps at both ends, in place. The first and last samples become 0 when their fade
// is used. Lengths are cut to the audio's own, and a length of 0 skips its loop and with it the
// division.
void fade(Audio& a, double in_s, double out_s) {
    const size_t n = a.frames();
    const size_t fi = std::min(n, static_cast<size_t>(in_s * kFs)),
                 fo = std::min(n, static_cast<size_t>(out_s * kFs));
    for (size_t i = 0; i < fi; ++i) {
        float g = std::sin(0.5f * kPi * i / fi);
        a.l[i] *= g * g;
        a.r[i] *= g * g;
    }
    for (size_t i = 0; i < fo; ++i) {
        float g = std::sin(0.5f * kPi * i / fo);
        a.l[n - 1 - i] *= g * g;
        a.r[n - 1 - i] *= g * g;
    }
}

// Renders the whole score, tail included, to sc.length seconds. The order of stages matters: the
// sends must be complete before the effects run, tone and width are set before the channels are
// evened out, and loudness comes after them because they change it. The edges are faded last, so
// the limiter cannot lift them again.
Audio render_score(const Score& sc) {
    const size_t n = static_cast<size_t>(sc.length * kFs) + 1;
    Audio mix, scratch;
    mix.resize(n);
    scratch.resize(n);
    std::vector<float> rev_send(n, 0.f), dly_send(n, 0.f), duck(n, 1.f);

    // Sidechain pump: the kick pulls the other tracks down and lets them swell back.
    const float duck_depth = sc.mix.value("duck", 0.f);
    // duck holds a gain per sample and stays at 1 without a depth. Kicks of all drum tracks count.
    if (duck_depth > 0) {
        std::vector<size_t> kicks;
        for (const auto& h : sc.hits)
            if (h.voice == Drum::kick) kicks.push_back(static_cast<size_t>(h.t * kFs));
        // Sorted because the loop below walks the kicks once with a single index, alongside the
        // samples.
        std::sort(kicks.begin(), kicks.end());
        const float rec = std::exp(-1.f / (0.09f * kFs));
        float k = 0;
        size_t ki = 0;
        for (size_t i = 0; i < n; ++i) {
            while (ki < kicks.size() && kicks[ki] <= i) {
                k = 1.f;
                ++ki;
            }
            // Full dip on the kick, then recovery with a time constant of 90 ms: a depth of 0.5
            // gives 0.5 on the kick and about 0.82 after 90 ms.
            duck[i] = 1.f - duck_depth * k;
            k *= rec;
        }
    }

    Rng rng(sc.seed);
    const bool timing = std::getenv("LANEFALL_SYNTH_TIMING") != nullptr;
    auto clock0 = std::chrono::steady_clock::now();
    auto lap = [&](const std::string& what) {
        if (!timing) return;
        auto c1 = std::chrono::steady_clock::now();
        std::fprintf(stderr, "  %-10s %.3f s\n", what.c_str(),
                     std::chrono::duration<double>(c1 - clock0).count());
        clock0 = c1;
    };
    lap("setup");
    for (size_t ti = 0; ti < sc.tracks.size(); ++ti) {
        const Track& tr = sc.tracks[ti];
        std::fill(scratch.l.begin(), scratch.l.end(), 0.f);
        std::fill(scratch.r.begin(), scratch.r.end(), 0.f);
        Bus bus{scratch.l.data(), scratch.r.data(), n};
        // Range of the scratch buffer to mix in. Starting at n and 0 makes it empty, so a track
        // without notes adds nothing.
        size_t first = n, last = 0;
        if (tr.role == Role::drums) {
            const Kit kit = tuned(kit_for(tr.patch), tr.overrides.value("kit", json::object()));
            for (const auto& h : sc.hits) {
                if (h.track != static_cast<int>(ti)) continue;
                float pan = 0;
                switch (h.voice) {  // a drummer's kit seen from the front
                    case Drum::hat:
                        pan = 0.45f;
                        break;
                    case Drum::ohat:
                        pan = 0.5f;
                        break;
                    case Drum::ride:
                        pan = -0.5f;
                        break;
                    case Drum::crash:
                        pan = -0.4f;
                        break;
                    case Drum::tom_hi:
                        pan = 0.4f;
                        break;
                    case Drum::tom_mid:
                        pan = -0.1f;
                        break;
                    case Drum::tom_lo:
                        pan = -0.45f;
                        break;
                    case Drum::shaker:
                        pan = -0.6f;
                        break;
                    case Drum::rim:
                        pan = 0.2f;
                        break;
                    default:
                        break;
                }
                render_hit(kit, h.voice, h.t, h.vel, tr.gain, pan, bus, rng);
                size_t s = static_cast<size_t>(h.t * kFs);
                first = std::min(first, s);
                last = std::max(last, s + static_cast<size_t>(2.5 * kFs));
            }
        } else {
            Patch p = patch_for(tr);
            const float amp = tr.gain * p.level * 0.3f;
            // Tones of a chord that start and stop together share one voice (one envelope, one
            // filter).
            std::vector<const Note*> mine;
            for (const auto& nt : sc.notes)
                if (nt.track == static_cast<int>(ti)) mine.push_back(&nt);
            // Pluck is left out because render_note models one string, tuned to the first tone;
            // its chords must come as single notes.
            const bool group = tr.role == Role::chords && tr.patch != "pluck";
            std::vector<double> pitches;
            for (size_t k = 0; k < mine.size();) {
                const Note& nt = *mine[k];
                pitches.assign(1, nt.midi);
                size_t j = k + 1;
                // Groups notes that stand next to each other with exactly equal start and length,
                // so chord tones must be adjacent in the score. Three such notes give one call
                // with three pitches and the first one's velocity.
                while (group && j < mine.size() && mine[j]->t == nt.t && mine[j]->dur == nt.dur)
                    pitches.push_back(mine[j++]->midi);
                render_note(p, nt, pitches,
                            amp * nt.vel * std::sqrt(static_cast<float>(pitches.size())), bus, rng);
                size_t s = static_cast<size_t>(nt.t * kFs);
                first = std::min(first, s);
                last = std::max(last, s + static_cast<size_t>((nt.dur + p.r * 2.5 + 0.1) * kFs));
                // Goes on after the last grouped note, so no tone is drawn twice.
                k = j;
            }
            // Pan the whole track.
            if (tr.pan != 0) {
                // The same constant-power law as for drum hits, applied to the finished track.
                // Drum tracks skip it, since their hits are placed one by one.
                float gl = std::cos((tr.pan + 1.f) * kPi / 4.f) * 1.4142f,
                      gr = std::sin((tr.pan + 1.f) * kPi / 4.f) * 1.4142f;
                for (size_t i = first; i < std::min(n, last); ++i) {
                    scratch.l[i] *= gl;
                    scratch.r[i] *= gr;
                }
            }
            // The track index serves as salt, so neighbouring tracks sweep at different speeds and
            // do not waver together.
            if (tr.width > 0) widen(scratch, first, std::min(n, last), tr.width, ti);
        }
        last = std::min(n, last);
        for (size_t i = first; i < last; ++i) {
            // Ducking is applied before the sends are filled, so a ducked track's reverb and
            // echoes dip at their source as well.
            float g = tr.duck ? duck[i] : 1.f;
            float l = scratch.l[i] * g, r = scratch.r[i] * g;
            mix.l[i] += l;
            mix.r[i] += r;
            float m = 0.5f * (l + r);
            // The sends are mono sums; the effects make their own stereo from them.
            rev_send[i] += m * tr.reverb;
            dly_send[i] += m * tr.delay;
        }
        lap(tr.name);
    }
    // Frees the track buffer before the effects, as the long send buffers are freed after use.
    scratch = Audio();

    Bus mb{mix.l.data(), mix.r.data(), n};
    const json rv = sc.mix.value("reverb", json::object());
    reverb(rev_send, mb, rv.value("room", 0.84f), rv.value("damp", 0.3f), rv.value("wet", 1.f));
    rev_send = {};
    const float dly_beats = sc.mix.value("delay_beats", 0.75f);
    // Beats become seconds here, so echoes follow the tempo: 0.75 beats at 120 bpm are 0.375 s.
    ping_pong(dly_send, mb, static_cast<float>(dly_beats * 60.0 / sc.bpm),
              sc.mix.value("delay_fb", 0.35f));
    dly_send = {};
    lap("effects");

    // Lo-fi colour: darker top, vinyl crackle and hiss.
    const float lofi = sc.mix.value("lofi", 0.f);
    if (lofi > 0) {
        Svf fl, fr;
        // More lo-fi means a lower cutoff: 9.5 kHz at 0.5 and 8 kHz at 1.
        fl.set(11000.f - 3000.f * lofi, 0.f);
        fr.set(11000.f - 3000.f * lofi, 0.f);
        // A generator of its own, so the crackle does not change when notes or tracks are added.
        Rng cr(sc.seed * 7 + 3);
        float pop = 0;
        // The bed rises with the first bar and sinks into the tail, like a record put on and
        // lifted off.
        const double in_s = 240.0 / sc.bpm, out_from = sc.end_time, out_s = sc.length - out_from;
        for (size_t i = 0; i < n; ++i) {
            float l = fl.lp(mix.l[i]), r = fr.lp(mix.r[i]);
            const double t = static_cast<double>(i) / kFs;
            // Rises over the first bar and falls towards the end of the audio; the smaller of the
            // two wins. The floor of 0.5 s avoids dividing by a missing tail.
            const float bed = static_cast<float>(
                std::clamp(std::min(t / in_s, (sc.length - t) / std::max(out_s, 0.5)), 0.0, 1.0));
            // About six pops a second on average. Each one halves in roughly 17 samples through
            // the factor 0.96 below, so it is heard as a tick.
            if (cr.unit() < 6.f / kFs) pop = cr.next() * 0.05f * lofi;
            // The same noise goes to both sides, so it sits in the middle of the image.
            float c = (pop + cr.next() * 0.003f * lofi) * bed * bed;
            pop *= 0.96f;
            mix.l[i] = l + c;
            mix.r[i] = r + c;
        }
    }
    // Tone matched across songs: a lighter low end and presence on top (the shares of the
    // power under 250 Hz and above 2 kHz brought inside the limits the mix is held to).
    band_limit(mix);
    const double low_share = sc.mix.value("low_share", kLowShare),
                 high_share = sc.mix.value("high_share", kHighShare);
    balance_tone(mix, low_share, high_share);
    // The side signal lifted until left and right are clearly apart.
    constexpr double kWidth = 0.8;
    double e_mid = 0, e_side = 0;
    for (size_t i = 0; i < n; ++i) {
        const double m = 0.5 * (mix.l[i] + mix.r[i]), sd = 0.5 * (mix.l[i] - mix.r[i]);
        e_mid += m * m;
        e_side += sd * sd;
    }
    // Without a setting of its own, the side is raised until its power is a ninth of the middle's,
    // 0.2 / 1.8. A side at a thirty-sixth gets a factor of 2. The clamp means the mix is not
    // narrowed here and is raised by at most 3.5; a score's own value is taken as given.
    const float spread =
        sc.mix.contains("spread")
            ? sc.mix.value("spread", 1.f)
            : static_cast<float>(std::clamp(
                  std::sqrt(e_mid * (1 - kWidth) / (std::max(e_side, 1e-9) * (1 + kWidth))), 1.0,
                  3.5));
    for (size_t i = 0; i < n; ++i) {
        // The middle is left alone, so the mono sum of the mix stays the same whatever the spread.
        const float m = 0.5f * (mix.l[i] + mix.r[i]), sd = 0.5f * (mix.l[i] - mix.r[i]) * spread;
        mix.l[i] = m + sd;
        mix.r[i] = m - sd;
    }
    if (timing) std::fprintf(stderr, "  spread %.2f\n", spread);
    // Both channels equally loud: a panned lead or hat must not lean the whole song.
    {
        double el = 0, er = 0;
        for (size_t i = 0; i < n; ++i) {
            el += double(mix.l[i]) * mix.l[i];
            er += double(mix.r[i]) * mix.r[i];
        }
        // The left is multiplied and the right divided by g, so the powers meet when g to the
        // fourth is er / el. Powers of 4 and 1 give g = 0.707 and leave 2 on each side.
        const float g =
            static_cast<float>(std::pow(std::max(er, 1e-12) / std::max(el, 1e-12), 0.25));
        for (size_t i = 0; i < n; ++i) {
            mix.l[i] *= g;
            mix.r[i] /= g;
        }
    }
    master(mix, kSongLufs, kCeilingDb);
    // Limiting at full level dulls the top a little; set the tone again and master once more.
    balance_tone(mix, low_share, high_share);
    // Setting the tone again moves loudness and peaks, so the mix must not leave here without this
    // second pass.
    master(mix, kSongLufs, kCeilingDb);
    if (timing) {
        double lo = 0, hi = 0;
        rules::band_shares(mix.l, mix.r, kRate, &lo, &hi);
        double lufs = 0, tp = 0;
        rules::loudness(mix.l, mix.r, kRate, &lufs, &tp);
        float sp = 0;
        for (size_t i = 0; i < n; ++i)
            sp = std::max({sp, std::fabs(mix.l[i]), std::fabs(mix.r[i])});
        std::fprintf(stderr, "  after master: low %.3f high %.3f %.2f LUFS, %.2f dBTP, %.2f dBFS\n",
                     lo, hi, lufs, tp, 20 * std::log10(sp));
    }
    // The closing fade lasts a second at most and is kept to the stretch after end_time, so it
    // does not reach back into the music.
    fade(mix, 0.02, std::min(1.0, sc.length - sc.end_time));
    lap("master");
    return mix;
}

// Cuts about 25 seconds, in whole bars, from a rendered song. It expects the audio that
// render_score made from the same score, since section times are used as sample positions. The
// song is left untouched; the excerpt is a copy with its own fades and loudness.
Audio cut_preview(const Audio& song, const Score& sc) {
    const double bar = 240.0 / sc.bpm;
    // A bar is four beats. At 120 bpm it lasts 2 s, 12.5 bars round to 13, and the preview is 26 s
    // long.
    int bars = static_cast<int>(std::round(25.0 / bar));
    while (bars * bar > 29.0) --bars;
    while (bars * bar < 21.0) ++bars;
    const double len = bars * bar;
    double t0 = -1;
    // The first section marked for the preview wins; a start time below zero afterwards means that
    // none was found.
    for (const auto& s : sc.sections)
        if (s.preview) {
            t0 = s.t0;
            break;
        }
    if (t0 < 0) {  // the loudest stretch, on the bar grid
        double best = -1e9;
        // Tries the windows that end before the music does, one bar apart. A song too short for a
        // single window leaves t0 unset, and the preview starts at 0.
        for (double t = sc.offset; t + len < sc.end_time; t += bar) {
            double r =
                rms_db(song, static_cast<size_t>(t * kFs), static_cast<size_t>((t + len) * kFs));
            if (r > best) {
                best = r;
                t0 = t;
            }
        }
        if (t0 < 0) t0 = 0;
    }
    // Starts 50 ms early so the attack on the downbeat is not clipped; at the very start of the
    // song there is nothing earlier to take.
    const size_t a = static_cast<size_t>(std::max(0.0, t0 - 0.05) * kFs);
    const size_t b = std::min(song.frames(), a + static_cast<size_t>((len + 0.05) * kFs));
    Audio p;
    p.l.assign(song.l.begin() + a, song.l.begin() + b);
    p.r.assign(song.r.begin() + a, song.r.begin() + b);
    fade(p, 0.4, 2.5);
    // Mastered after the fades, so the loudness target applies to the excerpt as it will be heard.
    master(p, kPreviewLufs, kCeilingDb);
    return p;
}

}  // namespace lanefall::synth
