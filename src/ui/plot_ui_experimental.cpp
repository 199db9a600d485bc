// Experimental drawing: the panel read into one plan, the selected columns through the shared
// processing chain, the fit off the UI thread, then the data line, the fit with its box, the
// derived curves, labels and style, drawn on the UI thread.
#include "base/error.h"
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/thermal_lens.h"
#include "core/experimental/report/fit_record.h"
#include "core/experimental/signal/signal_chain.h"
#include "plot/residual_panel.h"
#include "plot/signal_renderers.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"
#include "ui/signal_panel.h"
#include "ui/theoretical_reading.h"

#include <limits>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr const char* kNoColumn = "--";
// Matched as a substring of the fit type, so any model whose name contains it gets the thicker
// data line: with the fallback width of 2.0 the line becomes 3.2 pt.
constexpr const char* kThermalLensMark = "Lente Térmica";
constexpr double kThermalLensExtraWidthPt = 1.2;
constexpr const char* kFittingStatus = "Ajustando…";

}  // namespace

// Everything one drawing reads from the panel, read once before any work starts.
struct ExperimentalPlan {
    // Samples after clipping, baseline, smoothing and the rest of the chain; the fit, the data
    // line and the residuals all read these same values.
    experimental::ProcessedSignal signal;
    bool overlay = false;
    bool residuals = false;
    plot::DataLineStyle line;
    std::string fit_type;
    // The geometry fields and the beam radius are filled from the panel only for the full Shen
    // fit; for other fit types they keep these initial values and are not used.
    double geo_m = DEFAULT_GEOMETRY_M;
    std::optional<double> geo_M;
    double geo_V = DEFAULT_GEOMETRY_V;
    std::optional<double> beam_radius;
};

// What the worker hands to the drawing step. The full Shen path fills shen or shen_error, the
// other path fills catalogue, and a default-constructed value means that only the data and its
// derived curves are drawn.
struct ExperimentalFit {
    std::optional<experimental::FitResult> catalogue;
    std::string result_text;
    std::optional<experimental::ThermalLensFit> shen;
    std::optional<std::string> shen_error;
    // Stays null when no fit was obtained; set_last_fit then receives null, which clears the
    // stored plan too and closes an open report window.
    std::shared_ptr<const experimental::FitRecord> record;
};

namespace {

double number_or(const SidebarUI* s, const char* name, double fallback) {
    return decimal(text(s, name)).value_or(fallback);
}

bool is_search(const std::string& fit_type) {
    return fit_type == experimental::kSmartFit || fit_type == experimental::kAutomaticFit;
}

// The searches are tested first, so they count as fits whatever the separator test says of their
// labels; for other labels, everything but a separator is taken as a model.
bool wants_catalogue_fit(const std::string& fit_type) {
    return is_search(fit_type) || !is_fit_separator(QString::fromStdString(fit_type));
}

// What the report shows of the fit: a model tried by a search keeps the search's table.
std::shared_ptr<const experimental::FitRecord> catalogue_record(const ExperimentalPlan& plan,
                                                                const experimental::FitResult& fit,
                                                                const experimental::FitRecord* search) {
    // The search name is passed on only when the plan itself asked for a search; a single model
    // gets an empty string there.
    auto record = std::make_shared<experimental::FitRecord>(experimental::catalogue_record(
        fit, plan.signal.x, plan.signal.y, is_search(plan.fit_type) ? plan.fit_type : std::string()));
    // Copying the table of tried models keeps `tried` filled in the new record, which
    // draw_tried_model requires, so another model can be picked from the report afterwards.
    if (search) {
        record->search = search->search;
        record->tried = search->tried;
        record->winner = search->winner;
    }
    return record;
}

}  // namespace

