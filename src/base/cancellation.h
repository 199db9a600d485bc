#pragma once
// Co-operative cancellation of work that runs on the shared workers: a job's scope is cancelled
// when its result is no longer wanted, and long loops (the least-squares solvers) poll
// `cancellation_requested()` to give up early. Scopes nest: a job started inside another job's
// work is cancelled with it. A scope may also carry a deadline, after which it counts as
// cancelled: a wall-clock bound that reaches into the solvers' loops.
#include <atomic>
#include <chrono>
#include <optional>

namespace velorim::numerics {

class CancelScope {
public:
    using Clock = std::chrono::steady_clock;

    explicit CancelScope(const CancelScope* parent, std::optional<Clock::time_point> deadline = std::nullopt)
        : parent_(parent), deadline_(deadline) {}
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

    void cancel() { flag_.store(true, std::memory_order_relaxed); }
    bool cancelled() const {
        for (const CancelScope* s = this; s; s = s->parent_) {
            if (s->flag_.load(std::memory_order_relaxed) || s->expired()) return true;
        }
        return false;
    }
    // True once this scope's own deadline has passed.
    bool expired() const { return deadline_ && Clock::now() >= *deadline_; }

private:
    std::atomic<bool> flag_{false};
    const CancelScope* parent_;
    std::optional<Clock::time_point> deadline_;
};

// The scope of the work the calling thread is doing; null outside any job.
const CancelScope* current_cancel_scope();

// True when the calling thread's work has been cancelled.
bool cancellation_requested();

// Makes `scope` the calling thread's scope for its lifetime.
class CancelScopeGuard {
public:
    explicit CancelScopeGuard(const CancelScope* scope);
    ~CancelScopeGuard();
    CancelScopeGuard(const CancelScopeGuard&) = delete;
    CancelScopeGuard& operator=(const CancelScopeGuard&) = delete;

private:
    const CancelScope* previous_;
};

}  // namespace velorim::numerics
