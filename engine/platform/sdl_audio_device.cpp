// SDL2 audio: SDL converts to the hardware's format and rate, the mixer always sees 48 kHz stereo.
#include "engine/platform/sdl_audio_device.hpp"
#include "engine/log/log.hpp"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace lf {

namespace {
std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Audio back ends (ALSA above all) print their probing straight to stderr; a player only needs
// the one line the game prints when there is no output. Held while the device is opened.
class QuietStderr {
  public:
    explicit QuietStderr(bool quiet) {
        if (!quiet) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ < 0 || null < 0 || dup2(null, STDERR_FILENO) < 0) restore();
        if (null >= 0) ::close(null);
    }
    ~QuietStderr() { restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
};

// Some back ends (PulseAudio above all) park their thread in poll() until the sound server next
// asks for data, which on an idle or virtual sink can be seconds away; SDL joins that thread
// when the device closes. A signal with a handler that does nothing (and no SA_RESTART) ends the
// poll early, the thread sees it is shutting down and quits.
int wake_signal() {
    static const int sig = [] {
        const int s = SIGRTMIN + 5;
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(s, &sa, nullptr);
        return s;
    }();
    return sig;
}

// Runs `close` while poking the thread `tid` every couple of milliseconds until it returns. A
// thread id is never reused within milliseconds, so a poke after the thread has gone just fails.
void close_waking(long tid, void (*close)(std::uint32_t), std::uint32_t device) {
    if (tid <= 0) {
        close(device);
        return;
    }
    const int sig = wake_signal();
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread poker([&] {
        std::unique_lock lock(m);
        while (!done) {
            syscall(SYS_tgkill, static_cast<long>(getpid()), tid, sig);
            cv.wait_for(lock, std::chrono::milliseconds(2));
        }
    });
    close(device);
    {
        const std::lock_guard lock(m);
        done = true;
    }
    cv.notify_one();
    poker.join();
}
}  // namespace

SdlAudioDevice::SdlAudioDevice(int requested_frames, bool verbose)
    : requested_frames_(std::max(32, requested_frames)), verbose_(verbose) {}

SdlAudioDevice::~SdlAudioDevice() {
    close();
}

bool SdlAudioDevice::open(AudioRenderer& renderer, std::string* error) {
    const QuietStderr quiet(!verbose_);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    renderer_ = &renderer;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(requested_frames_);
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Nothing may change: SDL converts format and rate and re-blocks to our buffer size itself.
    // (Letting it change the size is unsafe: SDL 2.26's dummy driver then rounds 480 up to 512
    // but keeps a 480-frame buffer, and the callback writes past its end.)
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        renderer_ = nullptr;
        return false;
    }
    obtained_frames_ = have.samples;
    if (verbose_) {
        log_error("audio: %s driver, %d Hz, %d channels, buffer %d frames (%.1f ms; asked for %d)",
                  SDL_GetCurrentAudioDriver(), have.freq, have.channels, have.samples,
                  1000.0 * have.samples / have.freq, requested_frames_);
    }
    return true;
}

void SdlAudioDevice::start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::close() {
    if (device_) {
        // Paused first: once this returns our callback never runs again, whatever the close does.
        SDL_PauseAudioDevice(device_, 1);
        close_waking(
            audio_tid_.load(std::memory_order_acquire),
            [](std::uint32_t d) { SDL_CloseAudioDevice(d); }, device_);
        device_ = 0;
    }
    renderer_ = nullptr;
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

int SdlAudioDevice::latency_frames() const {
    return std::max(obtained_frames_, largest_wake_.load(std::memory_order_relaxed));
}

double SdlAudioDevice::wake_period_seconds() const {
    return static_cast<double>(wake_period_ns_.load(std::memory_order_relaxed)) * 1e-9;
}

std::int64_t SdlAudioDevice::heard_frame() const {
    std::int64_t rendered = 0, at = 0;
    for (;;) {
        const std::uint32_t s1 = clock_seq_.load(std::memory_order_acquire);
        rendered = rendered_.load(std::memory_order_relaxed);
        at = callback_ns_.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!(s1 & 1u) && clock_seq_.load(std::memory_order_relaxed) == s1) break;
    }
    if (at == 0) return 0;
    const double since = static_cast<double>(now_ns() - at) * 1e-9 * kSampleRate;
    const auto extra =
        static_cast<std::int64_t>(std::clamp(since, 0.0, static_cast<double>(latency_frames())));
    return std::max<std::int64_t>(0, rendered - latency_frames() + extra);
}

void SdlAudioDevice::callback(void* self, std::uint8_t* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    const std::int64_t began = now_ns();
    if (d->audio_tid_.load(std::memory_order_relaxed) == 0)
        d->audio_tid_.store(static_cast<long>(syscall(SYS_gettid)), std::memory_order_release);
    const int frames = len / static_cast<int>(2 * sizeof(float));
    // A callback that begins more than a millisecond after the last one ended is a new wake.
    if (d->wake_began_ns_ == 0 || began - d->last_end_ns_ > 1'000'000) {
        if (d->wake_began_ns_ != 0) {
            // A wake is over: keep its size and how long after the last one it came.
            const std::int64_t period = began - d->wake_began_ns_;
            const std::int64_t smooth = d->wake_period_ns_.load(std::memory_order_relaxed);
            d->wake_period_ns_.store(smooth == 0 ? period : smooth + (period - smooth) / 16,
                                     std::memory_order_relaxed);
            if (d->wake_frames_ > d->largest_wake_.load(std::memory_order_relaxed))
                d->largest_wake_.store(d->wake_frames_, std::memory_order_relaxed);
        }
        d->wake_began_ns_ = began;
        d->wake_frames_ = 0;
    }
    d->wake_frames_ += frames;
    d->renderer_->render(reinterpret_cast<float*>(stream), frames);
    d->last_end_ns_ = now_ns();
    // Published after the render, so the count never runs ahead of what the mixer has recorded.
    const std::uint32_t s = d->clock_seq_.load(std::memory_order_relaxed);
    d->clock_seq_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    d->rendered_.store(d->rendered_.load(std::memory_order_relaxed) + frames,
                       std::memory_order_relaxed);
    d->callback_ns_.store(began, std::memory_order_relaxed);
    d->clock_seq_.store(s + 2, std::memory_order_release);
}

}  // namespace lf
