// Long work off the UI thread: the job runner on its own, then a fit in the window — the event
// loop keeps serving, the panel waits, a second Ctrl+G starts nothing, cancelling (button or
// Escape) leaves the figure as it was.
#include "test_experimental_support.h"

#include "base/cancellation.h"
#include "ui/background_job.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <stdexcept>
#include <thread>

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;

// Tests a job in two halves: the work runs on another thread and returns a Delivery, which then
// runs on the thread that started the job. The first tests use BackgroundJob alone, with
// held_work() keeping a job busy until the test lets go; the later ones start a real fit in the
// workspace through start_smart_fit(). Results of the work are read only once the job is no longer
// busy.
class BackgroundWork : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// Work that runs until it is cancelled or released.
BackgroundJob::Work held_work(std::atomic<bool>& release, std::thread::id& ran_on) {
    // Both arguments are captured by reference, so the caller has to wait for the job before they
    // go out of scope.
    return [&release, &ran_on](BackgroundJob::Context& context) -> BackgroundJob::Delivery {
        ran_on = std::this_thread::get_id();
        while (!release && !context.cancelled() && !numerics::cancellation_requested()) std::this_thread::yield();
        return [] {};
    };
}

TEST_F(BackgroundWork, RunsOffTheCallersThreadAndDeliversOnIt) {
    BackgroundJob job;
    std::atomic<bool> release{false};
    std::thread::id ran_on;
    std::thread::id delivered_on;
    // The spy is connected before the start, or the first signal would be missed.
    QSignalSpy busy(&job, &BackgroundJob::busy_changed);
    ASSERT_TRUE(job.start("Ajustando…", [&](BackgroundJob::Context& c) -> BackgroundJob::Delivery {
        held_work(release, ran_on)(c);
        return [&delivered_on] { delivered_on = std::this_thread::get_id(); };
    }, {}));
    EXPECT_TRUE(job.busy());
    EXPECT_EQ(job.status(), "Ajustando…");
    // The refused start returns false and emits nothing, which is why two signals are counted
    // below.
    EXPECT_FALSE(job.start("outra", [](BackgroundJob::Context&) { return BackgroundJob::Delivery{}; }, {}))
        << "one job at a time";
    // Released only now, so the job cannot finish before the busy checks above have run.
    release = true;
    // By the time wait() returns the delivery has run too, so delivered_on can be read straight
    // away.
    job.wait();
    EXPECT_FALSE(job.busy());
    EXPECT_NE(ran_on, std::this_thread::get_id());
    EXPECT_EQ(delivered_on, std::this_thread::get_id());
    ASSERT_EQ(busy.count(), 2);
    EXPECT_EQ(busy[0][0].toBool(), true);
    EXPECT_EQ(busy[1][0].toBool(), false);
}

TEST_F(BackgroundWork, CancelledWorkDeliversNothingAndFailuresReachTheirHandler) {
    BackgroundJob job;
    std::atomic<bool> release{false};
    std::thread::id ran_on;
    bool delivered = false;
    QSignalSpy cancelled(&job, &BackgroundJob::cancelled_done);
    job.start("Ajustando…", [&](BackgroundJob::Context& c) -> BackgroundJob::Delivery {
        held_work(release, ran_on)(c);
        return [&delivered] { delivered = true; };
    }, {});
    // The release flag stays false, so cancelling is the only way out of the loop. The work still
    // returns a Delivery, and the job drops it.
    job.cancel();
    EXPECT_EQ(job.status(), "Cancelando…");
    job.wait();
    EXPECT_FALSE(delivered);
    EXPECT_EQ(cancelled.count(), 1);

    QString failure;
    // The same job object is used again after a cancellation. The exception crosses the threads as
    // an exception_ptr, which the handler rethrows to read its message.
    job.start("Lendo arquivo…", [](BackgroundJob::Context&) -> BackgroundJob::Delivery { throw std::runtime_error("falhou"); },
              [&failure](std::exception_ptr e) {
                  try {
                      std::rethrow_exception(e);
                  } catch (const std::exception& x) {
                      failure = x.what();
                  }
              });
    job.wait();
    EXPECT_EQ(failure, "falhou");
}

