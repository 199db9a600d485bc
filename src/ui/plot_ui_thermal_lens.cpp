// Thermal-lens averaging in the window: a list of files averaged point by point with a ±σ band
// and a fit of the mean, and the mean chopper cycle of the imported file. The files are read
// beside the imported table, which stays what the selectors name; the reading and the fits run
// off the UI thread.
#include "base/error.h"
#include "core/experimental/averaging/tl_average.h"
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "core/experimental/report/fit_record.h"
#include "figure/axes.h"
#include "figure/figure.h"
#include "plot/signal_renderers.h"
#include "plot/thermal_lens_renderers.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"

#include <cstdio>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr const char* kAddTitle = "Adicionar arquivo de Lente Térmica";
constexpr const char* kAverageError = "Erro na Média TL";
constexpr const char* kIntraError = "Erro na Média TL Intra-Arquivo";
constexpr const char* kAveragingStatus = "Calculando a média…";
// This text and the next are compared with the fit_type selector's text and then passed to
// fit_thermal_lens_robust as the model name, so one spelling has to serve both uses.
constexpr const char* kOffsetModel = "Lente Térmica + Offset";
constexpr const char* kSimpleModel = "Lente Térmica (Shen)";
constexpr double kTitleFontPt = 12.0;
constexpr double kTitlePadPt = 10.0;

// Only 1 takes the singular; an empty list reads "0 arquivos carregados".
QString count_label(int n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" arquivo carregado") : QStringLiteral(" arquivos carregados"));
}

// The fit the model choice asks for on the mean of the files.
enum class AverageFit { robust, shen_full, catalogue, none };

// The kind selects which fitter runs, and model is the name handed to it. A default-constructed
// choice means no fit.
struct AverageFitChoice {
    AverageFit kind = AverageFit::none;
    std::string model;
};

// Maps the text of the fit selector to a fitter. The fixed names are tested before the catalogue
// lookup, so they win over a catalogue entry of the same name, and a name that matches nothing
// gives no fit.
AverageFitChoice average_fit_choice(const std::string& choice) {
    // "Nenhum" does not mean a bare mean here: it shares the offset model with the smart and
    // automatic choices, so an average with the selector untouched is still fitted.
    if (choice == "Nenhum" || choice == kOffsetModel || choice == experimental::kSmartFit ||
        choice == experimental::kAutomaticFit) {
        return {AverageFit::robust, kOffsetModel};
    }
    if (choice == kSimpleModel) return {AverageFit::robust, kSimpleModel};
    if (choice == experimental::kShenFullName) return {AverageFit::shen_full, std::string(experimental::kShenFullName)};
    if (experimental::model_by_name(choice)) return {AverageFit::catalogue, choice};
    return {};
}

// A 0-based column index written as a whole number.
std::size_t column_index(const SidebarUI* s, const char* name, int fallback) {
    // The fallback serves only a sidebar without this control. Text that is present but unusable
    // throws instead, so a typing error cannot quietly average another column.
    if (!has(s, name)) return static_cast<std::size_t>(fallback);
    const auto v = whole(text(s, name));
    // Negatives are refused before the cast below, where -1 would wrap to the largest std::size_t.
    if (!v || *v < 0) {
        throw Error("Índice de coluna inválido: \"" + utf8(text(s, name).trimmed()) + "\" (use um número inteiro a partir de 0).");
    }
    return static_cast<std::size_t>(*v);
}

// Carries everything from the worker to the drawing step. The worker runs one fitter per job, so
// at most one of thermal_lens and catalogue is filled, and both stay empty when no fit was made.
struct FileAverageOutcome {
    experimental::FileAverage average;
    AverageFitChoice choice;
    std::optional<experimental::ThermalLensFit> thermal_lens;
    std::optional<experimental::FitResult> catalogue;
    // Stays empty for the full Shen fit, whose drawing uses the fit's own equation and r2 instead.
    std::string result_text;
    std::optional<std::string> fit_error;
    std::shared_ptr<const experimental::FitRecord> record;
};

