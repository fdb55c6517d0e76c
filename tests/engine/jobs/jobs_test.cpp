/*
 * Checks how background work is started, finished, dropped and held. run_job hands work to the one
 * job system of the program and returns a Job handle; the result comes out through take once
 * ready, or through wait, which needs no frame. Dropping the handle gives the job up. The tests
 * share that system, so one that changes its policy or holds jobs back has to undo this before it
 * ends.
 */
#include "engine/jobs/jobs.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "engine/testing/harness.hpp"

namespace {

lf::JobSystem& system() {
    return *lf::JobSystem::current();  // the test program's, finishing jobs each frame
}

// Switches the program's system to the player's policy for one test.
struct InBackground {
    InBackground() { system().set_policy(lf::JobPolicy::Background); }
    // Restoring in the destructor covers an early return from the test as well.
    ~InBackground() { system().set_policy(lf::JobPolicy::FinishEachFrame); }
};

TEST(Jobs, FinishEachFrameRunsEveryJobAtTheFramesEndAndNotBefore) {
    lf::Harness h;
    std::atomic<int> runs{0};
    lf::Job<int> job = lf::run_job("counting", [&] { return ++runs; });
    // A job started by a job within the frame's end is finished by it too.
    lf::Job<int> outer = lf::run_job("starting another", [&] {
        // The outer job waits for one queued while the frame's end is already running jobs, so
        // that wait must be able to finish it rather than block.
        lf::Job<int> inner = lf::run_job("inner", [] { return 7; });
        return inner.wait().value();
    });
    EXPECT_FALSE(job.ready());
    EXPECT_EQ(runs, 0);
    h.step();
    ASSERT_TRUE(job.ready());
    auto r = job.take();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 1);
    EXPECT_FALSE(job.valid());
    ASSERT_TRUE(outer.ready());
    EXPECT_EQ(outer.take().value(), 7);
}

// There is no harness and so no frame end: the probe has not run when it is taken, and only wait
// can produce the 3.
TEST(Jobs, TakeBeforeReadyIsAFailureAndWaitRunsTheJobHere) {
    lf::Job<int> job = lf::run_job("waiting", [] { return 3; });
    lf::Job<int> probe = lf::run_job("probe", [] { return 1; });
    EXPECT_FALSE(probe.take().ok());
    EXPECT_EQ(job.wait().value(), 3);
}

TEST(Jobs, AThrowingJobIsLoggedOnceWithWhatItWasDoingAndHandedBackAsAFailure) {
    lf::Harness h;
    // Capture has to begin before the step, since the job runs and logs its failure there.
    testing::internal::CaptureStderr();
    lf::Job<int> job =
        lf::run_job("decoding picture.png", []() -> int { throw std::runtime_error("bad chunk"); });
    h.step();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(job.ready());
    auto r = job.take();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.failure(), "bad chunk");
    EXPECT_NE(log.find("decoding picture.png failed: bad chunk"), std::string::npos) << log;
    // The first and last occurrence are at the same position only if the message appears once.
    EXPECT_EQ(log.find("bad chunk"), log.rfind("bad chunk")) << "logged once: " << log;
}

TEST(Jobs, ADroppedQueuedJobNeverRuns) {
    lf::Harness h;
    std::atomic<int> runs{0};
    {
        lf::Job<int> job = lf::run_job("dropped", [&] { return ++runs; });
    }
    lf::Job<int> replaced = lf::run_job("replaced", [&] { return ++runs; });
    // Assigning over a handle drops its queued job just as leaving the scope does. Only this job
    // adds its 10; either dropped one would make the total higher.
    replaced = lf::run_job("kept", [&] { return runs += 10; });
    h.step();
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(system().queued(), 0u);
}

TEST(Jobs, DroppingARunningJobReturnsAtOnceAndItStopsAtItsNextStage) {
    InBackground bg;
    std::promise<void> started, go;
    std::shared_future<void> go_f = go.get_future().share();
    // Shared with the job, which may still be running after its handle is gone.
    auto second_stage = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> finished_f = finished->get_future();
    {
        lf::Job<int> job = lf::run_job(
            "two stages", [&started, go_f, second_stage, finished](const lf::CancelToken& stop) {
                started.set_value();
                go_f.wait();
                // Signals from a destructor, so the test is woken whether the job returns normally
                // or leaves at stop.check().
                struct Done {
                    std::shared_ptr<std::promise<void>> p;
                    ~Done() { p->set_value(); }
                } done{finished};
                stop.check();
                *second_stage = true;
                return 1;
            });
        // Makes sure the job is running, not merely queued, when the handle is dropped.
        started.get_future().wait();
    }  // dropped while the first stage runs: this must not wait for it
    // Set only after the drop, so a drop that waited for the job would hang here, and the job is
    // already cancelled when it reaches its check.
    go.set_value();
    finished_f.wait();
    EXPECT_FALSE(*second_stage);
}

TEST(Jobs, HeldJobsWaitUntilReleasedButAWaitStillRunsThem) {
    lf::Harness h;
    // Holds both jobs whose names start with "late "; "other" still finishes with the frame.
    system().hold("late ");
    lf::Job<int> late = lf::run_job("late picture", [] { return 1; });
    lf::Job<int> other = lf::run_job("other", [] { return 2; });
    lf::Job<int> insisted = lf::run_job("late sound", [] { return 3; });
    h.step(lf::Harness::kFrame, 3);
    EXPECT_TRUE(other.ready());
    EXPECT_FALSE(late.ready());
    EXPECT_EQ(insisted.wait().value(), 3);
    system().release_held();
    h.step();
    EXPECT_TRUE(late.ready());
}

TEST(Jobs, WaitAllFinishesEveryJobWhateverThePolicy) {
    std::vector<lf::Job<int>> jobs;
    for (int i = 0; i < 8; ++i) jobs.push_back(lf::run_job("part", [i] { return i * i; }));
    // No frame passes, so wait_all alone has to make them ready. The squares show that each result
    // stays with its own handle.
    lf::wait_all(jobs);
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(jobs[i].ready());
        EXPECT_EQ(jobs[i].take().value(), i * i);
    }
}

TEST(Jobs, InTheBackgroundJobsRunWithoutAFrame) {
    InBackground bg;
    lf::Job<int> job = lf::run_job("background", [] { return 5; });
    EXPECT_EQ(job.wait().value(), 5);
}

TEST(Jobs, OnlyOneSystemRunsAtATime) {
    // The program's own system already exists, so building a second one throws.
    EXPECT_THROW(lf::JobSystem(1), std::logic_error);
}

}  // namespace
