/*
 * Lets tests drive the real window without a person at the dialogs. Building an environment
 * creates the window, opens one mode and replaces the workspace's dialog hooks with functions that
 * record each call and return an answer prepared beforehand. A test sets controls by name, gives
 * the dialog answers, calls the workspace, and then inspects the panel, the figure or the log.
 * Answers must be in place before the call that asks for them, and the hooks must be attached
 * again whenever another workspace is shown.
 */
#pragma once
// A main window with one environment open, whose workspace's dialogs are recorded instead of
// shown: the panel and the workspace are the real ones.
#include "test_sidebar_support.h"

#include "figure/axes.h"
#include "support/artist_lookup.h"
#include "ui/menu_ui.h"
#include "ui/plot_ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velorim::ui::testing {

struct Shown {
    QString title;
    QString text;
};

// Entries are added in call order and stay until a test clears them. Answers are not used up: the
// same one is returned for every later dialog of that kind.
struct DialogLog {
    std::vector<Shown> errors, warnings, infos;
    std::vector<QString> save_titles, open_titles;
    std::vector<QString> save_starts, open_starts;  // where each dialog was asked to open
    QString save_answer;  // empty: the user cancels
    QString open_answer;
    QStringList open_many_answer;  // empty: the user cancels
    std::vector<Shown> questions;
    bool leave_answer = true;  // "Sim" to leaving with unsaved work
};

// Carries out pending deleteLater requests at once, as no event loop is running in a test to do
// it.
inline void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A file's bytes, empty when it cannot be read.
inline QByteArray read_all(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces any existing content. A failed open marks the test as failed but returns only from this
// helper; the file is closed when it goes out of scope.
inline void write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class OpenEnvironment {
public:
    explicit OpenEnvironment(const QString& mode = QStringLiteral("theoretical")) {
        ensure_application();
        window = std::make_unique<MainMenu>();
        // Both window hooks are set before the first mode is opened, so a message raised during
        // opening is recorded too. They hold this object's address, so it must stay where it was
        // built.
        window->show_fatal_error = [this](const QString& title, const QString& text) {
            fatal.push_back({title, text});
        };
        window->confirm_leave = [this](const QString& title, const QString& text) {
            dialogs.questions.push_back({title, text});
            return dialogs.leave_answer;
        };
        open(mode);
    }

    void open(const QString& mode) {
        // Any text other than "theoretical" opens the experimental mode, a misspelt one included.
        if (mode == QStringLiteral("theoretical")) {
            window->open_theoretical();
        } else {
            window->open_experimental();
        }
        // Clears out widgets awaiting deletion before the current workspace is looked up.
        settle();
        attach();
    }

    // Records the dialogs of the workspace now shown.
    void attach() {
        // The result is null when the frame on show is not a plotting workspace, and then no hooks
        // are set.
        ui = qobject_cast<PlotUI*>(window->current_frame.data());
        if (!ui) return;
        DialogLog* log = &dialogs;
        ui->dialogs.error = [log](const QString& t, const QString& x) { log->errors.push_back({t, x}); };
        ui->dialogs.warning = [log](const QString& t, const QString& x) { log->warnings.push_back({t, x}); };
        ui->dialogs.info = [log](const QString& t, const QString& x) { log->infos.push_back({t, x}); };
        ui->dialogs.save_file = [log](const QString& t, const QString&, const QString&, const QString& start) {
            log->save_titles.push_back(t);
            log->save_starts.push_back(start);
            return log->save_answer;
        };
        ui->dialogs.open_file = [log](const QString& t, const QString&, const QString& start) {
            log->open_titles.push_back(t);
            log->open_starts.push_back(start);
            return log->open_answer;
        };
        // Shares the title list with the single-file dialog but leaves out the start folder, so
        // the two lists can differ in length.
        ui->dialogs.open_files = [log](const QString& t, const QString&, const QString&) {
            log->open_titles.push_back(t);
            return log->open_many_answer;
        };
    }

    SidebarUI& panel() const { return *window->sidebar; }
    template <class T>
    T& control(const char* name) const {
        T* c = window->sidebar->control<T>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    void set_text(const char* name, const QString& text) const {
        // A name or value the panel refuses is reported here, but the calling test carries on.
        ASSERT_TRUE(window->sidebar->set_value(QString::fromLatin1(name), text)) << name;
    }
    void set_type(const QString& type) const { set_text("graph_type", type); }
    void set_expression(const QString& expression) const { set_text("expression_entry", expression); }
    // Sets the state instead of toggling it, so ticking a box that is already ticked leaves it
    // ticked.
    void tick(const char* name, bool on = true) const { control<controls::CheckBox>(name).set(on); }

    const std::vector<std::shared_ptr<figure::Axes>>& axes() const { return ui->figure->axes(); }
    // Artist kinds of one axes with their counts.
    std::map<std::string, int> kinds(std::size_t axes_index) const {
        return test_support::kind_counts(*axes().at(axes_index));
    }

    std::unique_ptr<MainMenu> window;
    // Not owned: it refers to the workspace inside the window and is renewed each time a mode is
    // opened.
    PlotUI* ui = nullptr;
    DialogLog dialogs;
    std::vector<Shown> fatal;
};

}  // namespace velorim::ui::testing
