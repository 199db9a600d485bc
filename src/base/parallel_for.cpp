#include "base/parallel_for.h"

#include "base/cancellation.h"
#include "base/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace velorim::numerics {

namespace {

class LoopJob final : public ParallelJob {
public:
    LoopJob(std::size_t count, const std::function<void(std::size_t)>& body)
        : body_(body), scope_(current_cancel_scope()), count_(count) {}

    bool run_next() override {
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (failed_ || next_ == count_) return false;
            index = next_++;
            ++running_;
        }
        std::exception_ptr error;
        try {
            // The pieces are the caller's work: a cancel of the caller reaches them on any thread.
            const CancelScopeGuard guard(scope_);
            body_(index);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        if (error && !failed_) {
            failed_ = true;
            error_ = error;
        }
        --running_;
        idle_.notify_all();
        return true;
    }

    // Waits for the pieces other threads took, then rethrows the first failure.
    void finish() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return running_ == 0; });
        if (error_) std::rethrow_exception(error_);
    }

private:
    // The caller's body outlives the job's use of it: finish() waits for every running piece.
    const std::function<void(std::size_t)>& body_;
    const CancelScope* scope_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::exception_ptr error_;
    std::size_t count_;
    std::size_t next_ = 0;
    std::size_t running_ = 0;
    bool failed_ = false;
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
