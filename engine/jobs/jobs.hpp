// The one place background work runs: a bounded pool of workers started once for the program,
// and `Job<T>` handles the game thread polls without waiting. Dropping a handle calls its job off
// and never blocks; a job that throws is logged once, with what it was doing, and handed back as
// a failure. Only the audio engine keeps threads of its own (its timing is its own).
//
//   lf::Job<Image> job = lf::run_job("decoding " + file, [file](const lf::CancelToken& stop) {
//       Image img = decode(file);
//       stop.check();  // between stages: ends the job quietly once it is called off
//       return shrink(img);
//   });
//   ...each frame: if (job.ready()) if (auto r = job.take()) use(*r); else show_plain();
//
// A job owns what it reads (captured by value or shared pointer): it may outlive its handle.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace lf {

// How jobs are run. Players run in the background; runs stepped by a fixed time (tests,
// benchmarks, --step-dt) finish every job at the end of each frame, so they draw the same frames
// every time through the same code a player runs.
enum class JobPolicy {
    Background,
    FinishEachFrame,
};

// Thrown by CancelToken::check(): the job ends as called off, without a message.
struct JobCancelled : std::exception {
    const char* what() const noexcept override { return "called off"; }
};

// What a job reads between its stages to learn it is no longer wanted.
class CancelToken {
  public:
    CancelToken(const std::atomic<bool>* job, const std::atomic<bool>* system)
        : job_(job), system_(system) {}
    bool cancelled() const {
        return (job_ && job_->load(std::memory_order_relaxed)) ||
               (system_ && system_->load(std::memory_order_relaxed));
    }
    void check() const {
        if (cancelled()) throw JobCancelled();
    }

  private:
    const std::atomic<bool>* job_;
    const std::atomic<bool>* system_;
};

// A finished job's value, or why there is none ("called off" when it was cancelled).
template <class T>
class JobResult {
  public:
    static JobResult done(T value) {
        JobResult r;
        r.value_.emplace(std::move(value));
        return r;
    }
    static JobResult failed(std::string why) {
        JobResult r;
        r.failure_ = std::move(why);
        return r;
    }
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    T& operator*() { return *value_; }
    T* operator->() { return &*value_; }
    const std::string& failure() const { return failure_; }

  private:
    std::optional<T> value_;
    std::string failure_;
};

class JobSystem;

namespace detail {

struct JobState {
    enum Stage : int { Queued, Running, Done, Failed, Cancelled };
    explicit JobState(std::string w) : what(std::move(w)) {}
    virtual ~JobState() = default;
    virtual void run(const CancelToken& token) = 0;
    // Frees what the job captured once it has run (on the thread that ran it).
    virtual void drop_work() = 0;
    bool finished() const { return stage.load(std::memory_order_acquire) >= Done; }

    const std::string what;
    std::atomic<bool> cancel{false};
    std::atomic<int> stage{Queued};
    std::string failure;  // written before `stage` says Failed
    JobSystem* system = nullptr;
    bool released = false;  // the pool's lock: may start under FinishEachFrame
};

// What a job's function returns, whether or not it takes the token.
template <class F, bool = std::is_invocable_v<F&, const CancelToken&>>
struct ResultOf {
    using type = std::invoke_result_t<F&, const CancelToken&>;
};
template <class F>
struct ResultOf<F, false> {
    using type = std::invoke_result_t<F&>;
};
template <class F>
using Result = std::remove_cvref_t<typename ResultOf<F>::type>;

template <class T>
struct ValueState : JobState {
    using JobState::JobState;
    std::optional<T> value;
};

template <class T, class F>
struct TypedState final : ValueState<T> {
    TypedState(std::string w, F f) : ValueState<T>(std::move(w)), fn(std::move(f)) {}
    void run(const CancelToken& token) override {
        if constexpr (std::is_invocable_v<F&, const CancelToken&>)
            this->value.emplace((*fn)(token));
        else
            this->value.emplace((*fn)());
    }
    void drop_work() override { fn.reset(); }
    std::optional<F> fn;
};

}  // namespace detail

