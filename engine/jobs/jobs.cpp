/*
 * Runs queued jobs on a fixed set of worker threads, while a thread that waits for a job or ends a
 * frame may run jobs itself. A job's stage settles who runs it: the thread that moves it from
 * Queued to Running by compare-exchange has it, and the others skip it or wait. One mutex guards
 * the queue, the holds, the active count and the released flags, and is let go while a job's work
 * runs. work_cv_ wakes workers when a job may have become startable; done_cv_ wakes waiters when
 * one has ended.
 */
#include "engine/jobs/jobs.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/log/log.hpp"

namespace lf {

namespace {

std::atomic<JobSystem*> g_current{nullptr};

// Runs the job's work, catching whatever it throws: a failure is logged once, here.
void run_caught(detail::JobState& s, const std::atomic<bool>* stopping) {
    int end = detail::JobState::Done;
    // A job called off before it starts never calls its function, but still goes through the
    // clean-up and final stage below.
    if (s.cancel.load(std::memory_order_relaxed) ||
        (stopping && stopping->load(std::memory_order_relaxed))) {
        end = detail::JobState::Cancelled;
    } else {
        // JobCancelled derives from std::exception, so its handler must come first, or a job
        // called off would be logged as a failure.
        try {
            s.run(CancelToken(&s.cancel, stopping));
        } catch (const JobCancelled&) {
            end = detail::JobState::Cancelled;
        } catch (const std::exception& e) {
            s.failure = e.what();
            end = detail::JobState::Failed;
        } catch (...) {
            s.failure = "an unknown error";
            end = detail::JobState::Failed;
        }
    }
    if (end == detail::JobState::Failed)
        log_error("%s failed: %s", s.what.c_str(), s.failure.c_str());
    s.drop_work();
    // Must stay last: the release store pairs with the acquire load in finished(), so a thread
    // that sees the end also sees the value or failure text written before it.
    s.stage.store(end, std::memory_order_release);
}

}  // namespace

// The job was never queued and its system stays null, so no other thread competes for it and a
// plain store replaces the compare-exchange.
void run_inline(detail::JobState& s) {
    s.stage.store(detail::JobState::Running, std::memory_order_relaxed);
    run_caught(s, nullptr);
}

unsigned JobSystem::default_workers() {
    // hardware_concurrency() may return 0; raising it to 1 keeps the unsigned subtraction below
    // from wrapping. One core gives 0, clamped to 2 workers; 4 cores give 3; 16 give 15, clamped
    // to 4.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 2u, 4u);
}

JobSystem::JobSystem(unsigned workers, JobPolicy policy) : policy_(policy) {
    JobSystem* none = nullptr;
    // Comes before any thread starts, so throwing here leaves nothing to join and the first system
    // still registered.
    if (!g_current.compare_exchange_strong(none, this))
        throw std::logic_error("a job system is already running");
    threads_.reserve(workers);
    for (unsigned i = 0; i < std::max(1u, workers); ++i)
        threads_.emplace_back([this] { worker_loop(); });
}

JobSystem::~JobSystem() {
    std::deque<std::shared_ptr<detail::JobState>> left;
    {
        // Setting the flag under the lock keeps a worker from missing it between testing its
        // condition and falling asleep.
        std::lock_guard lock(m_);
        stopping_ = true;
        left.swap(queue_);
    }
    work_cv_.notify_all();
    for (std::thread& t : threads_) t.join();
    for (auto& s : left) {
        int queued = detail::JobState::Queued;
        // A waiter may already have run a job in this list, so only those still Queued are marked
        // as called off.
        if (s->stage.compare_exchange_strong(queued, detail::JobState::Running)) {
            s->drop_work();
            s->stage.store(detail::JobState::Cancelled, std::memory_order_release);
        }
        s->system = nullptr;
    }
    g_current.store(nullptr);
}

JobSystem* JobSystem::current() {
    return g_current.load(std::memory_order_acquire);
}

void JobSystem::set_policy(JobPolicy p) {
    policy_.store(p, std::memory_order_relaxed);
    work_cv_.notify_all();
}

void JobSystem::enqueue(std::shared_ptr<detail::JobState> s) {
    // Set before the job enters the queue, so whoever finds it there also sees its system.
    s->system = this;
    {
        std::lock_guard lock(m_);
        queue_.push_back(std::move(s));
    }
    work_cv_.notify_one();
}

bool JobSystem::held(const detail::JobState& s) const {
    // An empty prefix holds back every job; a prefix longer than the description never matches.
    return std::any_of(holds_.begin(), holds_.end(),
                       [&](const std::string& p) { return s.what.compare(0, p.size(), p) == 0; });
}

// Takes the oldest job that may start and steps over held or unreleased ones, which keep their
// place. The job returned is still Queued, so a waiter can claim it before execute does.
std::shared_ptr<detail::JobState> JobSystem::pop_startable() {
    const bool each_frame = policy() == JobPolicy::FinishEachFrame;
    for (auto it = queue_.begin(); it != queue_.end();) {
        detail::JobState& s = **it;
        if (s.stage.load(std::memory_order_acquire) != detail::JobState::Queued) {
            it = queue_.erase(it);  // taken by a waiter meanwhile
            continue;
        }
        if (!held(s) && (!each_frame || s.released)) {
            auto out = std::move(*it);
            queue_.erase(it);
            return out;
        }
        ++it;
    }
    return nullptr;
}

void JobSystem::worker_loop() {
    std::unique_lock lock(m_);
    for (;;) {
        std::shared_ptr<detail::JobState> s;
        // The condition itself removes a job from the queue, so waking and taking are one step
        // under the lock. Stopping is tested first, which leaves `s` null and ends the worker even
        // with jobs queued.
        work_cv_.wait(lock, [&] { return stopping_ || (s = pop_startable()) != nullptr; });
        if (!s) return;
        // Raised under the same lock that took the job, so frame_ended never finds it neither
        // queued nor active.
        ++active_;
        lock.unlock();
        execute(*s);
        s.reset();  // what it made goes here, not on the game thread
        lock.lock();
        --active_;
        done_cv_.notify_all();
    }
}

bool JobSystem::execute(detail::JobState& s) {
    int queued = detail::JobState::Queued;
    // A failed exchange means another thread has the job or it has already ended; the caller then
    // waits or moves on.
    if (!s.stage.compare_exchange_strong(queued, detail::JobState::Running,
                                         std::memory_order_acq_rel))
        return false;
    run_caught(s, &stopping_);
    {
        std::lock_guard lock(m_);  // so no waiter misses the change
    }
    done_cv_.notify_all();
    return true;
}

// Does not start the job, so callers try execute first and come here only when that returns false.
void JobSystem::wait_for(detail::JobState& s) {
    std::unique_lock lock(m_);
    done_cv_.wait(lock, [&] { return s.finished(); });
}

void JobSystem::forget(detail::JobState& s) {
    std::shared_ptr<detail::JobState> gone;  // freed after the lock is let go
    std::lock_guard lock(m_);
    auto it =
        std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return q.get() == &s; });
    if (it == queue_.end()) return;
    int queued = detail::JobState::Queued;
    // Only a job not yet started becomes Cancelled here. One that a waiter is running just loses
    // its queue entry and learns of the call-off through its token.
    if (s.stage.compare_exchange_strong(queued, detail::JobState::Cancelled)) gone = std::move(*it);
    queue_.erase(it);
}