// Checks the input, reads the panel into a plan, then either draws at once when there is nothing
// to fit or passes the plan to fit_and_render. Each early return comes before the figure is
// touched, so a refused drawing leaves the previous one in place.
void PlotUI::draw_experimental() {
    SidebarUI* s = sidebar();
    if (_exp_file.isEmpty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Carregue um arquivo de dados primeiro."));
        return;
    }
    const QString col_x = text(s, "col_x_selector");
    const QString col_y = text(s, "col_y_selector");
    if (col_x.isEmpty() || col_y.isEmpty() || col_x == kNoColumn) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Selecione as colunas X e Y."));
        return;
    }
    auto [x, y] = exp_engine.get_data_xy(utf8(col_x), utf8(col_y));

    experimental::SignalChainSettings chain;
    read_clip_and_baseline(s, chain);
    // Has to run before process_signal, which takes x and y by move; after that only plan.signal
    // holds the samples.
    if (clip_keeps_nothing(x, y, chain)) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Nenhum ponto no intervalo escolhido."));
        return;
    }
    chain.normalization = utf8(text(s, "norm_type", QStringLiteral("Nenhuma")));
    // Left unticked, the window keeps the default of SignalChainSettings; the slider value is not
    // read at all.
    if (ticked(s, "apply_smooth")) chain.smoothing_window = static_cast<long>(slider(s, "smooth_window", 11));
    chain.derivative = ticked(s, "show_derivative");
    chain.running_integral = ticked(s, "show_integral");

    ExperimentalPlan plan;
    plan.signal = experimental::process_signal(std::move(x), std::move(y), chain);
    plan.overlay = ticked(s, "overlay_mode");
    plan.residuals = ticked(s, "show_residuals");
    plan.fit_type = utf8(text(s, "fit_type", QStringLiteral("Nenhum")));
    plan.line.width_pt = slider(s, "linewidth_slider", 2.0);
    if (plan.fit_type.find(kThermalLensMark) != std::string::npos) plan.line.width_pt += kThermalLensExtraWidthPt;
    // An absent list reads as an unknown label: solid line, no marker.
    plan.line.linestyle = line_style_code(text(s, "exp_line_style"));
    plan.line.marker = marker_code(text(s, "exp_marker"));
    plan.line.marker_size_pt = number_or(s, "exp_marker_size", 6.0);
    plan.line.label = utf8(text(s, "legend_label", QStringLiteral("Dados")));
    const QString color = text(s, "exp_color_entry").trimmed();
    // An empty entry leaves the colour at the default of DataLineStyle instead of passing an empty
    // colour name to the plot.
    if (!color.isEmpty()) plan.line.color = utf8(color);
    if (plan.fit_type == experimental::kShenFullName) {
        plan.geo_m = number_or(s, "batch_geo_m", DEFAULT_GEOMETRY_M);
        plan.geo_M = optional_number(s, "batch_geo_M", "M");
        plan.geo_V = number_or(s, "batch_geo_V", DEFAULT_GEOMETRY_V);
        plan.beam_radius = optional_number(s, "batch_beam_radius", "o raio do feixe");
    }

    // No model chosen: the empty braces make an ExperimentalFit without any result, and the
    // drawing happens here without starting a job.
    if (plan.fit_type != experimental::kShenFullName && !wants_catalogue_fit(plan.fit_type)) {
        render_experimental(plan, {});
        // An overlay keeps the report of the fit already in the figure; a fresh drawing has wiped
        // that fit away, so its record goes too.
        if (!plan.overlay) set_last_fit(nullptr);
        return;
    }
    // The plan becomes shared and const here, so the worker and the later drawing read one
    // snapshot that panel edits made in the meantime cannot change.
    fit_and_render(std::make_shared<const ExperimentalPlan>(std::move(plan)));
}

// The first callback does the fitting and returns a second one that draws; dialogs, figure and
// last_fit are touched only in the second. `search` is the record of an earlier search when one of
// its models is redrawn, and null for an ordinary drawing.
void PlotUI::fit_and_render(std::shared_ptr<const ExperimentalPlan> shared_plan,
                            std::shared_ptr<const experimental::FitRecord> search) {
    const bool shen_full = shared_plan->fit_type == experimental::kShenFullName;
    jobs_->start(
        QString::fromUtf8(kFittingStatus),
        [this, shared_plan, shen_full, search](BackgroundJob::Context&) -> BackgroundJob::Delivery {
            const ExperimentalPlan& p = *shared_plan;
            auto fit = std::make_shared<ExperimentalFit>();
            if (shen_full) {
                // A failed Shen fit is kept as text rather than rethrown, so the data line is
                // still drawn and the message is shown during the drawing. The catalogue branch
                // has no such catch.
                try {
                    fit->shen = experimental::fit_shen_full(p.signal.x, p.signal.y, p.geo_m, p.geo_M, p.geo_V, p.beam_radius);
                    fit->record = std::make_shared<experimental::FitRecord>(
                        experimental::thermal_lens_record(*fit->shen, p.signal.x, p.signal.y));
                } catch (const std::exception& e) {
                    fit->shen_error = e.what();
                }
            } else {
                fit->catalogue = experimental::apply_fit(p.signal.x, p.signal.y, p.fit_type);
                // A result with no parameters counts as no fit: record and text stay empty, and
                // render_experimental applies the same test before drawing the curve.
                if (fit->catalogue && !fit->catalogue->popt.empty()) {
                    fit->result_text =
                        experimental::format_result(fit->catalogue->name, fit->catalogue->popt, fit->catalogue->r2);
                    fit->record = catalogue_record(p, *fit->catalogue, search.get());
                }
            }
            return [this, shared_plan, fit, search] {
                // Returning before the drawing keeps the current figure and report. A redrawn
                // model has overlay off, so going on would clear the figure and leave only the
                // data.
                if (search && !fit->record) {
                    dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("O modelo ") +
                                                                 QString::fromStdString(shared_plan->fit_type) +
                                                                 QStringLiteral(" não pôde ser ajustado a estes dados."));
                    return;
                }
                guarded([&] {
                    render_experimental(*shared_plan, *fit);
                    // A curve drawn over others without a fit leaves the report of the fit below.
                    if (fit->record || !shared_plan->overlay) set_last_fit(fit->record, shared_plan);
                });
            };
        },
        [this](std::exception_ptr failure) {
            dialogs.error(QStringLiteral("Erro na Plotagem"), full_diagnostic(failure));
        });
}

