#include "base/parallel_for.h"

#include "base/cancellation.h"
#include "base/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace velorim::numerics {

namespace {

// The caller waits this long for the pieces other threads took before it sleeps: the pieces of an
// evaluation take microseconds, and a sleeping thread takes tens of them to wake on a virtual
// machine.
constexpr auto kWatchBeforeSleep = std::chrono::microseconds(100);

class LoopJob final : public ParallelJob {
public:
    LoopJob(std::size_t count, const std::function<void(std::size_t)>& body)
        : body_(body), scope_(current_cancel_scope()), count_(count) {}

    // Indices are handed out by one atomic counter: a lock per piece made the threads queue
    // behind each other on pieces of a few microseconds.
    bool run_next() override {
        const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
        if (index >= count_) return false;
        if (!failed_.load(std::memory_order_relaxed)) {
            try {
                // The pieces are the caller's work: a cancel of the caller reaches them on any thread.
                const CancelScopeGuard guard(scope_);
                body_(index);
            } catch (...) {
                record_failure(std::current_exception());
            }
        }
        if (done_.fetch_add(1, std::memory_order_acq_rel) + 1 == count_) {
            const std::lock_guard lock(mutex_);
            idle_.notify_all();
        }
        return true;
    }

    // Waits for the pieces other threads took, then rethrows the first failure.
    void finish() {
        if (!watch_for(kWatchBeforeSleep, [this] { return all_done(); })) {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return all_done(); });
        }
        if (failed_.load(std::memory_order_acquire)) {
            const std::lock_guard lock(mutex_);
            std::rethrow_exception(error_);
        }
    }

private:
    bool all_done() const { return done_.load(std::memory_order_acquire) == count_; }

    void record_failure(std::exception_ptr error) {
        const std::lock_guard lock(mutex_);
        if (failed_.load(std::memory_order_relaxed)) return;
        error_ = std::move(error);
        failed_.store(true, std::memory_order_release);
    }

    // The caller's body outlives the job's use of it: finish() waits for every piece.
    const std::function<void(std::size_t)>& body_;
    const CancelScope* scope_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::exception_ptr error_;
    const std::size_t count_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> done_{0};
    std::atomic<bool> failed_{false};
};

}  // namespace

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& body) {
    parallel_for(count, count == 0 ? 0 : count - 1, body);
}

void parallel_for(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    if (count == 1 || helpers == 0) {
        for (std::size_t i = 0; i < count; ++i) body(i);
        return;
    }
    auto job = std::make_shared<LoopJob>(count, body);
    run_with_workers(job, std::min(helpers, count - 1));
    job->finish();
}

}  // namespace velorim::numerics
