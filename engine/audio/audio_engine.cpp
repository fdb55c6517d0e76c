// The mixer. Three threads meet here: the game thread sends commands through a lock-free queue,
// the device's callback mixes, and a decoder thread keeps each stream's ring of samples full.
// The callback never allocates, locks or touches a file.
#include "engine/audio/audio_engine.hpp"
#include "engine/log/log.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define LF_HAVE_MXCSR 1
#endif

#include "engine/audio/decibel.hpp"
#include "engine/audio/null_audio_device.hpp"
#include "engine/audio/sample_ring.hpp"
#include "engine/audio/sdl_audio_device.hpp"
#include "engine/audio/vorbis_decoder.hpp"

namespace lf {

namespace {
// Gains beyond +120 dB are kept as dB but mixed at +120 dB, so that float arithmetic stays finite.
constexpr double kMaxGain = 1e6;

float gain_of(double db) {
    return static_cast<float>(std::min(db_to_linear(db), kMaxGain));
}
}  // namespace

struct AudioEngine::Command {
    enum Type : std::uint8_t { Start, Stop, Pause, VoiceGain, VoiceBus, BusGain };
    Type type = Start;
    bool flag = false;  // Start: begin paused; Pause: hold (true) or resume (false)
    bool loop = false;
    std::uint32_t slot = 0;
    std::uint32_t gen = 0;
    std::int32_t bus = 0;
    float value = 0.0f;  // a linear gain
    const float* pcm = nullptr;
    std::int64_t pcm_frames = 0;
    SampleRing* ring = nullptr;
    const std::atomic<bool>* eof = nullptr;
};

// Audio thread only.
struct AudioEngine::Voice {
    bool active = false;
    std::uint32_t gen = 0;
    int bus = 0;
    float gain = 1.0f;
    float target = 1.0f;
    const float* pcm = nullptr;
    std::int64_t pcm_frames = 0;
    bool loop = false;
    SampleRing* ring = nullptr;
    const std::atomic<bool>* eof = nullptr;
    std::int64_t cursor = 0;  // source frames read so far (counting on through loops)
    bool reading = false;     // false: held by a pause
    bool stalled = false;     // the decoder fell behind; waits without moving on
    bool stopping = false;
    int fade = kFadeFrames;  // 0..kFadeFrames
    int fade_dir = 0;
};

// Written by the audio thread, read by the game thread: when a voice is done, and the history of
// where it started, held and resumed, so that the position can be told for any output frame.
struct AudioEngine::Shared {
    static constexpr std::uint32_t kHistory = 8;
    std::atomic<std::uint32_t> released_gen{0};
    std::atomic<std::uint32_t> seq{0};  // odd while the history is being written
    std::atomic<std::uint32_t> gen{0};
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::int64_t> out_frame[kHistory];
    std::atomic<std::int64_t> src_frame[kHistory];
    std::atomic<bool> running[kHistory];

    struct Snapshot {
        std::uint32_t gen, count;
        std::int64_t out_frame[kHistory], src_frame[kHistory];
        bool running[kHistory];
    };