void JobSystem::release(detail::JobState& s) {
    {
        std::lock_guard lock(m_);
        s.released = true;
    }
    work_cv_.notify_all();
}

void JobSystem::frame_ended() {
    if (policy() != JobPolicy::FinishEachFrame) return;
    std::unique_lock lock(m_);
    for (;;) {
        bool startable = false;
        // Repeated on each pass because a job may submit others while it runs, and those must also
        // finish within this frame.
        for (auto& s : queue_)
            if (s->stage.load(std::memory_order_acquire) == detail::JobState::Queued && !held(*s)) {
                s->released = true;
                startable = true;
            }
        if (!startable && active_ == 0) return;
        work_cv_.notify_all();
        if (std::shared_ptr<detail::JobState> s = pop_startable()) {
            lock.unlock();
            execute(*s);
            s.reset();
            lock.lock();
            continue;
        }
        // Nothing is left to take here, but a running job may still add work, so look again after
        // each one ends.
        done_cv_.wait(lock);
    }
}

void JobSystem::hold(std::string prefix) {
    std::lock_guard lock(m_);
    // Also applies to jobs already queued, since prefixes are tested when a job is about to start.
    holds_.push_back(std::move(prefix));
}

void JobSystem::release_held() {
    {
        std::lock_guard lock(m_);
        holds_.clear();
    }
    work_cv_.notify_all();
}

std::size_t JobSystem::queued() const {
    std::lock_guard lock(m_);
    // Counts by stage rather than queue size, because a job claimed by a waiter stays in the queue
    // until a later scan removes it.
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(), [](const auto& s) {
        return s->stage.load(std::memory_order_acquire) == detail::JobState::Queued;
    }));
}

}  // namespace lf
