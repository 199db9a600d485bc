/*
 * Builds the workspace of one environment and routes the panel's controls to its actions. The
 * constructor creates the canvas and toolbar, wires the buttons by name and then attaches the
 * managers that work on the canvas. draw() chooses between a mosaic and the theoretical or
 * experimental drawing, and guarded() turns a failure into an error dialog carrying the whole
 * chain of causes. Panel controls are looked up through the main window at each use, so code here
 * must cope with a missing panel. The destructor takes the parts down in a fixed order, because
 * they refer to one another.
 */
#include "ui/plot_ui.h"

#include "figure/legend.h"
#include "base/error.h"
#include "ui/data_file_drop.h"
#include "ui/menu_ui.h"
#include "ui/plot_ui_shortcuts.h"
#include "ui/sidebar_ui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QVBoxLayout>

namespace velorim::ui {

// Entries of the fit list that name no single model: the group rows, but also no fit and the two
// automatic searches. They are compared whole, so each must match the list's spelling down to the
// length of its dashes. Their order here does not matter.
const std::array<const char*, 10> FIT_SEPARATORS{
    "Nenhum",
    "Automático (Melhor Ajuste)",
    "Ajuste Inteligente (IA)",
    "── Polinomiais ──────────",
    "── Exponenciais ─────────",
    "── Gaussianas ───────────",
    "── Lorentzianas ─────────",
    "── Oscilações ───────────",
    "── Lente Térmica ────────",
    "── Especiais ────────────",
};

namespace {

// Finds the code of a label by comparing complete UTF-8 texts, so a difference of one space is a
// miss and returns the fallback. A label whose code is empty counts as found and returns the empty
// text, not the fallback.
template <std::size_t N>
std::string code_of(const std::array<LabelCode, N>& table, const QString& label, const char* fallback) {
    const QByteArray utf8 = label.toUtf8();
    for (const auto& [text, code] : table) {
        if (std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())) == text) return std::string(code);
    }
    return fallback;
}

// Nested failures, outermost first.
void collect_messages(const std::exception_ptr& failure, QStringList& out) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        out << QString::fromUtf8(e.what());
        // The recursion runs inside the handler, while `e` is still alive. rethrow_if_nested does
        // nothing when there is no inner failure, which ends the chain; an exception not derived
        // from std::exception ends it too, with a fixed text.
        try {
            std::rethrow_if_nested(e);
        } catch (...) {
            collect_messages(std::current_exception(), out);
        }
    } catch (...) {
        out << QStringLiteral("Falha desconhecida.");
    }
}

}  // namespace

// An unknown label draws a continuous line, while an unknown marker label below gives no marker.
std::string line_style_code(const QString& label) { return code_of(LINE_STYLES_MAP, label, "-"); }

std::string marker_code(const QString& label) { return code_of(MARKERS_MAP, label, ""); }

bool is_fit_separator(const QString& entry) {
    const QByteArray utf8 = entry.toUtf8();
    for (const char* s : FIT_SEPARATORS) {
        if (utf8 == s) return true;
    }
    return false;
}

// The failure must not be null, since it is rethrown to be read. An outer "A" caused by an inner
// "B" gives "A", then "Causa: B" on the next line.
QString full_diagnostic(const std::exception_ptr& failure) {
    QStringList messages;
    collect_messages(failure, messages);
    QString text = messages.value(0);
    for (int i = 1; i < messages.size(); ++i) text += QStringLiteral("\nCausa: ") + messages[i];
    return text;
}