TEST_F(BackgroundWork, ProgressArrivesOnTheUiThreadInOrder) {
    BackgroundJob job;
    std::vector<int> seen;
    QObject::connect(&job, &BackgroundJob::progress, [&seen](int done, int total, const QString&) {
        // Packs both numbers into one value: step 1 of 3 becomes 13.
        seen.push_back(done * 10 + total);
    });
    job.start("Lote", [](BackgroundJob::Context& c) -> BackgroundJob::Delivery {
        for (int i = 1; i <= 3; ++i) c.report(i, 3, "amostra");
        return [] {};
    }, {});
    QTRY_VERIFY_WITH_TIMEOUT(!job.busy(), 10000);
    EXPECT_EQ(seen, (std::vector<int>{13, 23, 33}));
}

QString fixture(const char* relative) { return QString::fromUtf8(VELORIM_FIXTURES_DIR) + "/" + relative; }

// A drawing of the 5000-sample thermal-lens record, then a smart fit of it started.
void start_smart_fit(ExperimentalEnv& env) {
    env.import(fixture("ui/tl_5000.txt"));
    env.draw();
    // One line means the data alone, the baseline for the line counts after the fit. A failed
    // ASSERT in this helper leaves only the helper, not the calling test.
    ASSERT_EQ(env.lines().size(), 1u);
    env.set("fit_type", "Ajuste Inteligente (IA)");
    // Returns while the fit is still running, as the busy check shows.
    env.ui->draw();
    ASSERT_TRUE(env.ui->busy());
}

TEST_F(BackgroundWork, WhileAFitRunsThePanelWaitsAndTheLoopKeepsServing) {
    ExperimentalEnv env;
    start_smart_fit(env);
    // Counted from the start: the fit may come back in any event-loop pass after this, and every
    // pass that delivers it also serves the timer, which is due by then.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    // isVisibleTo() asks whether the label would show along with its parent, so the answer does
    // not depend on the window being on screen.
    EXPECT_TRUE(env.ui->busy_label->isVisibleTo(env.ui));
    EXPECT_EQ(env.ui->busy_label->text(), "Ajustando…");
    EXPECT_TRUE(env.ui->busy_cancel_btn->isVisibleTo(env.ui));
    EXPECT_EQ(env.ui->busy_cancel_btn->text(), "Cancelar");
    EXPECT_FALSE(env.control<controls::Button>("plot_button").isEnabled());
    EXPECT_FALSE(env.control<controls::Button>("raman_deconv_btn").isEnabled());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    QTest::keyClick(env.ui->canvas, Qt::Key_G, Qt::ControlModifier);
    env.ui->_overlay_draw();
    // Keeps running the event loop until the fit is done, for at most 60 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!env.ui->busy(), 60000);
    EXPECT_GT(ticks, 0) << "timers fired while the fit ran";
    EXPECT_FALSE(env.control<controls::CheckBox>("overlay_mode").get()) << "Ctrl+A while busy does nothing";
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(env.lines().size(), 2u) << "one data line and one fit: the second Ctrl+G started nothing";
    EXPECT_TRUE(env.control<controls::Button>("plot_button").isEnabled());
    EXPECT_FALSE(env.ui->busy_label->isVisibleTo(env.ui));
    // Null means that no override cursor is left on the application's stack.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BackgroundWork, CancellingByButtonOrEscapeKeepsTheFigure) {
    for (const bool by_escape : {false, true}) {
        ExperimentalEnv env;
        start_smart_fit(env);
        // The pointer is kept to show later that the very same line object survived, not an equal
        // one drawn anew.
        const auto* before = env.lines()[0];
        if (by_escape) {
            QTest::keyClick(env.ui->canvas, Qt::Key_Escape);
        } else {
            env.ui->busy_cancel_btn->click();
        }
        // Cancelling is only a request, so the work has to end before the figure is examined.
        env.ui->wait_idle();
        EXPECT_FALSE(env.ui->busy()) << by_escape;
        ASSERT_EQ(env.lines().size(), 1u) << by_escape;
        EXPECT_EQ(env.lines()[0], before) << "the figure stays as it was";
        EXPECT_TRUE(env.dialogs.errors.empty());
        EXPECT_NE(env.window->sidebar, nullptr) << "Escape cancels instead of leaving the workspace";
        EXPECT_EQ(env.ui->mode, "experimental");
    }
}

TEST_F(BackgroundWork, LeavingTheEnvironmentWhileAFitRunsIsSafe) {
    ExperimentalEnv env;
    start_smart_fit(env);
    env.window->back_to_home();
    testing::settle();
    EXPECT_EQ(env.window->sidebar, nullptr);
    // Runs the event loop a little longer, so that anything the abandoned fit still had queued
    // comes up within this test.
    QTest::qWait(20);
}

}  // namespace
}  // namespace velorim::ui