// Refits the samples stored with the last plan, so data or processing options changed since then
// have no effect; labels and style are still read from the panel when drawing. Does nothing while
// work runs, or when the last record has no table of tried models or no plan.
void PlotUI::draw_tried_model(const std::string& model) {
    if (busy() || !last_fit || last_fit->tried.empty() || !last_fit_plan_) return;
    auto plan = std::make_shared<ExperimentalPlan>(*last_fit_plan_);
    plan->fit_type = model;
    // The chosen model replaces the curve in the figure, even if the first drawing was an overlay.
    plan->overlay = false;
    // The shared pointer keeps the old record alive for the worker even after set_last_fit
    // replaces the member.
    fit_and_render(std::move(plan), last_fit);
}

// Draws in a fixed order: axes, data line, fit and residuals, derived curves, then labels, style
// and annotations on the finished axes, and one canvas refresh at the end.
void PlotUI::render_experimental(const ExperimentalPlan& plan, const ExperimentalFit& fit) {
    SidebarUI* s = sidebar();
    const bool catalogue = fit.catalogue && !fit.catalogue->popt.empty();
    // A drawing over the last one keeps the layout it finds; a fresh one gets the residual panel
    // when asked for one and there is a fit to take residuals of.
    plot::FitAxes axes;
    // An overlay on an empty figure has nothing to draw over, so it falls to the fresh layout
    // below.
    if (plan.overlay && !figure->axes().empty()) {
        axes = plot::last_fit_axes(*figure);
    } else {
        figure->clear();
        if (plan.residuals && (catalogue || fit.shen)) {
            axes = plot::add_fit_and_residual_axes(*figure);
        } else {
            axes.fit = &figure->add_subplot<figure::Axes>(1, 1, 0);
        }
    }
    figure::Axes& ax = *axes.fit;
    const auto& sig = plan.signal;
    const auto data_line = plot::draw_data_line(ax, sig.x, sig.y, plan.line);
    const auto draw_residuals = [&](const experimental::ModelFunction& func, std::span<const double> params, double x_from) {
        // Both tests are needed: an overlay may find a residual panel with the option off, or have
        // the option on in a figure without that panel.
        if (!plan.residuals || !axes.residuals) return;
        const auto [rx, ry] = plot::residuals_of(func, params, sig.x, sig.y, x_from);
        plot::draw_residuals(*axes.residuals, rx, ry, data_line->color());
    };

    if (catalogue) {
        plot::draw_catalogue_fit(ax, sig.x, fit.catalogue->func, fit.catalogue->popt, fit.catalogue->name,
                                 fit.result_text);
        // A start of minus infinity leaves no sample out of the residuals.
        draw_residuals(fit.catalogue->func, fit.catalogue->popt, -std::numeric_limits<double>::infinity());
    }
    if (fit.shen_error) {
        dialogs.error(QStringLiteral("Erro no ajuste Shen"), QString::fromStdString(*fit.shen_error));
    } else if (fit.shen) {
        // Caught here so that a failure in the Shen curve still lets the derived curves, labels,
        // style and refresh below run.
        try {
            plot::draw_shen_fit(ax, sig.x, fit.shen->func, fit.shen->params, fit.shen->r2, fit.shen->equation);
            // The Shen fit uses the samples from t = 0 on.
            draw_residuals(fit.shen->func, fit.shen->params, 0.0);
        } catch (const std::exception& e) {
            dialogs.error(QStringLiteral("Erro no ajuste Shen"), QString::fromUtf8(e.what()));
        }
    }
    // Both derived curves are optional and are dereferenced only when present.
    if (sig.derivative) plot::draw_derivative_curve(ax, sig.x, *sig.derivative);
    if (sig.running_integral) plot::draw_running_integral(ax, sig.x, *sig.running_integral);

    _apply_labels(ax, s);
    apply_style(ax, s);
    // Depends on the panel existing, not on the option, so an overlay also restyles a residual
    // panel left by the drawing below it.
    if (axes.residuals) plot::style_residual_axes(ax, *axes.residuals, read_axes_style(s));
    render_annotations(ax);
    refresh_canvas();
}

}  // namespace velorim::ui
