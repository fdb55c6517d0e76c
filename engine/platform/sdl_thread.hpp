// SDL's state kept per thread (its error text above all), released when the thread ends.
#pragma once

namespace lf {

// Called on any thread before its SDL calls: when the thread ends, SDL's per-thread state is
// freed. SDL allocates it on the first failing call and frees it only for threads SDL itself
// started, so every worker of ours would otherwise leave it behind.
void release_sdl_state_at_thread_exit();

}  // namespace lf
