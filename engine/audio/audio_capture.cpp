// The capture's own thread writes the file, so the mixer only copies into memory.
#include "engine/audio/audio_capture.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace lf {

namespace {

// Records interleaved float frames to disk through a ring buffer with one producer and one
// consumer. `push` copies frames in and advances `write_`; the writer thread wakes about every 50
// ms, and `drain` writes them out and advances `read_`. The header first goes out for zero frames,
// and `close` stops the thread, drains the rest and rewrites the header with the real count.
void put_u32(std::FILE* f, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16),
                                static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void put_u16(std::FILE* f, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

// A 44-byte header for IEEE float samples; the sizes are patched in when the file is finished.
void write_header(std::FILE* f, int channels, int rate, std::int64_t frames) {
    const auto data = static_cast<std::uint32_t>(frames * channels * 4);
    std::fwrite("RIFF", 1, 4, f);
    // The size counts what follows this field: the 44 header bytes less the first 8, plus the
    // samples.
    put_u32(f, 36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put_u32(f, 16);
    put_u16(f, 3);  // IEEE float
    put_u16(f, static_cast<std::uint16_t>(channels));
    put_u32(f, static_cast<std::uint32_t>(rate));
    put_u32(f, static_cast<std::uint32_t>(rate * channels * 4));
    put_u16(f, static_cast<std::uint16_t>(channels * 4));
    put_u16(f, 32);
    std::fwrite("data", 1, 4, f);
    put_u32(f, data);
}

}  // namespace

AudioCapture::AudioCapture(std::filesystem::path file, int channels, int rate)
    : file_(std::move(file)), channels_(std::max(1, channels)), rate_(rate) {
    out_ = std::fopen(file_.c_str(), "wb");
    if (!out_) {
        error_ = "cannot write " + file_.string() + ": " + std::strerror(errno);
        return;
    }
    write_header(out_, channels_, rate_, 0);
    capacity_frames_ = std::size_t{1} << 18;  // five seconds at 48 kHz
    ring_.assign(capacity_frames_ * static_cast<std::size_t>(channels_), 0.0f);
    ok_ = true;
    // Started last, because the writer uses the ring and the open file at once.
    writer_ = std::thread([this] { writer_loop(); });
}

AudioCapture::~AudioCapture() {
    close();
}

void AudioCapture::push(const float* frames, int count) {
    if (!ok_ || count <= 0) return;
    const std::size_t w = write_.load(std::memory_order_relaxed);
    // Both counters only grow and are masked just for indexing, so their difference is the fill.
    // The acquire pairs with the release in `drain`: a slot counted as free has already been
    // written out.
    const std::size_t used = w - read_.load(std::memory_order_acquire);
    const std::size_t fit =
        std::min<std::size_t>(static_cast<std::size_t>(count), capacity_frames_ - used);
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < fit; ++i)
        std::memcpy(&ring_[((w + i) & (capacity_frames_ - 1)) * ch], frames + i * ch,
                    ch * sizeof(float));
    write_.store(w + fit, std::memory_order_release);
    if (fit < static_cast<std::size_t>(count))
        dropped_.fetch_add(static_cast<std::int64_t>(count) - static_cast<std::int64_t>(fit),
                           std::memory_order_relaxed);
}

void AudioCapture::drain() {
    const std::size_t r = read_.load(std::memory_order_relaxed);
    const std::size_t w = write_.load(std::memory_order_acquire);
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::size_t at = r; at < w;) {
        const std::size_t slot = at & (capacity_frames_ - 1);
        // Stops at the ring's end: from 262000 to 262500 the first run is 144 frames, then 356
        // from slot 0.
        const std::size_t run = std::min(w - at, capacity_frames_ - slot);
        std::fwrite(&ring_[slot * ch], sizeof(float) * ch, run, out_);
        written_frames_ += static_cast<std::int64_t>(run);
        at += run;
    }
    read_.store(w, std::memory_order_release);
}

void AudioCapture::writer_loop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
        // Unlocked while writing, so `close` can set `quit_` without waiting for the disk.
        lock.unlock();
        drain();
        lock.lock();
        cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return quit_; });
    }
}

void AudioCapture::close() {
    if (!ok_) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
    if (writer_.joinable()) writer_.join();
    // The writer has been joined, so this thread is now the sole consumer and collects what
    // arrived after its last pass.
    drain();
    std::fseek(out_, 0, SEEK_SET);
    write_header(out_, channels_, rate_, written_frames_);
    std::fclose(out_);
    out_ = nullptr;
    ok_ = false;
}

}  // namespace lf
