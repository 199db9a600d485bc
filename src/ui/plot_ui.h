#pragma once
// PlotUI: the plot workspace of an open environment. It owns the figure with its canvas and
// toolbar and the engines, turns the panel's buttons and the keyboard shortcuts into actions,
// and draws what the panel describes. It finds the panel through its main window's `sidebar`.
// The actions are split by workflow: plot_ui_theoretical.cpp, plot_ui_mosaic.cpp,
// plot_ui_styling.cpp, plot_ui_project_io.cpp, plot_ui_experimental.cpp (the measured signal
// and its fits), plot_ui_analysis.cpp (import, total area, deconvolution), plot_ui_baseline.cpp
// (the manual baseline) and plot_ui_busy.cpp (long work off the UI thread).
#include "core/batch/batch_engine.h"
#include "core/experimental/experimental_engine.h"
#include "core/experimental/report/fit_record.h"
#include "core/expr/parameter_map.h"
#include "figure/figure.h"
#include "figure/widgets/figure_canvas.h"
#include "figure/widgets/navigation_toolbar.h"
#include "plot/plot_engine.h"
#include "ui/background_job.h"
#include "ui/file_folders.h"
#include "ui/panel_tables.h"
#include "core/project/project_file.h"
#include "ui/arrow_manager.h"
#include "ui/curve_drag_manager.h"
#include "ui/project_extras.h"
#include "ui/text_manager.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velorim::ui {

class FitReportDialog;
class LegendEditor;
struct ExperimentalPlan;
struct ExperimentalFit;
class MainMenu;
class SidebarUI;
class WorkspaceShortcuts;

// Experimental curve styles and markers: list label -> drawing code.
inline constexpr const auto& LINE_STYLES_MAP = LINE_STYLES;
inline constexpr const auto& MARKERS_MAP = MARKERS;
// Entries of the fit list that name no single model.
extern const std::array<const char*, 10> FIT_SEPARATORS;
// Unknown labels: a solid line, no marker.
std::string line_style_code(const QString& label);
std::string marker_code(const QString& label);
bool is_fit_separator(const QString& entry);

// The failure's message followed by the messages of the failures nested inside it, one per line.
QString full_diagnostic(const std::exception_ptr& failure);

// The modal dialogs of the workspace; tests replace them.
struct WorkspaceDialogs {
    std::function<void(const QString& title, const QString& text)> error;
    std::function<void(const QString& title, const QString& text)> warning;
    std::function<void(const QString& title, const QString& text)> info;
    // An empty path means cancelled. `filters` as Qt writes them ("PNG (*.png);;Todos (*.*)").
    // `start`: the folder to open in, or a suggested file inside it (empty: the dialog's own choice).
    std::function<QString(const QString& title, const QString& default_suffix, const QString& filters,
                          const QString& start)>
        save_file;
    std::function<QString(const QString& title, const QString& filters, const QString& start)> open_file;
    // Several files at once; empty when cancelled.
    std::function<QStringList(const QString& title, const QString& filters, const QString& start)> open_files;
    static WorkspaceDialogs native(QWidget* parent);
};

// One panel of a mosaic.
struct MosaicPanel {
    std::string graph_type;
    std::vector<std::string> expressions;
    std::string title;
    expr::ParameterMap params;
};

class PlotUI : public QFrame {
    Q_OBJECT
public:
    static constexpr double FIGURE_WIDTH_IN = 10.0;
    static constexpr double FIGURE_HEIGHT_IN = 7.0;
    static constexpr double FIGURE_DPI = 100.0;
    static constexpr int TOOLBAR_STRIP_HEIGHT = 30;
    static constexpr int STATUS_MESSAGE_MS = 8000;

    PlotUI(MainMenu* parent, const QString& mode = QStringLiteral("theoretical"));
    ~PlotUI() override;

    MainMenu* app_parent;
    QString mode;
    plot::PlotEngine plot_engine;
    experimental::ExperimentalEngine exp_engine;
    batch::BatchEngine batch_engine;
    QString last_saved_file;
    QString _exp_file;
    QStringList _tl_files;

