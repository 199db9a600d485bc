/*
 * Watches the key presses of the whole application and turns those meant for one main window into
 * calls on its current workspace. `bind` finds or creates the window's filter and points it at the
 * workspace; `eventFilter` narrows the events down and `dispatch` picks the action. Escape and
 * Enter are settled before the Ctrl+letter table is searched. A result of true stops the key from
 * reaching the widget. The workspace is held by a `QPointer`, which turns null when it is
 * destroyed, so it is tested before use.
 */
#include "ui/plot_ui_shortcuts.h"

#include "ui/menu_ui.h"
#include "ui/plot_ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace velorim::ui {

namespace {

constexpr const char* FILTER_NAME = "workspace_shortcuts";

using Action = void (PlotUI::*)();

// Ctrl + letter, in either case (Qt reports letters by their key, so Shift and Caps Lock do not
// change the key). Ctrl+Shift+S is looked up before Ctrl+S.
struct LetterShortcut {
    Qt::Key key;
    // Compared only for `Key_S`; for other letters Shift makes no difference, so Ctrl+Shift+P
    // exports a PNG too.
    bool shift;
    Action action;
};
constexpr LetterShortcut LETTER_SHORTCUTS[] = {
    {Qt::Key_S, true, &PlotUI::save_project},
    {Qt::Key_G, false, &PlotUI::draw},
    {Qt::Key_S, false, &PlotUI::quick_save},
    {Qt::Key_O, false, &PlotUI::load_project},
    {Qt::Key_P, false, &PlotUI::save_png},
    {Qt::Key_E, false, &PlotUI::save_pdf},
    {Qt::Key_L, false, &PlotUI::_clear_canvas},
    {Qt::Key_A, false, &PlotUI::_overlay_draw},
    {Qt::Key_T, false, &PlotUI::_add_textbox},
    {Qt::Key_R, false, &PlotUI::_start_arrow},
    {Qt::Key_M, false, &PlotUI::_toggle_or_mosaic},
};

}  // namespace

WorkspaceShortcuts::WorkspaceShortcuts(MainMenu* window) : QObject(window), window_(window) {
    // `bind` finds an existing filter by this name; without it each new workspace would add
    // another filter.
    setObjectName(FILTER_NAME);
    qApp->installEventFilter(this);
}

WorkspaceShortcuts* WorkspaceShortcuts::bind(MainMenu* window, PlotUI* workspace) {
    auto* filter = window->findChild<WorkspaceShortcuts*>(FILTER_NAME, Qt::FindDirectChildrenOnly);
    if (!filter) filter = new WorkspaceShortcuts(window);
    filter->workspace_ = workspace;
    return filter;
}

bool WorkspaceShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // A dialog is its own `window()`, so its keys pass through and Escape there does not leave the
    // workspace.
    if (!widget || widget->window() != window_) return false;
    return dispatch(*static_cast<QKeyEvent*>(event));
}

bool WorkspaceShortcuts::dispatch(const QKeyEvent& key) {
    // Keypad keys carry an extra modifier; dropping it lets the keypad's Enter meet the
    // `NoModifier` test below.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // While a fit runs, Escape stops the fit rather than the environment.
        if (workspace_ && workspace_->busy()) {
            workspace_->cancel_background();
        } else {
            window_->back_to_home();
        }
        return true;
    }
    // Outside baseline marking, plain Enter falls through to the Ctrl test, returns false and
    // reaches the focused widget.
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && mods == Qt::NoModifier && workspace_ &&
        workspace_->_baseline_mode) {
        workspace_->leave_baseline_mode();
        return true;
    }
    // AltGr arrives as Ctrl+Alt on Windows, so refusing Alt keeps characters typed with it from
    // starting an action.
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier))) return false;
    if (!workspace_) return false;
    const bool shift = mods & Qt::ShiftModifier;
    for (const LetterShortcut& s : LETTER_SHORTCUTS) {
        if (s.key != key.key()) continue;
        if (s.key == Qt::Key_S && s.shift != shift) continue;
        QPointer<PlotUI> target = workspace_;
        (target.data()->*s.action)();
        return true;
    }
    return false;
}

}  // namespace velorim::ui