WorkspaceDialogs WorkspaceDialogs::native(QWidget* parent) {
    // The dialogs hold a guarded pointer, so one opened after the parent is gone gets a null
    // parent instead of a dangling one.
    QPointer<QWidget> owner(parent);
    WorkspaceDialogs d;
    d.error = [owner](const QString& title, const QString& text) { QMessageBox::critical(owner, title, text); };
    d.warning = [owner](const QString& title, const QString& text) { QMessageBox::warning(owner, title, text); };
    d.info = [owner](const QString& title, const QString& text) { QMessageBox::information(owner, title, text); };
    d.save_file = [owner](const QString& title, const QString& suffix, const QString& filters, const QString& start) {
        QFileDialog dialog(owner, title, QString(), filters);
        // `start` may be a folder or a suggested file. With "dados/curva.png" the dialog opens in
        // "dados" with "curva.png" filled in; a bare "curva.png" has the path "." and leaves the
        // dialog's folder alone.
        if (!start.isEmpty()) {
            const QFileInfo info(start);
            if (info.isDir()) {
                dialog.setDirectory(start);
            } else {
                if (!info.path().isEmpty() && info.path() != QStringLiteral(".")) dialog.setDirectory(info.path());
                dialog.selectFile(info.fileName());
            }
        }
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        // A cancelled dialog gives an empty string, which callers must take as no choice. The
        // default suffix is added to a name typed without one.
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    d.open_file = [owner](const QString& title, const QString& filters, const QString& start) {
        return QFileDialog::getOpenFileName(owner, title, start, filters);
    };
    d.open_files = [owner](const QString& title, const QString& filters, const QString& start) {
        return QFileDialog::getOpenFileNames(owner, title, start, filters);
    };
    return d;
}

// `parent` may be null: the workspace then has no panel, and no controls or shortcuts are wired.
// The canvas must exist before the three managers, which take it by reference. mark_panel_saved()
// comes last, so the settings found on opening count as saved.
PlotUI::PlotUI(MainMenu* parent, const QString& mode_)
    : QFrame(parent ? parent->centralWidget() : nullptr),
      app_parent(parent),
      mode(mode_),
      batch_engine(exp_engine) {
    setObjectName("plot_ui");
    setFrameShape(QFrame::NoFrame);
    dialogs = WorkspaceDialogs::native(this);
    jobs_ = new BackgroundJob(this);
    connect(jobs_, &BackgroundJob::busy_changed, this, &PlotUI::on_busy_changed);
    build_canvas();
    connect_controls();
    text_manager = std::make_unique<TextBoxManager>(*canvas, *figure);
    arrow_manager = std::make_unique<ArrowManager>(*canvas, *figure);
    curve_drag = std::make_unique<CurveDragManager>(*canvas);
    connect(this, &PlotUI::legend_picked, this, [this](figure::Axes* ax) { open_legend_editor(*ax); });
    mark_panel_saved();
}

PlotUI::~PlotUI() {
    // Work still running has no figure to draw on any more.
    delete jobs_;
    jobs_ = nullptr;
    // The override cursor belongs to the application, not to this widget, and would stay on screen
    // after the workspace is gone.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    // The managers listen to the canvas and the canvas refers to the figure: managers first,
    // then the widgets.
    curve_drag.reset();
    arrow_manager.reset();
    text_manager.reset();
    // Deleted by hand because Qt would delete the child widgets only in the base destructor, after
    // the members, and so after the figure that the canvas refers to.
    delete toolbar;
    delete canvas;
}

SidebarUI* PlotUI::sidebar() const { return app_parent ? app_parent->sidebar.data() : nullptr; }

void PlotUI::build_canvas() {
    // The figure comes first because the canvas keeps working on it; the canvas in turn must exist
    // before the toolbar.
    figure = std::make_unique<figure::Figure>(FIGURE_WIDTH_IN, FIGURE_HEIGHT_IN, FIGURE_DPI);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    canvas = new figure::FigureCanvas(*figure, this);
    canvas->setObjectName("canvas");
    canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The canvas has the only stretch in the column, so it takes the height left over by the fixed
    // toolbar strip.
    column->addWidget(canvas, 1);
    auto* strip = new QWidget(this);
    strip->setObjectName("toolbar_strip");
    strip->setAttribute(Qt::WA_TranslucentBackground);
    strip->setFixedHeight(TOOLBAR_STRIP_HEIGHT);
    auto* strip_line = new QHBoxLayout(strip);
    strip_line->setContentsMargins(0, 0, 0, 0);
    toolbar = new figure::NavigationToolbar(*canvas, strip);
    toolbar->setObjectName("toolbar");
    strip_line->addWidget(toolbar);
    build_busy_strip(strip);
    column->addWidget(strip);
    canvas->connect_event(figure::CanvasEventType::Pick, [this](const figure::CanvasEvent& e) { _on_legend_pick(e); });
    connect(toolbar, &figure::NavigationToolbar::message, this, [this](const QString& text) {
        if (app_parent) app_parent->statusBar()->showMessage(text, STATUS_MESSAGE_MS);
    });
}

void PlotUI::connect_controls() {
    SidebarUI* s = sidebar();
    // Without a panel nothing below is wired, including file dropping and the shortcuts.
    if (!s) return;
    // A name the panel does not have is skipped silently, so a renamed button loses its action
    // without an error.
    const auto wire = [s](const char* name, std::function<void()> action) {
        if (auto* button = s->control<controls::Button>(QString::fromLatin1(name))) button->set_action(std::move(action));
    };
    wire("plot_button", [this] { draw(); });
    wire("export_png", [this] { save_png(); });
    wire("export_pdf", [this] { save_pdf(); });
    wire("export_data_btn", [this] { save_figure_data(); });
    wire("save_proj_btn", [this] { save_project(); });
    wire("load_proj_btn", [this] { load_project(); });
    wire("quick_save_btn", [this] { quick_save(); });
    // sidebar() returned a panel, so the window is not null here.
    MainMenu* window = app_parent;
    wire("back_btn", [window] { window->back_to_home(); });
    wire("quick_2d_btn", [this] { convert_to_2d_map(); });
    wire("add_textbox_btn", [this] { _add_textbox(); });
    wire("add_arrow_btn", [this] { _start_arrow(); });
    wire("mosaic_button", [this] { draw_mosaic(); });
    wire("mosaic_clear_btn", [this] { _clear_canvas(); });
    if (mode == SidebarUI::THEORETICAL) wire("theo_calc_integral_btn", [this] { show_theoretical_integral(); });
    if (mode == SidebarUI::EXPERIMENTAL) {
        wire("load_data_btn", [this] { import_file(); });
        wire("calc_integral_btn", [this] { show_integral(); });
        wire("exp_calc_integral_btn", [this] { show_integral(); });
        wire("raman_deconv_btn", [this] { deconvolve_raman(); });
        wire("fit_report_btn", [this] { show_fit_report(); });
        wire("fit_report_menu_btn", [this] { show_fit_report(); });
        wire("export_fit_btn", [this] { export_fit_csv(); });
        wire("manual_baseline_btn", [this] { start_manual_baseline(); });
        wire("manual_baseline_apply_btn", [this] { apply_manual_baseline(); });
        wire("manual_baseline_clear_btn", [this] { clear_manual_baseline(); });
        wire("tl_add_file_btn", [this] { tl_add_file(); });
        wire("tl_clear_btn", [this] { tl_clear_files(); });
        wire("tl_average_btn", [this] { tl_plot_average(); });
        wire("tl_intra_btn", [this] { tl_plot_intra(); });
        wire("batch_add_btn", [this] { batch_add_sample(); });
        wire("batch_clear_btn", [this] { batch_clear(); });
        wire("batch_fit_btn", [this] { batch_fit_table(); });
        wire("batch_calib_btn", [this] { batch_calibration(); });
        wire("batch_spectra_btn", [this] { batch_spectra(); });
        if (app_parent) new DataFileDrop(app_parent, this, [this](const QString& path) { import_path(path); });
    }
    if (app_parent) shortcuts_ = WorkspaceShortcuts::bind(app_parent, this);
}

void PlotUI::refresh_canvas() {
    // A new drawing has new axes: the chosen log scales go onto them.
    toolbar->apply_scales();
    canvas->draw();
}

// Catches every exception, so none escapes into Qt's event loop. It covers only what runs before
// `action` returns; work that continues in the background must report its own failures.
void PlotUI::guarded(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        dialogs.error(QStringLiteral("Erro na Plotagem"), full_diagnostic(std::current_exception()));
    }
}