// The handle to one job. Move-only; dropping or reassigning it calls the job off.
template <class T>
class Job {
  public:
    Job() = default;
    Job(Job&& o) noexcept : state_(std::move(o.state_)) {}
    Job& operator=(Job&& o) noexcept {
        if (this != &o) {
            drop();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() { drop(); }

    // Whether this handle holds a job not yet taken.
    bool valid() const { return state_ != nullptr; }
    // Finished (done, failed or called off); never blocks.
    bool ready() const { return state_ && state_->finished(); }
    // The outcome, once ready(); empties the handle. Before that it is a failure ("not ready").
    JobResult<T> take();
    // Blocks until the job has finished, running it on this thread when it has not started (so a
    // wait never queues behind other work), then take(). For start-up and for work the caller
    // cannot go on without; frames poll ready() instead.
    JobResult<T> wait();
    // Calls the job off and empties the handle; never blocks.
    void cancel() { drop(); }
    const std::string& what() const {
        static const std::string none;
        return state_ ? state_->what : none;
    }

    // Made by run_job().
    explicit Job(std::shared_ptr<detail::ValueState<T>> s) : state_(std::move(s)) {}

  private:
    template <class U>
    friend void wait_all(std::vector<Job<U>>& jobs);
    void drop();

    std::shared_ptr<detail::ValueState<T>> state_;
};

class JobSystem {
  public:
    // A few workers, leaving a core to the game thread: decoding is bounded by the pool, never
    // by how many screens ask at once.
    static unsigned default_workers();

    // Starts the workers and makes this the program's job system (one at a time).
    explicit JobSystem(unsigned workers = default_workers(),
                       JobPolicy policy = JobPolicy::Background);
    // Calls off every job not yet started, tells running ones to stop at their next check and
    // joins the workers, once.
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    // The running system, or null (tools and tests of pure functions): run_job() then runs the
    // job at once on the caller's thread.
    static JobSystem* current();

    JobPolicy policy() const { return policy_.load(std::memory_order_relaxed); }
    void set_policy(JobPolicy p);
    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

    // Called once at the end of every frame (SceneTree::step). Under FinishEachFrame it runs
    // every job not held back to its end, the ones those start included; otherwise nothing.
    void frame_ended();

    // Tests of late arrivals: jobs whose description starts with `prefix` are held back (no
    // worker and no frame's end starts them; a wait() still runs them) until release_held().
    void hold(std::string prefix);
    void release_held();
    // Jobs waiting to start, held ones included.
    std::size_t queued() const;

    template <class F>
    auto submit(std::string what, F fn) {
        using R = detail::Result<F>;
        static_assert(!std::is_void_v<R>, "a job returns its result");
        auto s = std::make_shared<detail::TypedState<R, F>>(std::move(what), std::move(fn));
        enqueue(s);
        return Job<R>(std::shared_ptr<detail::ValueState<R>>(std::move(s)));
    }

  private:
    template <class T>
    friend class Job;
    template <class U>
    friend void wait_all(std::vector<Job<U>>& jobs);
    friend void run_inline(detail::JobState& s);

    void enqueue(std::shared_ptr<detail::JobState> s);
    void worker_loop();
    bool held(const detail::JobState& s) const;         // the lock held
    std::shared_ptr<detail::JobState> pop_startable();  // the lock held
    // Runs `s` here when no one has started it; true when this thread ran it.
    bool execute(detail::JobState& s);
    void wait_for(detail::JobState& s);
    void forget(detail::JobState& s);
    void release(detail::JobState& s);

    std::atomic<JobPolicy> policy_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex m_;
    std::condition_variable work_cv_, done_cv_;
    std::deque<std::shared_ptr<detail::JobState>> queue_;
    std::vector<std::string> holds_;
    std::size_t active_ = 0;  // jobs running on the workers
    std::vector<std::thread> threads_;
};

// Runs a job where no system runs: at once, on this thread.
void run_inline(detail::JobState& s);

// Runs a job on the program's job system (at once, on this thread, when none runs).
template <class F>
auto run_job(std::string what, F fn) {
    if (JobSystem* s = JobSystem::current()) return s->submit(std::move(what), std::move(fn));
    using R = detail::Result<F>;
    auto st = std::make_shared<detail::TypedState<R, F>>(std::move(what), std::move(fn));
    run_inline(*st);
    return Job<R>(std::shared_ptr<detail::ValueState<R>>(std::move(st)));
}

// Waits for every job in `jobs` (side by side on the workers and this thread, whatever the
// policy), leaving each ready to take.
template <class T>
void wait_all(std::vector<Job<T>>& jobs) {
    for (Job<T>& j : jobs)
        if (j.state_ && j.state_->system) j.state_->system->release(*j.state_);
    for (Job<T>& j : jobs)
        if (j.state_ && j.state_->system && !j.state_->system->execute(*j.state_))
            j.state_->system->wait_for(*j.state_);
}

template <class T>
void Job<T>::drop() {
    if (!state_) return;
    if (!state_->finished()) {
        state_->cancel.store(true, std::memory_order_relaxed);
        if (state_->system) state_->system->forget(*state_);
    }
    state_.reset();
}

template <class T>
JobResult<T> Job<T>::take() {
    if (!ready()) return JobResult<T>::failed("not ready");
    auto s = std::move(state_);
    switch (s->stage.load(std::memory_order_acquire)) {
        case detail::JobState::Done:
            return JobResult<T>::done(std::move(*s->value));
        case detail::JobState::Failed:
            return JobResult<T>::failed(s->failure);
        default:
            return JobResult<T>::failed("called off");
    }
}

template <class T>
JobResult<T> Job<T>::wait() {
    if (!state_) return JobResult<T>::failed("no job");
    if (state_->system && !state_->system->execute(*state_)) state_->system->wait_for(*state_);
    return take();
}

}  // namespace lf
