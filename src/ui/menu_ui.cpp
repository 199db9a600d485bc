/*
 * Switches the main window between the home screen and one environment. Both share a single grid
 * and the guarded pointers current_frame and sidebar, and each switch begins with clear_screen(),
 * which empties them. An environment gets its panel first and its workspace second, because the
 * workspace looks up its controls through sidebar. A failure while building is reported and leads
 * back to the home screen.
 */
#include "ui/menu_ui.h"

#include "ui/appearance.h"
#include "ui/plot_ui.h"

#include <QFont>
#include <QGridLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace velorim::ui {

namespace {

constexpr int LOGO_SIZE = 250;
constexpr int ENV_BUTTON_WIDTH = 400;
constexpr int ENV_BUTTON_HEIGHT = 80;

// The largest image of the icon file, so the 250-pixel logo is reduced, never enlarged.
QPixmap logo_pixmap(const QString& path) {
    QImageReader reader(path);
    QImage best;
    // A reader may report 0 images when the format cannot count them, so one read is tried in any
    // case. The reader already stands on image 0, so jumps start at index 1. The strict comparison
    // keeps the first of equally wide images: widths 16, 256, 256 give the second image.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (!image.isNull() && image.width() > best.width()) best = image;
    }
    if (best.isNull()) return {};
    // Both sides are forced to 250, so the result fills the fixed-size logo label even when the
    // icon is not square.
    return QPixmap::fromImage(best.scaled(LOGO_SIZE, LOGO_SIZE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QFont ui_font(int points, bool bold = false) {
    QFont font("Segoe UI", points);
    font.setBold(bold);
    return font;
}

// Adds `widget` to `column` with the given space above and below it.
void stack(QVBoxLayout* column, QWidget* widget, int above, int below) {
    column->addSpacing(above);
    column->addWidget(widget, 0, Qt::AlignHCenter);
    column->addSpacing(below);
}

QPushButton* environment_button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setFixedSize(ENV_BUTTON_WIDTH, ENV_BUTTON_HEIGHT);
    button->setFont(ui_font(24, true));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

MainMenu::MainMenu(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromUtf8(WINDOW_TITLE));
    const QIcon icon(icon_path());
    if (!icon.isNull()) setWindowIcon(icon);
    // The hooks are called through their members at the time of use, so one replaced after
    // construction takes effect at the next opening or question.
    make_workspace = [](MainMenu* window, const QString& mode) -> QWidget* { return new PlotUI(window, mode); };
    show_fatal_error = [this](const QString& title, const QString& text) {
        QMessageBox::critical(this, title, text);
    };
    confirm_leave = [this](const QString& title, const QString& text) {
        // No is the default button, so pressing Enter at once keeps the work.
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    resize(INITIAL_WIDTH, INITIAL_HEIGHT);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);

    auto* central = new QWidget(this);
    grid_ = new QGridLayout(central);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(0);
    grid_->setRowStretch(0, 1);
    // Column 0 does not stretch and column 1 does, so the workspace takes the extra width when the
    // window grows.
    grid_->setColumnStretch(0, 0);
    grid_->setColumnStretch(1, 1);
    setCentralWidget(central);

    show_home();
}

void MainMenu::clear_screen() {
    // deleteLater: a button of the old screen may be the one whose click brought us here.
    for (QWidget* shown : {current_frame.data(), static_cast<QWidget*>(sidebar.data())}) {
        // Deletion waits for the event loop, so old and new widgets exist together for a moment.
        // Leaving the grid and hiding keeps the old ones out of the new screen's cells.
        if (shown) {
            grid_->removeWidget(shown);
            shown->hide();
            shown->deleteLater();
        }
    }
    current_frame = nullptr;
    sidebar = nullptr;
}

void MainMenu::show_home() {
    clear_screen();

    auto* frame = new QWidget(centralWidget());
    frame->setObjectName("home_frame");
    current_frame = frame;
    grid_->addWidget(frame, 0, 0, 1, 2);

    auto* outer = new QVBoxLayout(frame);
    outer->addStretch(1);
    auto* container = new QWidget(frame);
    container->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(container);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QPixmap logo = logo_pixmap(icon_path());
    if (!logo.isNull()) {
        auto* logo_label = new QLabel(container);
        logo_label->setObjectName("logo");
        logo_label->setPixmap(logo);
        logo_label->setFixedSize(LOGO_SIZE, LOGO_SIZE);
        stack(column, logo_label, 0, 20);
    }

    auto* title = new QLabel("VELORIM", container);
    title->setObjectName("title");
    title->setFont(ui_font(60, true));
    stack(column, title, 10, 10);

    auto* subtitle = new QLabel("Selecione o Ambiente de Trabalho", container);
    subtitle->setObjectName("subtitle");
    subtitle->setFont(ui_font(20));
    // The column's own spacing is 0, so gaps are the sums passed to stack(): 40 + 10 = 50 pixels
    // from here to the first button, and 10 + 10 = 20 between the buttons.
    stack(column, subtitle, 0, 40);

    auto* theoretical = environment_button(QString::fromUtf8("Física Teórica"), container);
    theoretical->setObjectName("theoretical_btn");
    connect(theoretical, &QPushButton::clicked, this, &MainMenu::open_theoretical);
    stack(column, theoretical, 10, 10);

    auto* experimental = environment_button(QString::fromUtf8("Física Experimental"), container);
    experimental->setObjectName("experimental_btn");
    connect(experimental, &QPushButton::clicked, this, &MainMenu::open_experimental);
    stack(column, experimental, 10, 10);

    outer->addWidget(container, 0, Qt::AlignCenter);
    outer->addStretch(1);
    frame->show();
}

void MainMenu::open_theoretical() { open_environment(SidebarUI::THEORETICAL); }

void MainMenu::open_experimental() { open_environment(SidebarUI::EXPERIMENTAL); }

void MainMenu::open_environment(const QString& mode) {
    try {
        clear_screen();
        auto* panel = new SidebarUI(centralWidget(), mode);
        sidebar = panel;
        // No vertical alignment: the panel fills the row from top to bottom, against the left edge.
        grid_->addWidget(panel, 0, 0, Qt::AlignLeft);
        panel->control<controls::Button>("back_btn")->set_action([this] { back_to_home(); });
        QWidget* workspace = make_workspace(this, mode);
        current_frame = workspace;
        grid_->addWidget(workspace, 0, 1);
        panel->show();
        workspace->show();
    } catch (...) {
        const QString diagnostic = full_diagnostic(std::current_exception());
        // Also removes a panel that was already placed when the workspace failed, so show_home()
        // starts from an empty grid.
        clear_screen();
        show_fatal_error(QStringLiteral("Erro Fatal"), QStringLiteral("Falha ao carregar:\n\n") + diagnostic);
        show_home();
    }
}

void MainMenu::back_to_home() {
    // The cast gives null for a workspace that is not a PlotUI, such as one from a replaced
    // make_workspace, and the window then goes home without asking.
    auto* workspace = qobject_cast<PlotUI*>(current_frame.data());
    if (workspace && workspace->has_unsaved_work() &&
        !confirm_leave(QStringLiteral("Voltar à tela inicial"),
                       QStringLiteral("Voltar à tela inicial? O gráfico e as configurações não salvos serão perdidos."))) {
        return;
    }
    show_home();
}

}  // namespace velorim::ui