    void write(std::int64_t out, std::int64_t src, bool run,
               const std::uint32_t* new_gen = nullptr) {
        const std::uint32_t s = seq.load(std::memory_order_relaxed);
        seq.store(s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        std::uint32_t n = count.load(std::memory_order_relaxed);
        if (new_gen) {
            gen.store(*new_gen, std::memory_order_relaxed);
            n = 0;
        }
        out_frame[n % kHistory].store(out, std::memory_order_relaxed);
        src_frame[n % kHistory].store(src, std::memory_order_relaxed);
        running[n % kHistory].store(run, std::memory_order_relaxed);
        count.store(n + 1, std::memory_order_relaxed);
        seq.store(s + 2, std::memory_order_release);
    }

    // A consistent copy; the reader retries while a write is under way, the writer never waits.
    Snapshot read() const {
        Snapshot snap{};
        for (;;) {
            const std::uint32_t s1 = seq.load(std::memory_order_acquire);
            if (s1 & 1u) {
                std::this_thread::yield();
                continue;
            }
            snap.gen = gen.load(std::memory_order_relaxed);
            snap.count = count.load(std::memory_order_relaxed);
            for (std::uint32_t i = 0; i < kHistory; ++i) {
                snap.out_frame[i] = out_frame[i].load(std::memory_order_relaxed);
                snap.src_frame[i] = src_frame[i].load(std::memory_order_relaxed);
                snap.running[i] = running[i].load(std::memory_order_relaxed);
            }
            std::atomic_thread_fence(std::memory_order_acquire);
            if (seq.load(std::memory_order_relaxed) == s1) return snap;
        }
    }
};

// Game thread only.
struct AudioEngine::Slot {
    std::uint32_t gen = 0;
    bool in_use = false;
    bool released = false;  // the owner gave the id up
    bool detached = false;  // nobody owns the id: free once the voice is done
    std::shared_ptr<const AudioStream> stream;
    std::unique_ptr<StreamFeed> feed;
    long long length = 0;
    bool loop = false;
};

struct AudioEngine::Bus {
    std::string name;
    int send = 0;
    double volume_db = 0.0;  // game thread
    std::vector<std::unique_ptr<AudioEffect>> effects;
    float gain = 1.0f;  // audio thread
    float target = 1.0f;
    std::vector<float> buf;
};

// One playing Vorbis stream: its decoder and the ring the callback reads from.
struct AudioEngine::StreamFeed {
    std::unique_ptr<VorbisDecoder> decoder;
    SampleRing ring{static_cast<std::size_t>(kStreamRingFrames)};
    std::vector<float> pending;  // decoded, not yet in the ring
    std::size_t pending_at = 0;
    std::atomic<bool> eof{false};
    bool ended = false;
    bool loop = false;
    bool produced = false;  // since the last rewind; a loop over nothing must end

