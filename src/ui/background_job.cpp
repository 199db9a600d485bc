/*
 * Runs one task on its own thread and brings the outcome back through a queued call to the job's
 * thread. The job and the worker share a State; the worker fills in a delivery or an error and
 * then posts finish, which joins the thread before reading either. wait() calls finish directly,
 * and the posted call that arrives later is dropped because its state is no longer current.
 */
#include "ui/background_job.h"

#include <QMetaObject>
#include <QPointer>
#include <thread>

namespace velorim::ui {

namespace {

const char* const kCancellingStatus = "Cancelando…";

}  // namespace

struct BackgroundJob::State : BackgroundJob::Context {
    explicit State(BackgroundJob* job) : owner(job) {}

    void report(int done, int total, const QString& text) override {
        QMetaObject::invokeMethod(
            owner, [job = owner, done, total, text] { emit job->progress(done, total, text); }, Qt::QueuedConnection);
    }
    bool cancelled() const override { return scope.cancelled(); }

    // A plain pointer is enough, as the job's destructor joins the thread before the job goes
    // away.
    BackgroundJob* owner;
    numerics::CancelScope scope{nullptr};
    std::thread thread;
    Work work;
    Failure on_failure;
    Delivery delivery;
    std::exception_ptr error;
};

BackgroundJob::BackgroundJob(QObject* parent) : QObject(parent) {}

BackgroundJob::~BackgroundJob() {
    if (!state_) return;
    state_->scope.cancel();
    if (state_->thread.joinable()) state_->thread.join();
}

bool BackgroundJob::start(const QString& status, Work work, Failure on_failure) {
    if (state_) return false;
    auto state = std::make_shared<State>(this);
    state->work = std::move(work);
    state->on_failure = std::move(on_failure);
    // Set before the signals, so busy() is already true in their slots.
    state_ = state;
    set_status(status);
    emit busy_changed(true);
    state->thread = std::thread([state] {
        {
            const numerics::CancelScopeGuard guard(&state->scope);
            try {
                state->delivery = state->work(*state);
            } catch (...) {
                // An exception leaving the thread function would terminate the program, so it is
                // carried over to finish.
                state->error = std::current_exception();
            }
        }
        BackgroundJob* job = state->owner;
        QMetaObject::invokeMethod(job, [job, state] { job->finish(state); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundJob::cancel() {
    if (!state_ || state_->scope.cancelled()) return;
    state_->scope.cancel();
    set_status(QString::fromUtf8(kCancellingStatus));
}

void BackgroundJob::wait() {
    if (!state_) return;
    // finish resets state_, so it needs a separate owner, not a reference to that member.
    const std::shared_ptr<State> state = state_;
    finish(state);
}

void BackgroundJob::finish(const std::shared_ptr<State>& state) {
    if (state != state_) return;  // already delivered by wait()
    if (state->thread.joinable()) state->thread.join();
    // Released before the signals and the continuation, so either may start the next job.
    state_.reset();
    const bool was_cancelled = state->scope.cancelled();
    set_status({});
    emit busy_changed(false);
    // Cancelling wins even if the work had already produced a result or an error.
    if (was_cancelled) {
        emit cancelled_done();
    } else if (state->error) {
        if (state->on_failure) state->on_failure(state->error);
    } else if (state->delivery) {
        state->delivery();
    }
}

void BackgroundJob::set_status(const QString& status) {
    status_ = status;
    emit status_changed(status_);
}

}  // namespace velorim::ui
