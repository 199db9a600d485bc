#include "base/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace velorim::numerics {

namespace {

// A worker that runs out of work watches for the next job this long before it sleeps: a sleeping
// thread takes tens of microseconds to wake on a virtual machine, longer than the pieces of a
// redraw or of a fit's evaluations, which come back to back.
constexpr auto kWatchBeforeSleep = std::chrono::microseconds(200);

// The processors this process may run on (a container or `taskset` can allow fewer than the
// machine has).
std::size_t usable_processors() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<std::size_t>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

class WorkerPool {
public:
    WorkerPool() {
        const std::size_t workers = usable_processors() - 1;
        threads_.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }

    ~WorkerPool() {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    std::size_t size() const { return std::min(threads_.size(), limit_.load(std::memory_order_relaxed)); }

    void limit(std::size_t workers) { limit_.store(workers, std::memory_order_relaxed); }

    void invite(const std::shared_ptr<ParallelJob>& job, std::size_t helpers) {
        helpers = std::min(helpers, size());
        if (helpers == 0) return;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < helpers; ++i) tickets_.push_back(job);
            waiting_tickets_.fetch_add(helpers, std::memory_order_release);
        }
        if (helpers == 1) {
            wake_.notify_one();
        } else {
            wake_.notify_all();
        }
    }

private:
    void watch_for_work() const {
        const auto until = std::chrono::steady_clock::now() + kWatchBeforeSleep;
        while (waiting_tickets_.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
        }
    }

    void work() {
        while (true) {
            watch_for_work();
            std::shared_ptr<ParallelJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !tickets_.empty(); });
                if (quit_) return;
                job = std::move(tickets_.front());
                tickets_.pop_front();
                waiting_tickets_.fetch_sub(1, std::memory_order_relaxed);
            }
            while (job->run_next()) {
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<ParallelJob>> tickets_;
    std::atomic<std::size_t> waiting_tickets_{0};  // tickets_.size(), readable without the lock
    bool quit_ = false;
    std::atomic<std::size_t> limit_{std::numeric_limits<std::size_t>::max()};
    std::vector<std::thread> threads_;
};

WorkerPool& pool() {
    static WorkerPool instance;
    return instance;
}

}  // namespace

std::size_t parallel_width() { return pool().size() + 1; }

void limit_workers(std::size_t workers) { pool().limit(workers); }

void run_with_workers(const std::shared_ptr<ParallelJob>& job, std::size_t helpers) {
    pool().invite(job, helpers);
    while (job->run_next()) {
    }
}

}  // namespace velorim::numerics
