// A bounded single-producer single-consumer queue of trivially copyable items, lock-free.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace lf {

template <class T, std::size_t N>
class SpscQueue {
    static_assert((N & (N - 1)) == 0, "capacity must be a power of two");
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    // Producer side. False when full.
    bool push(const T& v) {
        const std::size_t h = head_.load(std::memory_order_relaxed);
        if (h - tail_.load(std::memory_order_acquire) == N) return false;
        items_[h & (N - 1)] = v;
        head_.store(h + 1, std::memory_order_release);
        return true;
    }
    // Consumer side. False when empty.
    bool pop(T& out) {
        const std::size_t t = tail_.load(std::memory_order_relaxed);
        if (t == head_.load(std::memory_order_acquire)) return false;
        out = items_[t & (N - 1)];
        tail_.store(t + 1, std::memory_order_release);
        return true;
    }

  private:
    std::array<T, N> items_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace lf
