// A lock-free single-producer single-consumer ring of interleaved stereo frames.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

namespace lf {

// Both counters are frame totals that only grow, and their difference is the fill level. The
// unsigned subtraction stays right when they overflow, and masking with capacity_ - 1 turns a
// total into a slot. With capacity 8, write_ 14 and read_ 9, five frames are ready and three fit.
// One thread may call write() and one other read(), since each counter has a single writer.
class SampleRing {
  public:
    // Capacity is rounded up to a power of two frames.
    explicit SampleRing(std::size_t min_frames) {
        // Zero or one frame asked for gives a capacity of 1, and 1000 gives 1024. The mask in
        // read() and copy_in() depends on the power of two.
        std::size_t cap = 1;
        while (cap < min_frames) cap <<= 1;
        capacity_ = cap;
        data_.assign(cap * 2, 0.0f);
    }

    std::size_t capacity() const { return capacity_; }
    // Consumer side: frames ready to read.
    std::size_t available() const {
        // The acquire pairs with the release in write(), so the samples behind the counted frames
        // are visible before they are copied out.
        return write_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
    }
    // Producer side: frames that fit.
    std::size_t space() const {
        // The acquire pairs with the release in read(), so a slot counts as free only after the
        // consumer has finished copying from it.
        return capacity_ -
               (write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
    }

    std::size_t write(const float* src, std::size_t frames) {
        const std::size_t w = write_.load(std::memory_order_relaxed);
        frames = std::min(frames, space());
        copy_in(w, src, frames);
        // Must follow the copy, because this store is what lets the consumer see the new frames.
        write_.store(w + frames, std::memory_order_release);
        return frames;
    }

    std::size_t read(float* dst, std::size_t frames) {
        const std::size_t r = read_.load(std::memory_order_relaxed);
        frames = std::min(frames, available());
        const std::size_t at = r & (capacity_ - 1);
        const std::size_t first = std::min(frames, capacity_ - at);
        std::memcpy(dst, &data_[at * 2], first * 2 * sizeof(float));
        std::memcpy(dst + first * 2, &data_[0], (frames - first) * 2 * sizeof(float));
        read_.store(r + frames, std::memory_order_release);
        return frames;
    }

  private:
    void copy_in(std::size_t w, const float* src, std::size_t frames) {
        const std::size_t at = w & (capacity_ - 1);
        // The copy splits where the buffer ends: with capacity 8, three frames at total 14 put two
        // in slots 6 and 7 and one in slot 0. Without a wrap the second copy has length zero.
        const std::size_t first = std::min(frames, capacity_ - at);
        std::memcpy(&data_[at * 2], src, first * 2 * sizeof(float));
        std::memcpy(&data_[0], src + first * 2, (frames - first) * 2 * sizeof(float));
    }

    std::vector<float> data_;
    std::size_t capacity_ = 0;
    alignas(64) std::atomic<std::size_t> write_{0};
    alignas(64) std::atomic<std::size_t> read_{0};
};

}  // namespace lf
