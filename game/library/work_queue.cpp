/*
 * Runs posted functions on worker threads, started in queue order. One mutex guards the queue, the
 * count of running work and the quit flag; `wake_` rouses workers and `idle_` those in wait_idle.
 */
#include "game/library/work_queue.hpp"

#include <algorithm>

namespace lanefall {

WorkQueue::WorkQueue(int workers) {
    for (int i = 0; i < std::max(1, workers); ++i) threads_.emplace_back([this] { run(); });
}

WorkQueue::~WorkQueue() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        work_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

void WorkQueue::post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void WorkQueue::drop_pending() {
    std::lock_guard lock(mutex_);
    work_.clear();
    if (running_ == 0) idle_.notify_all();
}

void WorkQueue::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return work_.empty() && running_ == 0; });
}

void WorkQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || !work_.empty(); });
        // Tested before the queue, so no further work starts once quitting.
        if (quit_) return;
        std::function<void()> w = std::move(work_.front());
        work_.pop_front();
        ++running_;
        // Work runs unlocked, so it may itself post more.
        lock.unlock();
        w();
        lock.lock();
        --running_;
        if (work_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace lanefall
