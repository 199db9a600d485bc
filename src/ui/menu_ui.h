#pragma once
// The main window: the home screen, or one environment (control panel + workspace).
#include "ui/file_folders.h"
#include "ui/sidebar_ui.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QGridLayout;

namespace velorim::ui {

class PlotUI;

class MainMenu : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* WINDOW_TITLE = "Velorim v3.2 - Plataforma Científica";
    static constexpr int INITIAL_WIDTH = 1700;
    static constexpr int INITIAL_HEIGHT = 950;
    static constexpr int MIN_WIDTH = 1400;
    static constexpr int MIN_HEIGHT = 850;

    explicit MainMenu(QWidget* parent = nullptr);

    // The widget of the main area: the home-screen frame or the open environment's workspace.
    QPointer<QWidget> current_frame;
    // The control panel of the open environment; empty on the home screen.
    QPointer<SidebarUI> sidebar;

    void clear_screen();
    void show_home();
    void open_theoretical();
    void open_experimental();
    // Asks first when the workspace holds a figure or panel settings not saved since.
    void back_to_home();

    QGridLayout* grid() const { return grid_; }

    // The folders the file dialogs last used, kept across environments while the program runs.
    FileFolders file_folders;

    // Builds the workspace of an environment once its panel is in `sidebar`; tests replace it.
    std::function<QWidget*(MainMenu* window, const QString& mode)> make_workspace;
    // The "Erro Fatal" dialog of a failed opening; tests replace it.
    std::function<void(const QString& title, const QString& text)> show_fatal_error;
    // Yes or no before unsaved work is dropped; tests replace it.
    std::function<bool(const QString& title, const QString& text)> confirm_leave;

private:
    // Panel first: the workspace built after it finds the panel's controls through `sidebar`.
    void open_environment(const QString& mode);

    QGridLayout* grid_ = nullptr;
};

}  // namespace velorim::ui