// The pattern must hold exactly one conversion, %zu, to match the std::size_t argument. snprintf
// cuts a result longer than 127 bytes rather than overrunning the buffer.
std::string format_count(const char* pattern, std::size_t n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

// Replaces the whole figure with a single axes, draws the mean first and then at most one fit or
// failure note over it. The caller relies on that axes being the last one in the figure.
void draw_file_average_figure(figure::Figure& fig, const FileAverageOutcome& out, bool show_band) {
    fig.clear();
    figure::Axes& ax = fig.add_subplot<figure::Axes>(1, 1, 0);
    const auto& avg = out.average;
    plot::draw_file_average(ax, avg.x, avg.mean, avg.std_dev, avg.n_files, show_band);
    // Tested before the results because formatting the text can throw after thermal_lens has been
    // stored, which leaves both set; the failure note then takes precedence.
    if (out.fit_error) {
        plot::draw_fit_failure(ax, *out.fit_error);
    } else if (out.thermal_lens && out.choice.kind == AverageFit::shen_full) {
        plot::draw_shen_fit(ax, avg.x, out.thermal_lens->func, out.thermal_lens->params, out.thermal_lens->r2,
                            out.thermal_lens->equation);
    } else if (out.thermal_lens) {
        plot::draw_thermal_lens_average_fit(ax, avg.x, avg.mean, *out.thermal_lens, out.result_text);
    } else if (out.catalogue && !out.catalogue->popt.empty()) {
        plot::draw_catalogue_average_fit(ax, avg.x, out.catalogue->func, out.catalogue->popt, out.catalogue->name,
                                         out.catalogue->r2, out.result_text);
    }
}

}  // namespace

void PlotUI::tl_add_file() {
    const QString path = ask_open_path(FileKind::data, QString::fromUtf8(kAddTitle), QString::fromUtf8(DATA_FILE_FILTERS));
    // An empty path means no file was chosen, and the list and its label stay as they are. Nothing
    // here compares paths, so choosing the same file twice lists and counts it twice.
    if (path.isEmpty()) return;
    _tl_files.append(path);
    // The label is optional: without a sidebar or the control, the list has still been changed and
    // only the display is skipped.
    if (auto* label = sidebar() ? sidebar()->control<controls::Label>("tl_files_label") : nullptr) {
        label->set(count_label(static_cast<int>(_tl_files.size())));
    }
}

void PlotUI::tl_clear_files() {
    _tl_files.clear();
    if (auto* label = sidebar() ? sidebar()->control<controls::Label>("tl_files_label") : nullptr) {
        label->set(count_label(0));
    }
}

