#pragma once
// A loop over independent trials whose decisions stay sequential: `compute(i)` runs ahead on the
// shared workers, while `accept(i, result)` sees the results one at a time in index order, as a
// plain loop would, and ends the loop by returning true. Work past the end is cancelled (see
// cancellation.h) and its results are discarded, so the outcome never depends on the threads.
// An exception from `compute(i)` or `accept` ends the loop at i and reaches the caller.
#include "base/cancellation.h"
#include "base/worker_pool.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace velorim::numerics {

namespace detail {

template <class Result>
class OrderedJob final : public ParallelJob {
public:
    OrderedJob(std::size_t count, std::function<Result(std::size_t)> compute,
               std::function<bool(std::size_t, Result&)> accept)
        : compute_(std::move(compute)),
          accept_(std::move(accept)),
          scope_(current_cancel_scope()),
          slots_(count),
          errors_(count),
          finished_(count, false),
          count_(count) {}

    bool run_next() override {
        std::size_t index = 0;
        {
            const std::lock_guard lock(mutex_);
            if (stopped_ || next_claim_ == count_) return false;
            index = next_claim_++;
            ++running_;
        }
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            const CancelScopeGuard guard(&scope_);
            if (!scope_.cancelled()) result.emplace(compute_(index));
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        slots_[index] = std::move(result);
        errors_[index] = error;
        finished_[index] = true;
        accept_ready();
        --running_;
        idle_.notify_all();
        return true;
    }

    // Waits for the indices other threads took, then rethrows what ended the loop, if anything.
    void finish() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return running_ == 0; });
        if (error_) std::rethrow_exception(error_);
    }

private:
    // Hands every result that is now next in line to `accept`.
    void accept_ready() {
        while (!stopped_ && next_accept_ < count_ && finished_[next_accept_]) {
            const std::size_t k = next_accept_++;
            if (errors_[k]) {
                error_ = errors_[k];
                stop();
                break;
            }
            if (!slots_[k]) {
                stop();  // cancelled from outside: nothing more is wanted
                break;
            }
            try {
                if (accept_(k, *slots_[k])) stop();
            } catch (...) {
                error_ = std::current_exception();
                stop();
            }
            slots_[k].reset();
        }
    }

    void stop() {
        stopped_ = true;
        scope_.cancel();
    }

    std::function<Result(std::size_t)> compute_;
    std::function<bool(std::size_t, Result&)> accept_;
    CancelScope scope_;
    std::mutex mutex_;
    std::condition_variable idle_;
    std::vector<std::optional<Result>> slots_;
    std::vector<std::exception_ptr> errors_;
    std::vector<bool> finished_;
    std::exception_ptr error_;
    std::size_t count_;
    std::size_t next_claim_ = 0;
    std::size_t next_accept_ = 0;
    std::size_t running_ = 0;
    bool stopped_ = false;
};

}  // namespace detail

template <class Result>
void run_ordered(std::size_t count, std::function<Result(std::size_t)> compute,
                 std::function<bool(std::size_t, Result&)> accept) {
    if (count == 0) return;
    auto job = std::make_shared<detail::OrderedJob<Result>>(count, std::move(compute), std::move(accept));
    run_with_workers(job, count - 1);
    job->finish();
}

}  // namespace velorim::numerics
