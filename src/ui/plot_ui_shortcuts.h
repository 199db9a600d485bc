#pragma once
// The workspace's keyboard shortcuts for every widget of the main window, whatever has the focus.
// One filter per main window; a workspace built later takes the keys over. Without a workspace
// (home screen) only Escape acts. Escape cancels running work instead of leaving, and Enter ends
// the marking of a manual baseline.
#include <QObject>
#include <QPointer>

class QKeyEvent;

namespace velorim::ui {

class MainMenu;
class PlotUI;

class WorkspaceShortcuts : public QObject {
    Q_OBJECT
public:
    // The filter of `window`, created on first use.
    static WorkspaceShortcuts* bind(MainMenu* window, PlotUI* workspace);

    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs the action of a key press; false when the keys name none.
    bool dispatch(const QKeyEvent& key);

private:
    explicit WorkspaceShortcuts(MainMenu* window);

    MainMenu* window_;
    QPointer<PlotUI> workspace_;
};

}  // namespace velorim::ui