// Works in three stages: the controls are read and checked here, a job reads the files and fits
// the mean, and the delivery it returns draws the result. The worker never reads a control, so all
// settings must be gathered before the job starts.
void PlotUI::tl_plot_average() {
    if (busy()) return;
    SidebarUI* s = sidebar();
    if (_tl_files.isEmpty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Adicione ao menos 1 arquivo TL."));
        return;
    }
    std::size_t col_x = 0, col_y = 1;
    double geo_m = DEFAULT_GEOMETRY_M, geo_V = DEFAULT_GEOMETRY_V;
    std::optional<double> geo_M, beam;
    AverageFitChoice choice;
    try {
        col_x = column_index(s, "tl_col_x", 0);
        col_y = column_index(s, "tl_col_y", 1);
        choice = average_fit_choice(utf8(text(s, "fit_type", QStringLiteral("Nenhum"))));
        // The geometry boxes are read only for the full Shen fit, so bad text in them cannot block
        // another model. The values m and V have defaults to fall back on, while M and the beam
        // radius may reach the fit empty.
        if (choice.kind == AverageFit::shen_full) {
            geo_m = decimal(text(s, "batch_geo_m")).value_or(DEFAULT_GEOMETRY_M);
            geo_M = optional_number(s, "batch_geo_M", "M");
            geo_V = decimal(text(s, "batch_geo_V")).value_or(DEFAULT_GEOMETRY_V);
            beam = optional_number(s, "batch_beam_radius", "o raio do feixe");
        }
    } catch (const std::exception& e) {
        // Rejected settings end here, before a job exists and with the current figure untouched.
        dialogs.error(QString::fromUtf8(kAverageError), QString::fromUtf8(e.what()));
        return;
    }
    // The job gets its own UTF-8 copy of the paths, so adding or clearing files while it runs does
    // not change what is averaged.
    std::vector<std::string> files;
    for (const QString& f : _tl_files) files.push_back(utf8(f));
    const bool show_band = ticked(s, "tl_show_std", true);

    jobs_->start(
        QString::fromUtf8(kAveragingStatus),
        [=, this](BackgroundJob::Context&) -> BackgroundJob::Delivery {
            // Shared ownership lets the result outlive the worker function and travel inside the
            // returned delivery without copying the averaged vectors.
            auto out = std::make_shared<FileAverageOutcome>();
            out->choice = choice;
            // Read beside the imported table: after an average, the next drawing still shows the
            // file the selectors name.
            out->average = experimental::ExperimentalEngine{}.average_tl_files(files, col_x, col_y);
            const auto& avg = out->average;
            // Only the fit is guarded here. An exception from reading or averaging the files
            // leaves the worker and reaches the failure handler below, whereas a failed fit still
            // lets the mean be drawn.
            try {
                switch (choice.kind) {
                    case AverageFit::robust:
                        out->thermal_lens = experimental::fit_thermal_lens_robust(avg.x, avg.mean, choice.model);
                        out->result_text = experimental::format_tl_result(out->thermal_lens->params, out->thermal_lens->r2,
                                                                          choice.model, out->thermal_lens->extra);
                        break;
                    case AverageFit::shen_full:
                        out->thermal_lens = experimental::fit_shen_full(avg.x, avg.mean, geo_m, geo_M, geo_V, beam);
                        break;
                    case AverageFit::catalogue:
                        out->catalogue = experimental::apply_fit(avg.x, avg.mean, choice.model);
                        // The catalogue may give no result, or one without parameters. Either way
                        // there is no text, no curve and no record, just the mean.
                        if (out->catalogue && !out->catalogue->popt.empty()) {
                            out->result_text = experimental::format_result(out->catalogue->name, out->catalogue->popt,
                                                                           out->catalogue->r2);
                        }
                        break;
                    case AverageFit::none: break;
                }
            } catch (const std::exception& e) {
                // A failed catalogue fit draws nothing; the thermal-lens ones say why on the plot.
                if (choice.kind != AverageFit::catalogue) out->fit_error = e.what();
                // Drops a result stored before its formatting threw; otherwise the curve would be
                // drawn and recorded although the step had failed.
                out->catalogue.reset();
            }
            // The record is built from the same mean the fit used, and stays null when there is no
            // fit to describe.
            if (out->thermal_lens) {
                out->record = std::make_shared<const experimental::FitRecord>(
                    experimental::thermal_lens_record(*out->thermal_lens, avg.x, avg.mean));
            } else if (out->catalogue && !out->catalogue->popt.empty()) {
                out->record = std::make_shared<const experimental::FitRecord>(
                    experimental::catalogue_record(*out->catalogue, avg.x, avg.mean));
            }
            return [this, out, show_band] {
                guarded([&] {
                    draw_file_average_figure(*figure, *out, show_band);
                    // Valid only after the call above, which has just added the figure's one axes.
                    figure::Axes& ax = *figure->axes().back();
                    _apply_labels(ax, sidebar());
                    // Set after _apply_labels, so this title stands even if that call writes one.
                    // Styling follows once all the texts are in place, and the canvas is refreshed
                    // after that.
                    ax.set_title(format_count("Lente Térmica — Média de %zu medição(ões)", out->average.n_files),
                                 kTitleFontPt, kTitlePadPt);
                    apply_style(ax, sidebar());
                    refresh_canvas();
                    // Comes last, so an exception during drawing skips it and the record of the
                    // earlier fit is kept.
                    set_last_fit(out->record);
                });
            };
        },
        [this](std::exception_ptr failure) {
            dialogs.error(QString::fromUtf8(kAverageError), full_diagnostic(failure));
        });
}