    // Decodes until the ring holds `target` frames, is full, or the stream is over.
    void fill(std::size_t target) {
        for (;;) {
            if (pending_at < pending.size()) {
                const std::size_t frames = (pending.size() - pending_at) / 2;
                const std::size_t w = ring.write(pending.data() + pending_at, frames);
                pending_at += w * 2;
                if (w < frames) return;
            }
            pending.clear();
            pending_at = 0;
            if (ended) {
                eof.store(true, std::memory_order_release);
                return;
            }
            if (ring.capacity() - ring.space() >= target) return;
            const bool more = decoder->decode_some(pending);
            if (!pending.empty()) produced = true;
            if (!more) {
                if (loop && produced && decoder->rewind()) {
                    produced = false;
                    continue;
                }
                ended = true;
            }
        }
    }
};

// --- construction -----------------------------------------------------------------------------

std::shared_ptr<AudioEngine> AudioEngine::create(AudioBackend backend, AudioEngineOptions options) {
    std::unique_ptr<AudioDevice> device;
    if (backend == AudioBackend::Sdl)
        device = std::make_unique<SdlAudioDevice>(options.buffer_frames, options.verbose);
    else
        device = std::make_unique<NullAudioDevice>(NullAudioDevice::Pacing::FollowFrames);
    return std::make_shared<AudioEngine>(std::move(device), BusLayout::standard(), options);
}

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device, BusLayout layout,
                         AudioEngineOptions options)
    : device_(std::move(device)),
      options_(options),
      queue_(std::make_unique<SpscQueue<Command, 1024>>()) {
    if (layout.buses.empty()) layout.add_bus("Master");
    for (std::size_t i = 0; i < layout.buses.size(); ++i) {
        BusSpec& spec = layout.buses[i];
        auto bus = std::make_unique<Bus>();
        bus->name = std::move(spec.name);
        // A bus may only feed one before it, so one pass from the last bus to the first mixes all.
        bus->send = i == 0 ? 0 : std::clamp(spec.send, 0, static_cast<int>(i) - 1);
        bus->volume_db = std::isnan(spec.volume_db) ? 0.0 : spec.volume_db;
        bus->gain = bus->target = gain_of(bus->volume_db);
        bus->effects = std::move(spec.effects);
        for (auto& e : bus->effects) e->prepare(kSampleRate, kMaxBlock);
        bus->buf.assign(static_cast<std::size_t>(kMaxBlock) * 2, 0.0f);
        buses_.push_back(std::move(bus));
    }
    const int voices = std::max(1, options_.max_voices);
    shared_ = std::make_unique<Shared[]>(static_cast<std::size_t>(voices));
    for (int i = 0; i < voices; ++i) {
        slots_.push_back(std::make_unique<Slot>());
        voices_.push_back(std::make_unique<Voice>());
    }
    scratch_.assign(static_cast<std::size_t>(kMaxBlock) * 2, 0.0f);

    if (!device_)
        device_ = std::make_unique<NullAudioDevice>(NullAudioDevice::Pacing::FollowFrames);
    std::string error;
    if (!device_->open(*this, &error)) {
        log_error("no audio output (%s); running without sound", error.c_str());
        device_ = std::make_unique<NullAudioDevice>(NullAudioDevice::Pacing::FollowFrames);
        device_->open(*this, &error);
    } else if (options_.verbose && !device_->realtime()) {
        log_error("audio: muted (%s device)", device_->name());
    }
    if (device_->realtime()) feeder_ = std::thread([this] { feeder_loop(); });
    device_->start();
}

AudioEngine::~AudioEngine() {
    device_->close();
    if (feeder_.joinable()) {
        {
            std::lock_guard lock(feeds_mutex_);
            feeder_quit_ = true;
        }
        feeder_cv_.notify_all();
        feeder_.join();
    }
}

// --- buses ------------------------------------------------------------------------------------

int AudioEngine::bus_index(std::string_view name) const {
    for (std::size_t i = 0; i < buses_.size(); ++i)
        if (buses_[i]->name == name) return static_cast<int>(i);
    return -1;
}

const std::string& AudioEngine::bus_name(int bus) const {
    static const std::string none;
    return bus >= 0 && bus < bus_count() ? buses_[static_cast<std::size_t>(bus)]->name : none;
}

double AudioEngine::bus_volume_db(int bus) const {
    if (bus < 0 || bus >= bus_count()) return -std::numeric_limits<double>::infinity();
    return buses_[static_cast<std::size_t>(bus)]->volume_db;
}

void AudioEngine::set_bus_volume_db(int bus, double db) {
    if (bus < 0 || bus >= bus_count()) return;
    if (std::isnan(db) || db == std::numeric_limits<double>::infinity()) return;
    buses_[static_cast<std::size_t>(bus)]->volume_db = db;
    Command c;
    c.type = Command::BusGain;
    c.bus = bus;
    c.value = gain_of(db);
    send(c);
}

int AudioEngine::bus_effect_count(int bus) const {
    if (bus < 0 || bus >= bus_count()) return 0;
    return static_cast<int>(buses_[static_cast<std::size_t>(bus)]->effects.size());
}

AudioEffect* AudioEngine::bus_effect(int bus, int slot) const {
    if (slot < 0 || slot >= bus_effect_count(bus)) return nullptr;
    return buses_[static_cast<std::size_t>(bus)]->effects[static_cast<std::size_t>(slot)].get();
}

// --- voices -----------------------------------------------------------------------------------

AudioEngine::Slot* AudioEngine::slot_for(VoiceId id) const {
    if (!id || id.slot >= slots_.size()) return nullptr;
    Slot* s = slots_[id.slot].get();
    return s->in_use && s->gen == id.gen ? s : nullptr;
}

VoiceId AudioEngine::start_voice(std::shared_ptr<const AudioStream> stream,
                                 const VoiceParams& params) {
    if (!stream) return {};
    auto find_free = [this]() -> std::size_t {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i]->in_use) return i;
        return slots_.size();
    };
    std::size_t index = find_free();
    if (index == slots_.size()) {
        reclaim();
        index = find_free();
    }
    if (index == slots_.size()) {
        if (!warned_voices_ && options_.verbose)
            log_error("audio: all %zu voices busy; a sound was dropped", slots_.size());
        warned_voices_ = true;
        return {};
    }

    Command c;
    c.type = Command::Start;
    c.slot = static_cast<std::uint32_t>(index);
    c.bus = std::clamp(params.bus, 0, bus_count() - 1);
    c.value = std::isnan(params.volume_db) ? 1.0f : gain_of(params.volume_db);
    c.flag = params.paused;
    c.loop = params.loop;

    std::unique_ptr<StreamFeed> feed;
    if (const auto* sound = dynamic_cast<const Sound*>(stream.get())) {
        c.pcm = sound->samples().data();
        c.pcm_frames = sound->length_frames();
    } else if (const auto* vorbis = dynamic_cast<const VorbisStream*>(stream.get())) {
        feed = std::make_unique<StreamFeed>();
        std::string error;
        feed->decoder = VorbisDecoder::open(vorbis->bytes(), kSampleRate, &error);
        if (!feed->decoder) return {};
        feed->loop = params.loop;
        // A head start decoded here, so the first callbacks never wait for the decoder thread.
        feed->fill(kPrefillFrames);
        c.ring = &feed->ring;
        c.eof = &feed->eof;
    } else {
        return {};
    }

    const std::uint32_t gen = next_gen_++;
    if (next_gen_ == 0) next_gen_ = 1;
    c.gen = gen;
    Slot& slot = *slots_[index];
    slot.gen = gen;
    slot.in_use = true;
    slot.released = false;
    slot.detached = params.detached;
    slot.stream = std::move(stream);
    slot.length = slot.stream->length_frames();
    slot.loop = params.loop;
    if (feed) {
        std::lock_guard lock(feeds_mutex_);
        feeds_.push_back(feed.get());
    }
    slot.feed = std::move(feed);
    send(c);
    return {static_cast<std::uint32_t>(index), gen};
}