    std::unique_ptr<figure::Figure> figure;
    figure::FigureCanvas* canvas = nullptr;
    figure::NavigationToolbar* toolbar = nullptr;

    std::unique_ptr<TextBoxManager> text_manager;
    std::unique_ptr<ArrowManager> arrow_manager;
    std::unique_ptr<CurveDragManager> curve_drag;

    WorkspaceDialogs dialogs;

    // The panel of the same environment (null once the main window dropped it).
    SidebarUI* sidebar() const;

    void connect_controls();
    void draw();
    void _overlay_draw();
    void _toggle_or_mosaic();
    void _add_textbox();
    void _start_arrow();
    void _clear_canvas();
    // Draws the text boxes and arrows again on `ax` (the main axes of a new drawing); every
    // drawing routine calls it after labels and style.
    void render_annotations(figure::Axes& ax);
    // Drops every text box and arrow (a figure that starts without annotations).
    void forget_annotations();
    // The axes whose legend the event picked, when the click opens the legend editor.
    figure::Axes* _on_legend_pick(const figure::CanvasEvent& event);
    void open_legend_editor(figure::Axes& ax);
    // The legend editor while it is open.
    QPointer<LegendEditor> legend_editor;

    // Theoretical drawing: a failure leaves the figure as it was.
    void draw_theoretical();
    void show_theoretical_integral();
    void convert_to_2d_map();

    // Mosaics.
    void draw_mosaic();
    void _draw_mosaic_from_expr(const QString& expr_raw);
    static std::vector<std::string> _split_mosaic_tokens(const std::string& text);

    // Styling.
    void _apply_labels(figure::Axes& ax, SidebarUI* s);
    void apply_style(figure::Axes& ax, SidebarUI* s);

    // Experimental drawing: reads the panel, processes the selected columns, fits off the UI
    // thread when a model is chosen, then draws (on the UI thread) replacing the figure unless
    // overlay is on. The figure stays as it was until the drawing is ready.
    void draw_experimental();

    // Analysis actions of the experimental environment.
    void import_file();
    // Reads `path` off the UI thread and, when it loads, makes it the data file. A file that
    // does not load leaves the table, `_exp_file` and the selectors as they were.
    // `after` runs once the file is the data file (a reopened project picks its columns then).
    void import_path(const QString& path, std::function<void()> after = {});
    void show_integral();
    void deconvolve_raman();
    // The area last shown by show_integral (for scripts).
    std::optional<double> last_integral;

    // The fit report (plot_ui_fit_report.cpp): the last fit drawn — a catalogue model, a search's
    // winner, a thermal-lens fit or a deconvolution — in a window beside the figure that follows
    // each new fit, and its CSV export.
    std::shared_ptr<const experimental::FitRecord> last_fit;
    QPointer<FitReportDialog> fit_report_dialog;
    void show_fit_report();
    void export_fit_csv();
    // A model the last search tried, fitted on its own to the same samples and drawn in place of
    // the search's choice; the report keeps the search's table.
    void draw_tried_model(const std::string& model);

    // Manual baseline.
    std::vector<std::pair<double, double>> _baseline_pts;
    bool _baseline_mode = false;
    std::optional<int> _baseline_cid;
    std::vector<std::shared_ptr<figure::Line2D>> _baseline_artists;
    void start_manual_baseline();
    void _baseline_click(const figure::CanvasEvent& event);
    // Enter while marking: clicks stop being recorded, the points stay.
    void leave_baseline_mode();
    void apply_manual_baseline();
    void clear_manual_baseline();

    // Thermal-lens averaging: over the listed files, and over the cycles of the imported file.
    void tl_add_file();
    void tl_clear_files();
    void tl_plot_average();
    void tl_plot_intra();

    // The batch of samples: added from files, fitted together, compared in three figures.
    void batch_add_sample();
    void batch_clear();
    // Fits every sample with the panel's model off the UI thread, then runs `then` on it.
    void _batch_fit(const std::function<void()>& then);
    void batch_fit_table();
    void batch_calibration();
    void batch_spectra();
    void _batch_update_label();