// Averages the cycles inside the one imported file, using the columns chosen in the graph tab; the
// list of added files plays no part. It follows the same stages as tl_plot_average, but without a
// fit.
void PlotUI::tl_plot_intra() {
    if (busy()) return;
    SidebarUI* s = sidebar();
    if (_exp_file.isEmpty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Carregue um arquivo de dados primeiro (aba Gráfico)."));
        return;
    }
    const QString col_x = text(s, "col_x_selector"), col_y = text(s, "col_y_selector");
    if (col_x.isEmpty() || col_y.isEmpty()) {
        dialogs.error(QString::fromUtf8(kIntraError), QStringLiteral("Selecione as colunas X e Y na aba Gráfico."));
        return;
    }
    std::vector<double> x, y;
    try {
        // The columns are fetched before the job starts, so the worker handles its own data and
        // never touches the shared engine.
        std::tie(x, y) = exp_engine.get_data_xy(utf8(col_x), utf8(col_y));
    } catch (const std::exception& e) {
        dialogs.error(QString::fromUtf8(kIntraError), QString::fromUtf8(e.what()));
        return;
    }
    // Empty or not a whole number: every whole cycle of the record.
    std::optional<long> n_cycles;
    if (const auto n = whole(text(s, "tl_n_cycles").trimmed())) n_cycles = *n;
    const bool normalize = ticked(s, "tl_intra_normalize", true);
    const bool show_band = ticked(s, "tl_show_std", true);
    // The vectors are moved into one shared pair, since [=] would otherwise copy both whole
    // columns into the job. x and y must not be used after this.
    auto signal = std::make_shared<std::pair<std::vector<double>, std::vector<double>>>(std::move(x), std::move(y));

    jobs_->start(
        QString::fromUtf8(kAveragingStatus),
        [=, this](BackgroundJob::Context&) -> BackgroundJob::Delivery {
            auto avg = std::make_shared<experimental::CycleAverage>(
                experimental::average_tl_intra(signal->first, signal->second, n_cycles, normalize));
            return [this, avg, normalize, show_band] {
                guarded([&] {
                    // Clearing waits until the average exists, so a failed calculation leaves the
                    // previous plot on screen.
                    figure->clear();
                    figure::Axes& ax = figure->add_subplot<figure::Axes>(1, 1, 0);
                    plot::draw_cycle_average(ax, avg->t, avg->mean, avg->std_dev, avg->n_cycles, show_band);
                    _apply_labels(ax, sidebar());
                    // These two replace whatever _apply_labels wrote: the x axis now shows time
                    // within a cycle, not the imported column, and the y text depends on the
                    // normalisation.
                    ax.set_xlabel("Tempo (relativo ao início do ciclo)");
                    ax.set_ylabel(normalize ? "Intensidade normalizada" : "Intensidade");
                    char title[160];
                    // %.4g keeps four significant digits, so a period of 0.0123456 is shown as
                    // 0.01235.
                    std::snprintf(title, sizeof title, "Média Intra-Arquivo  |  Período detectado: %.4g s  |  %zu ciclos",
                                  avg->period, avg->n_cycles);
                    ax.set_title(title);
                    apply_style(ax, sidebar());
                    refresh_canvas();
                    char info[200];
                    std::snprintf(info, sizeof info, "Período detectado: %.4g s\nCiclos usados:     %zu\nNormalizado:       %s",
                                  avg->period, avg->n_cycles, normalize ? "Sim" : "Não");
                    // Opened after the refresh, so the message comes once the new plot is in
                    // place.
                    dialogs.info(QStringLiteral("Média TL Intra"), QString::fromUtf8(info));
                });
            };
        },
        [this](std::exception_ptr failure) {
            dialogs.error(QString::fromUtf8(kIntraError), full_diagnostic(failure));
        });
}

}  // namespace velorim::ui
