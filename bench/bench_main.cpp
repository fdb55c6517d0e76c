// The benchmarks' entry point: the program's job system, finishing every job at the end of each
// frame as stepped runs do (a benchmark of the player's background work sets that policy itself).
#include <benchmark/benchmark.h>

#include "engine/jobs/jobs.hpp"

int main(int argc, char** argv) {
    lf::JobSystem jobs(lf::JobSystem::default_workers(), lf::JobPolicy::FinishEachFrame);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
