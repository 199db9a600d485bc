#pragma once
// One piece of long work at a time off the user-interface thread (a fit, a big file read, a batch),
// so the window keeps painting. The work runs on its own thread and returns what to do with its
// result; that continuation, or the failure handler, then runs on the UI thread. Cancelling asks
// the solvers to stop (they poll base/cancellation.h) and throws the result away. Long jobs report
// progress from their thread; the report arrives on the UI thread as a signal.
#include "base/cancellation.h"

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace velorim::ui {

class BackgroundJob : public QObject {
    Q_OBJECT
public:
    // Given to the work: its progress reports and whether it should give up.
    class Context {
    public:
        virtual ~Context() = default;
        // Safe from the work's thread; delivered as `progress` on the UI thread.
        virtual void report(int done, int total, const QString& text) = 0;
        virtual bool cancelled() const = 0;
    };
    using Delivery = std::function<void()>;
    using Work = std::function<Delivery(Context& context)>;
    using Failure = std::function<void(std::exception_ptr failure)>;

    explicit BackgroundJob(QObject* parent = nullptr);
    // Cancels the running work and waits for its thread.
    ~BackgroundJob() override;

    bool busy() const { return state_ != nullptr; }
    QString status() const { return status_; }

    // Starts `work` with the status text shown meanwhile; false (nothing started) while busy.
    bool start(const QString& status, Work work, Failure on_failure);
    // The work's result is discarded; `busy` stays true until its thread has ended.
    void cancel();
    // Blocks until the running work ends and delivers its outcome now (scripts and tests).
    void wait();

signals:
    void busy_changed(bool busy);
    void status_changed(const QString& status);
    void progress(int done, int total, const QString& text);
    // The work ended after a cancel; nothing was delivered.
    void cancelled_done();

private:
    struct State;
    void finish(const std::shared_ptr<State>& state);
    void set_status(const QString& status);

    std::shared_ptr<State> state_;
    QString status_;
};

}  // namespace velorim::ui
