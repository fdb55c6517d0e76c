// The engine's construction and its bus layout. The rest lives by thread: voice_table.cpp (game
// thread), mixer_thread.cpp (the device's callback) and decoder_thread.cpp (stream decoding).
#include "engine/audio/audio_engine.hpp"
#include "engine/log/log.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/audio/audio_capture.hpp"
#include "engine/audio/audio_engine_state.hpp"
#include "engine/audio/null_audio_device.hpp"

namespace lf {

// Builds the mixer's buses, voice tables and optional capture, then opens a device that pulls
// sound from it, and takes it all down in the reverse order of use. Everything the callback
// touches exists before the device starts, and the device closes before the capture and the
// decoder thread end. The bus accessors below work on the game thread's side: a volume is stored
// there for reading back, while its linear gain travels to the mixer as a command.
AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device, BusLayout layout,
                         AudioEngineOptions options)
    : device_(std::move(device)),
      options_(options),
      queue_(std::make_unique<SpscQueue<Command, 1024>>()) {
    if (layout.buses.empty()) layout.add_bus("Master");
    // Sends are clamped to earlier buses: bus 3 asking for 5 feeds bus 2, and asking for -1 feeds
    // bus 0.
    for (std::size_t i = 0; i < layout.buses.size(); ++i) {
        BusSpec& spec = layout.buses[i];
        auto bus = std::make_unique<Bus>();
        bus->name = std::move(spec.name);
        // A bus may only feed one before it, so one pass from the last bus to the first mixes all.
        bus->send = i == 0 ? 0 : std::clamp(spec.send, 0, static_cast<int>(i) - 1);
        bus->volume_db = std::isnan(spec.volume_db) ? 0.0 : spec.volume_db;
        // Current and target gain start equal, so a bus begins at its set level with no change
        // pending.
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
    if (!options_.capture.empty()) {
        // The master takes two channels and each other bus one: three buses make four channels.
        const int channels = 1 + bus_count();
        capture_ = std::make_unique<AudioCapture>(options_.capture, channels, kSampleRate);
        if (!capture_->ok()) {
            log_error("audio: %s", capture_->error().c_str());
            // A capture that cannot open its file is given up, and the engine runs on without it.
            capture_.reset();
        } else {
            capture_block_.assign(static_cast<std::size_t>(kMaxBlock * channels), 0.0f);
        }
    }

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
    // Asked only now, since the fallback may have replaced the device. One that is pulled by hand
    // calls `feed` itself and needs no thread.
    if (device_->realtime()) feeder_ = std::thread([this] { feeder_loop(); });
    device_->start();
}

AudioEngine::~AudioEngine() {
    // Comes first: once it returns, `render` is never called again, so nothing can still be
    // pushing into the capture.
    device_->close();
    if (capture_) {
        capture_->close();
        if (capture_->dropped_frames() > 0)
            log_error("audio: the capture lost %lld frames",
                      static_cast<long long>(capture_->dropped_frames()));
    }
    if (feeder_.joinable()) {
        {
            // Setting the flag under the lock keeps a thread that tests it with the lock held from
            // missing the wake between test and wait.
            std::lock_guard lock(feeds_mutex_);
            feeder_quit_ = true;
        }
        feeder_cv_.notify_all();
        feeder_.join();
    }
}

// --- buses ------------------------------------------------------------------------------------

int AudioEngine::bus_index(std::string_view name) const {
    // With duplicate names the lowest index wins.
    for (std::size_t i = 0; i < buses_.size(); ++i)
        if (buses_[i]->name == name) return static_cast<int>(i);
    return -1;
}

const std::string& AudioEngine::bus_name(int bus) const {
    // Static, so the reference returned for a bad index stays valid.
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
    // The stored value keeps the dB as given, while the gain is capped: 140 dB reads back as 140
    // but is sent as 1e6.
    c.value = gain_of(db);
    send(c);
}

int AudioEngine::bus_effect_count(int bus) const {
    if (bus < 0 || bus >= bus_count()) return 0;
    return static_cast<int>(buses_[static_cast<std::size_t>(bus)]->effects.size());
}

AudioEffect* AudioEngine::bus_effect(int bus, int slot) const {
    // A bad bus counts zero effects, so this one test also guards the bus index.
    if (slot < 0 || slot >= bus_effect_count(bus)) return nullptr;
    return buses_[static_cast<std::size_t>(bus)]->effects[static_cast<std::size_t>(slot)].get();
}

}  // namespace lf