// Ignored while a job runs. The tests go from special to general: a theoretical expression
// starting with "mosaic(", in any case and after trimming, wins over the chosen graph type; then
// come the mosaic types; the rest is a single drawing.
void PlotUI::draw() {
    if (busy()) return;
    SidebarUI* s = sidebar();
    if (mode == SidebarUI::THEORETICAL && s) {
        if (auto* entry = s->control<controls::Entry>("expression_entry")) {
            const QString text = entry->get().trimmed();
            if (text.startsWith(QStringLiteral("mosaic("), Qt::CaseInsensitive)) {
                _draw_mosaic_from_expr(text);
                return;
            }
        }
    }
    auto* type_box = s ? s->control<controls::ComboBox>("graph_type") : nullptr;
    const QString graph_type = type_box ? type_box->get() : QString();
    // Both tests are needed to pick out the real layouts: "Mosaico 2×3" passes, while the
    // separator row of the list begins with dashes and falls through to the ordinary drawing.
    if (graph_type.startsWith(QStringLiteral("Mosaico")) && graph_type.contains(QChar(0x00D7))) {
        draw_mosaic();
        return;
    }
    // The drawing clears the figure itself once its panel has been evaluated (and its fit is
    // ready), so a failure leaves the previous figure on screen and in every export.
    guarded([this] {
        if (mode == SidebarUI::THEORETICAL) {
            draw_theoretical();
            // Reached only when the drawing did not throw, so a failure goes straight to the
            // dialog without a repaint.
            refresh_canvas();
        } else {
            draw_experimental();
        }
    });
}

