#pragma once
// Co-operative cancellation of work that runs on the shared workers: a job's scope is cancelled
// when its result is no longer wanted, and long loops (the least-squares solvers) poll
// `cancellation_requested()` to give up early. Scopes nest: a job started inside another job's
// work is cancelled with it.
#include <atomic>

namespace velorim::numerics {

class CancelScope {
public:
    explicit CancelScope(const CancelScope* parent) : parent_(parent) {}
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

    void cancel() { flag_.store(true, std::memory_order_relaxed); }
    bool cancelled() const {
        for (const CancelScope* s = this; s; s = s->parent_) {
            if (s->flag_.load(std::memory_order_relaxed)) return true;
        }
        return false;
    }

private:
    std::atomic<bool> flag_{false};
    const CancelScope* parent_;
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
