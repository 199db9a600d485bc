#pragma once
// Threads shared by every parallel job of the process. A job hands out its indices one at a time;
// the thread that submits a job works on it too, so a job submitted from inside another job's
// work never waits on a queue: whoever waits has already taken every index nobody else took.
#include <chrono>
#include <cstddef>
#include <memory>
#include <thread>

namespace velorim::numerics {

class ParallelJob {
public:
    virtual ~ParallelJob() = default;
    // Takes the next index and runs it; false when none is left.
    virtual bool run_next() = 0;
};

// Gives the processor away until `ready()` holds or `how_long` has passed; whether it holds. A
// thread that waits this way instead of sleeping sees work or a finished piece within about a
// microsecond, where waking a sleeping thread takes tens of them on a virtual machine.
template <class Ready>
bool watch_for(std::chrono::microseconds how_long, Ready ready) {
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::yield();
    }
    return true;
}

// Threads a job can use, the submitting one included (at least 1).
std::size_t parallel_width();

// From now on at most `workers` threads join a job besides the one that submits it (0: every job
// runs on its submitting thread alone). For harnesses whose instrumentation does not scale across
// threads, such as the fuzzers' shared coverage counters.
void limit_workers(std::size_t workers);

// Lets up to `helpers` workers join `job`, then runs the job on the calling thread until it has
// no index left. The job's indices taken by workers may still be running on return.
void run_with_workers(const std::shared_ptr<ParallelJob>& job, std::size_t helpers);

}  // namespace velorim::numerics