void PlotUI::_overlay_draw() {
    // Checked here as well as in draw(), so that a call ignored while busy does not leave the
    // overlay box ticked.
    if (busy()) return;
    if (SidebarUI* s = sidebar()) {
        if (auto* box = s->control<controls::CheckBox>("overlay_mode")) box->set(true);
    }
    draw();
}

void PlotUI::_toggle_or_mosaic() {
    SidebarUI* s = sidebar();
    // With the mosaic section closed, the call only toggles it, and a later call with it open
    // draws. Without a panel it draws at once.
    if (s && !s->_mosaic_expanded()) {
        s->_toggle_mosaic();
        return;
    }
    draw_mosaic();
}

void PlotUI::_clear_canvas() {
    figure->clear();
    forget_annotations();
    // Comes last, so the repaint shows the emptied figure.
    refresh_canvas();
}

// Reacts to a double click with the left button or a click with the right one, and to legends
// only; other picks return null. The result is the axes announced through legend_picked, which the
// constructor connects to the legend editor.
figure::Axes* PlotUI::_on_legend_pick(const figure::CanvasEvent& event) {
    auto* legend = dynamic_cast<figure::Legend*>(event.artist);
    if (!legend) return nullptr;
    if (!((event.button == 1 && event.dblclick) || event.button == 3)) return nullptr;
    figure::Axes* owner = legend->axes();
    // A legend that does not know its axes is looked up among the figure's axes. If none claims
    // it, the first axes is used, so null remains only for a figure without axes.
    if (!owner) {
        for (const auto& ax : figure->axes()) {
            if (ax->get_legend() == legend) {
                owner = ax.get();
                break;
            }
        }
    }
    if (!owner && !figure->axes().empty()) owner = figure->axes().front().get();
    if (owner) emit legend_picked(owner);
    return owner;
}

}  // namespace velorim::ui