    // Long work (fits, big reads) runs one at a time off the UI thread.
    bool busy() const { return jobs_->busy(); }
    void cancel_background();
    // Blocks until the running work has been drawn (scripts and tests).
    void wait_idle();
    BackgroundJob& jobs() { return *jobs_; }
    QLabel* busy_label = nullptr;
    QPushButton* busy_cancel_btn = nullptr;
    QProgressBar* busy_progress = nullptr;
    // The file dialogs: they open where the last file of their kind was chosen, a save suggesting
    // a name from the figure title or the project name. The chosen folder is remembered.
    QString ask_save_path(FileKind kind, const QString& title, const QString& suffix, const QString& filters);
    QString ask_open_path(FileKind kind, const QString& title, const QString& filters);
    FileFolders& file_folders();

    // Several files at once; empty when cancelled.
    std::function<QStringList(const QString& title, const QString& filters, const QString& start)> open_files;
    // A drawn figure not exported or saved with its project since it changed, or panel settings
    // that differ from the last saved or opened project (from the fresh panel when none).
    bool has_unsaved_work();

    // Export and project files.
    void save_png();
    void save_pdf();
    // The plotted numbers: every labelled line as CSV, or the whole figure's description as JSON
    // when the chosen name ends in .json.
    void save_figure_data();
    void save_project();
    void quick_save();
    void _write_project(const QString& path);
    // The object _write_project writes.
    project::Json project_object(const QString& path);
    void load_project();
    // Applies a project object to the panel (what opening a file does after reading it);
    // `project_path` is where it was read from. Malformed extra parts are named in one warning.
    void apply_project(const project::Json& project, const QString& project_path = {});
    // The parts of the project's trailing "velorim" key, in the order they are applied, for the
    // project file at `project_path`. A new kind of saved state adds one part here.
    std::vector<project::ExtraPart> project_parts(const QString& project_path);
    // Every value-holding panel control that the standard keys do not hold, by its name.
    project::ExtraPart _controls_part();
    // The experimental data file (beside the project when it can be) and its chosen columns;
    // reopening imports it again, or says which file is missing.
    project::ExtraPart _data_part(const QString& project_path);
    project::ExtraPart _annotations_part();
    // The toolbar's axis scales: {"xscale": "linear"|"log", "yscale": ...}.
    project::ExtraPart _view_part();
    // Reads `path` and applies it; the failure's message when it cannot be read.
    std::optional<QString> _load_project_file(const QString& path);

signals:
    // A legend was double-clicked or right-clicked: the editor for its axes should open.
    void legend_picked(velorim::figure::Axes* axes);

private:
    void build_canvas();
    void build_busy_strip(QWidget* strip);
    void on_busy_changed(bool busy);
    void render_experimental(const ExperimentalPlan& plan, const ExperimentalFit& fit);
    // Fits plan.fit_type off the UI thread and draws; `search` is the record of the search a
    // tried model comes from.
    void fit_and_render(std::shared_ptr<const ExperimentalPlan> plan,
                        std::shared_ptr<const experimental::FitRecord> search = nullptr);
    // A new fit (or none, for a drawing without one) becomes the report's.
    void set_last_fit(std::shared_ptr<const experimental::FitRecord> record,
                      std::shared_ptr<const ExperimentalPlan> plan = nullptr);
    void release_baseline_handler();
    void draw_batch_table();
    void draw_batch_calibration();
    // Shows the text of the count label for n marked points.
    void show_baseline_count();
    void refresh_canvas();
    // Runs `action`; a failure is shown in the "Erro na Plotagem" dialog.
    void guarded(const std::function<void()>& action);
    void guarded_write(const std::function<void()>& write);
    void draw_mosaic_panels(std::vector<MosaicPanel> panels, int rows, int cols, const std::array<double, 4>& bounds,
                            bool share_x, bool share_y, bool section);

    // The panel as the project file would hold it.
    std::string panel_snapshot();
    void mark_panel_saved();
    void mark_figure_saved();

    QPointer<WorkspaceShortcuts> shortcuts_;
    std::shared_ptr<const ExperimentalPlan> last_fit_plan_;
    BackgroundJob* jobs_ = nullptr;
    std::string saved_panel_;
    FileFolders own_folders_;
    std::uint64_t saved_figure_revision_ = 0;
};

}  // namespace velorim::ui