void AudioEngine::release_voice(VoiceId id) {
    Slot* s = slot_for(id);
    if (!s || s->released) return;
    s->released = true;
    Command c;
    c.type = Command::Stop;
    c.slot = id.slot;
    c.gen = id.gen;
    send(c);
}

void AudioEngine::set_voice_paused(VoiceId id, bool paused) {
    Slot* s = slot_for(id);
    if (!s || s->released) return;
    Command c;
    c.type = Command::Pause;
    c.slot = id.slot;
    c.gen = id.gen;
    c.flag = paused;
    send(c);
}

void AudioEngine::set_voice_volume_db(VoiceId id, double db) {
    Slot* s = slot_for(id);
    if (!s || s->released || std::isnan(db)) return;
    Command c;
    c.type = Command::VoiceGain;
    c.slot = id.slot;
    c.gen = id.gen;
    c.value = gain_of(db);
    send(c);
}

void AudioEngine::set_voice_bus(VoiceId id, int bus) {
    Slot* s = slot_for(id);
    if (!s || s->released) return;
    Command c;
    c.type = Command::VoiceBus;
    c.slot = id.slot;
    c.gen = id.gen;
    c.bus = std::clamp(bus, 0, bus_count() - 1);
    send(c);
}

bool AudioEngine::voice_playing(VoiceId id) const {
    const Slot* s = slot_for(id);
    return s && !s->released &&
           shared_[id.slot].released_gen.load(std::memory_order_acquire) != id.gen;
}

bool AudioEngine::voice_finished(VoiceId id) const {
    const Slot* s = slot_for(id);
    return s && !s->released &&
           shared_[id.slot].released_gen.load(std::memory_order_acquire) == id.gen;
}

std::int64_t AudioEngine::heard_frame() const {
    return std::clamp<std::int64_t>(device_->heard_frame(), 0, mixed_frames());
}

double AudioEngine::output_latency_seconds() const {
    return static_cast<double>(device_->latency_frames()) / kSampleRate;
}

