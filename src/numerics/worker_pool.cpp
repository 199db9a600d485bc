/*
 * Shares parallel jobs between a fixed set of threads and the caller. Each invited helper gets one
 * queued pointer to the job, and the caller works through the same job itself, so progress does
 * not depend on a free worker. The mutex covers the queue and the quit flag, while job pieces run
 * outside it.
 */
#include "numerics/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace velorim::numerics {

namespace {

class WorkerPool {
public:
    WorkerPool() {
        const unsigned hardware = std::thread::hardware_concurrency();
        // The caller works too, so 8 hardware threads give 7 workers; a report of 0 or 1 gives
        // none.
        const std::size_t workers = hardware > 1 ? hardware - 1 : 0;
        threads_.reserve(workers);
        for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }

    ~WorkerPool() {
        {
            // Setting the flag under the lock stops a worker from missing the wake between its
            // test and its sleep.
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    std::size_t size() const { return threads_.size(); }

    void invite(const std::shared_ptr<ParallelJob>& job, std::size_t helpers) {
        helpers = std::min(helpers, threads_.size());
        if (helpers == 0) return;
        {
            const std::lock_guard lock(mutex_);
            for (std::size_t i = 0; i < helpers; ++i) tickets_.push_back(job);
        }
        if (helpers == 1) {
            wake_.notify_one();
        } else {
            wake_.notify_all();
        }
    }

private:
    void work() {
        while (true) {
            std::shared_ptr<ParallelJob> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !tickets_.empty(); });
                // Quit wins over waiting tickets, which are dropped unrun at shutdown.
                if (quit_) return;
                job = std::move(tickets_.front());
                tickets_.pop_front();
            }
            while (job->run_next()) {
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<ParallelJob>> tickets_;
    bool quit_ = false;
    std::vector<std::thread> threads_;
};

WorkerPool& pool() {
    static WorkerPool instance;
    return instance;
}

}  // namespace

std::size_t parallel_width() { return pool().size() + 1; }

void run_with_workers(const std::shared_ptr<ParallelJob>& job, std::size_t helpers) {
    pool().invite(job, helpers);
    while (job->run_next()) {
    }
}

}  // namespace velorim::numerics
