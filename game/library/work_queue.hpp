// A queue of work drained by a few worker threads: the library's analyses run here. Small on
// purpose, so the work can move onto a shared job system unchanged (post a function, cancel all).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lanefall {

class WorkQueue {
  public:
    explicit WorkQueue(int workers);
    // Drops what has not started and waits for what runs.
    ~WorkQueue();
    WorkQueue(const WorkQueue&) = delete;
    WorkQueue& operator=(const WorkQueue&) = delete;

    void post(std::function<void()> work);
    // Drops every piece not yet started.
    void drop_pending();
    // Waits until nothing is queued or running.
    void wait_idle();

  private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> work_;
    int running_ = 0;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace lanefall