double AudioEngine::voice_position(VoiceId id) const {
    const Slot* s = slot_for(id);
    if (!s || s->released) return 0.0;
    const Shared::Snapshot h = shared_[id.slot].read();
    if (h.gen != id.gen || h.count == 0) return 0.0;  // the callback has not taken it up yet
    const std::int64_t at = heard_frame();
    const std::uint32_t kept = std::min(h.count, Shared::kHistory);
    std::int64_t pos = h.src_frame[(h.count - kept) % Shared::kHistory];
    // The newest change at or before the frame being heard tells where the voice stood then.
    for (std::uint32_t n = h.count; n > h.count - kept; --n) {
        const std::uint32_t i = (n - 1) % Shared::kHistory;
        if (h.out_frame[i] <= at) {
            pos = h.src_frame[i] + (h.running[i] ? at - h.out_frame[i] : 0);
            break;
        }
    }
    if (s->length > 0) pos = s->loop ? pos % s->length : std::min<std::int64_t>(pos, s->length);
    return static_cast<double>(pos) / kSampleRate;
}

int AudioEngine::active_voice_count() const {
    int n = 0;
    for (const auto& s : slots_) n += s->in_use ? 1 : 0;
    return n;
}

// --- game-thread housekeeping -----------------------------------------------------------------

void AudioEngine::send(const Command& c) {
    if (!held_.empty()) flush_commands();
    if (!held_.empty() || !queue_->push(c)) held_.push_back(c);
}

void AudioEngine::flush_commands() {
    std::size_t sent = 0;
    while (sent < held_.size() && queue_->push(held_[sent])) ++sent;
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void AudioEngine::reclaim() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = *slots_[i];
        if (!s.in_use || !(s.released || s.detached) ||
            shared_[i].released_gen.load(std::memory_order_acquire) != s.gen)
            continue;
        if (s.feed) {
            std::lock_guard lock(feeds_mutex_);
            std::erase(feeds_, s.feed.get());
        }
        s.feed.reset();
        s.stream.reset();
        s.in_use = false;
        s.released = false;
        s.detached = false;
    }
}

void AudioEngine::update(double dt) {
    flush_commands();
    reclaim();
    device_->game_frame(dt);
    for (auto& bus : buses_)
        for (auto& e : bus->effects) e->on_game_frame();
}

void AudioEngine::feed() {
    std::lock_guard lock(feeds_mutex_);
    for (StreamFeed* f : feeds_) f->fill(kStreamRingFrames);
}

void AudioEngine::feeder_loop() {
    std::unique_lock lock(feeds_mutex_);
    while (!feeder_quit_) {
        for (StreamFeed* f : feeds_) f->fill(kStreamRingFrames);
        // The rings hold a third of a second; waking every few milliseconds keeps them topped up.
        feeder_cv_.wait_for(lock, std::chrono::milliseconds(4));
    }
}

// --- the audio thread -------------------------------------------------------------------------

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
        v.fade = v.reading ? kFadeFrames : 0;
        sh.write(mixed_, 0, v.reading, &c.gen);
        return;
    }
    if (!v.active || v.gen != c.gen) return;
    switch (c.type) {
        case Command::Stop:
            if (!v.reading || v.stalled)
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
                if (v.stalled) {
                    // Already standing still (and recorded so): just hold.
                    v.reading = false;
                    v.stalled = false;
                    v.fade = 0;
                    v.fade_dir = 0;
                } else {
                    v.fade_dir = -1;
                }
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
    sh.released_gen.store(v.gen, std::memory_order_release);
}

namespace {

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
    v.gain = v.target;
    if (!v.reading) return;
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
    int i = 0;
    for (;;) {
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
    for (std::size_t b = buses_.size(); b-- > 0;) {
        Bus& bus = *buses_[b];
        float* buf = bus.buf.data();
        for (auto& e : bus.effects)
            if (e->enabled()) e->process(buf, n);
        const float g0 = bus.gain;
        const float step = (bus.target - bus.gain) / static_cast<float>(n);
        bus.gain = bus.target;
        if (b == 0) {
            for (int k = 0; k < n; ++k) {
                const float g = g0 + step * static_cast<float>(k);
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
    mixed_published_.store(mixed_, std::memory_order_release);
#ifdef LF_HAVE_MXCSR
    _mm_setcsr(csr);
#endif
}

}  // namespace lf
