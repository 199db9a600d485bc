// The batch of samples in the window: adding files (read beside the imported table), fitting
// them side by side off the UI thread with progress, and the three comparison figures — the
// overlay above the parameter table, the calibration line and the stacked spectra.
#include "base/error.h"
#include "core/batch/batch_engine.h"
#include "figure/figure.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"

#include <QFileInfo>
#include <cmath>
#include <cstdio>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr const char* kAddTitle = "Adicionar amostra(s) ao lote";
constexpr const char* kFitError = "Erro no ajuste em lote";
constexpr const char* kNoSamples = "Adicione amostras ao lote primeiro.";
constexpr const char* kReadingStatus = "Lendo amostras…";
constexpr const char* kFittingStatus = "Ajustando amostras…";
// Relative row heights: the overlay gets 2.2 of 3.2 parts, about 69% of the height the two rows
// share, and the table the rest.
constexpr double kTableHeightRatio = 1.0, kOverlayHeightRatio = 2.2;
constexpr double kTableGap = 0.35;
constexpr double kOverlayTitlePt = 12.0, kOverlayTitlePadPt = 8.0;
constexpr double kDefaultOffset = 0.6;
constexpr double kSpectraWidthPt = 1.2;
constexpr double kDefaultCalibrationScale = 1.0;

// What _batch_fit reads from the panel, read before the work leaves the UI thread.
struct BatchFitSettings {
    // Either a model name or one of the two automatic choices; read_batch_fit replaces "Nenhum"
    // and the other separators.
    std::string model;
    std::optional<double> beam_radius;
    bool average_cycles = false;
    std::optional<long> n_cycles;
    // Set only for the full Shen model, and left empty for the others.
    std::optional<batch::ShenGeometryEntries> geometry;
};

// Turns the panel's text into plain values, so the fit does not have to read widgets off the UI
// thread. Entries that are not numbers stay empty or take a default; none of them stops the fit.
BatchFitSettings read_batch_fit(const SidebarUI* s) {
    BatchFitSettings b;
    b.model = utf8(text(s, "fit_type", QString::fromUtf8(experimental::kSmartFit)));
    const QString model = QString::fromStdString(b.model);
    // A batch fit needs a model, so "Nenhum" and the headings of the fit list become the smart
    // fit. The smart and automatic entries are let through even where the list counts them as
    // separators.
    if (b.model == "Nenhum" || (is_fit_separator(model) && b.model != experimental::kSmartFit &&
                                b.model != experimental::kAutomaticFit)) {
        b.model = std::string(experimental::kSmartFit);
    }
    b.beam_radius = decimal(text(s, "batch_beam_radius").trimmed());
    b.average_cycles = ticked(s, "batch_avg_cycles");
    if (const auto n = whole(text(s, "batch_n_cycles").trimmed())) b.n_cycles = *n;
    if (b.model == experimental::kShenFullName) {
        batch::ShenGeometryEntries g;
        // "m" and "V" are parsed and written back as text, with the default in place of an entry
        // that is not a number. "M" is passed on as typed, apart from the trimming.
        g["m"] = utf8(shortest_repr(decimal(text(s, "batch_geo_m")).value_or(DEFAULT_GEOMETRY_M)));
        g["M"] = utf8(text(s, "batch_geo_M").trimmed());
        g["V"] = utf8(shortest_repr(decimal(text(s, "batch_geo_V")).value_or(DEFAULT_GEOMETRY_V)));
        b.geometry = std::move(g);
    }
    return b;
}

// Comma-separated parameter names for the table. A blank entry gives nullopt, which is different
// from an empty list: it means the user made no choice.
std::optional<std::vector<std::string>> table_keys(const SidebarUI* s) {
    const QString raw = text(s, "batch_param_keys").trimmed();
    if (raw.isEmpty()) return std::nullopt;
    return split_trimmed(raw, QLatin1Char(','));
}

// "θ=10, tc:1000": "=" reads as ":"; a piece without ":" or with a factor that is no number drops.
std::optional<std::map<std::string, double>> table_scales(const SidebarUI* s) {
    // "θ=10, tc:1000" becomes "θ:10, tc:1000" and then the factors 10 for θ and 1000 for tc. Each
    // piece is cut at its first colon, and when a name is repeated the last valid factor wins.
    QString raw = text(s, "batch_param_scale").trimmed();
    raw.replace(QLatin1Char('='), QLatin1Char(':'));
    std::map<std::string, double> scales;
    for (const QString& piece : raw.split(QLatin1Char(','))) {
        const auto colon = piece.indexOf(QLatin1Char(':'));
        if (colon < 0) continue;
        const auto factor = decimal(piece.mid(colon + 1).trimmed());
        if (!factor) continue;
        scales[utf8(piece.left(colon).trimmed())] = *factor;
    }
    // An entry with no usable piece counts as no scaling at all.
    if (scales.empty()) return std::nullopt;
    return scales;
}

// `done` counts finished samples, so the text names the next one: 0 of 5 reads "1 de 5". The
// minimum keeps the last report, 5 of 5, from reading "6 de 5".
std::string fitting_text(std::size_t done, std::size_t total) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Ajustando amostra %zu de %zu…", std::min(done + 1, total), total);
    return buf;
}

}  // namespace

void PlotUI::_batch_update_label() {
    if (auto* label = sidebar() ? sidebar()->control<controls::Label>("batch_files_label") : nullptr) {
        label->set(QString::number(batch_engine.n()) + QStringLiteral(" amostra(s) no lote"));
    }
}

// Files are read one by one off the UI thread, and the batch changes only in the delivery. A file
// that cannot be read is noted with its message and does not stop the others.
void PlotUI::batch_add_sample() {
    if (busy()) return;
    const QStringList paths = dialogs.open_files(QString::fromUtf8(kAddTitle), QString::fromUtf8(DATA_FILE_FILTERS),
                                                 file_folders().start_for(FileKind::data));
    if (paths.isEmpty()) return;
    file_folders().remember(FileKind::data, paths.front());
    SidebarUI* s = sidebar();
    std::size_t col_x = 0, col_y = 1;
    const auto cx = whole(text(s, "batch_col_x")), cy = whole(text(s, "batch_col_y"));
    // The two columns are taken together or not at all: "2" and "3" are used as typed, while "2"
    // with a blank or a negative second entry gives the default pair 0 and 1. The sign is tested
    // before the cast because a negative number would become a huge index.
    if (cx && cy && *cx >= 0 && *cy >= 0) {
        col_x = static_cast<std::size_t>(*cx);
        col_y = static_cast<std::size_t>(*cy);
    }
    struct Read {
        std::vector<batch::SampleResult> samples;
        std::vector<std::pair<QString, QString>> failures;  // file name, message
    };
    jobs_->start(
        QString::fromUtf8(kReadingStatus),
        [this, paths, col_x, col_y](BackgroundJob::Context& context) -> BackgroundJob::Delivery {
            auto read = std::make_shared<Read>();
            for (int i = 0; i < paths.size(); ++i) {
                // Cancelling is noticed between files. The empty delivery drops the samples
                // already read, so a cancelled import adds nothing.
                if (context.cancelled()) return [] {};
                context.report(i, static_cast<int>(paths.size()), QString::fromUtf8(kReadingStatus));
                batch::BatchEngine reader(exp_engine);  // its own list: the real one changes on the UI thread
                try {
                    reader.add_from_file(utf8(paths[i]), std::nullopt, col_x, col_y);
                    // The reader is new for each file, so its front sample is the one just added.
                    read->samples.push_back(std::move(reader.samples.front()));
                } catch (const std::exception& e) {
                    read->failures.emplace_back(QFileInfo(paths[i]).fileName(), QString::fromUtf8(e.what()));
                }
            }
            return [this, read] {
                // Failures are reported first, one warning per file; the samples that did load are
                // then appended in the order the files were chosen.
                for (const auto& [name, message] : read->failures) {
                    dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Falha em ") + name + QStringLiteral(":\n") + message);
                }
                for (auto& sample : read->samples) batch_engine.samples.push_back(std::move(sample));
                _batch_update_label();
                if (!read->samples.empty()) {
                    dialogs.info(QStringLiteral("Lote"), QString::number(read->samples.size()) +
                                                             QStringLiteral(" amostra(s) adicionada(s)."));
                }
            };
        },
        [this](std::exception_ptr failure) { dialogs.error(QStringLiteral("Erro"), full_diagnostic(failure)); });
}

void PlotUI::batch_clear() {
    batch_engine.clear();
    _batch_update_label();
}

// Has no busy or empty check of its own, so callers test both first. `then` runs in the delivery,
// after the fitted samples are in place, and can read them from `batch_engine`.
void PlotUI::_batch_fit(const std::function<void()>& then) {
    const BatchFitSettings settings = read_batch_fit(sidebar());
    // The samples go to the work and come back fitted; meanwhile the list is left alone (the
    // panel's batch buttons wait while work runs).
    auto fitted = std::make_shared<batch::BatchEngine>(exp_engine);
    // A copy, so a fit that throws leaves the samples of `batch_engine` as they were.
    fitted->samples = batch_engine.samples;
    jobs_->start(
        QString::fromUtf8(kFittingStatus),
        [fitted, settings, this, then](BackgroundJob::Context& context) -> BackgroundJob::Delivery {
            // Reported before the first fit so that the strip shows the sample count at once.
            context.report(0, static_cast<int>(fitted->n()), QString::fromStdString(fitting_text(0, fitted->n())));
            // The progress callback borrows `context` by reference, so it must not be kept beyond
            // this call.
            fitted->fit_all(settings.model, settings.beam_radius, settings.average_cycles, settings.n_cycles,
                            settings.geometry, [&context](std::size_t done, std::size_t total) {
                                context.report(static_cast<int>(done), static_cast<int>(total),
                                               QString::fromStdString(fitting_text(done, total)));
                            });
            return [this, fitted, then] {
                // Replaces the whole list, so a sample added to `batch_engine` while the fit ran
                // would be lost here.
                batch_engine.samples = std::move(fitted->samples);
                then();
            };
        },
        [this](std::exception_ptr failure) { dialogs.error(QString::fromUtf8(kFitError), full_diagnostic(failure)); });
}

// Fits again on each call, even when the samples already carry a fit, so the table follows the
// panel's current model.
void PlotUI::batch_fit_table() {
    if (busy()) return;
    if (batch_engine.n() == 0) {
        dialogs.warning(QStringLiteral("Aviso"), QString::fromUtf8(kNoSamples));
        return;
    }
    _batch_fit([this] { guarded([&] { draw_batch_table(); }); });
}

void PlotUI::draw_batch_table() {
    SidebarUI* s = sidebar();
    // Built before the figure is cleared; if it throws, the old drawing stays and the caller's
    // guard shows the message.
    const batch::ParamTable table = batch_engine.build_param_table(table_keys(s), true, std::nullopt, table_scales(s));
    figure->clear();
    forget_annotations();
    figure->subplot_params().hspace = kTableGap;
    figure::GridOptions grid;
    grid.rows = 2;
    grid.height_ratios = {kOverlayHeightRatio, kTableHeightRatio};
    const auto cells = figure->subplots(grid);
    figure::Axes& top = *cells[0];
    plot_engine.plot_batch_overlay(top, batch_engine.samples, true);
    _apply_labels(top, s);
    apply_style(top, s);
    if (ticked(s, "batch_square")) top.set_box_aspect(1.0);
    // The default title is used only when the panel's title is blank, and it comes after labels
    // and style so that neither replaces it. One averaged sample is enough to select the
    // thermal-lens wording.
    if (text(s, "title_entry").trimmed().isEmpty()) {
        const bool averaged = std::any_of(batch_engine.samples.begin(), batch_engine.samples.end(),
                                          [](const batch::SampleResult& r) { return r.averaged; });
        top.set_title(averaged ? "Lente Térmica — Média das quedas + Ajuste Shen" : "Ajuste em lote por amostra",
                      kOverlayTitlePt, kOverlayTitlePadPt);
    }
    plot_engine.plot_table(*cells[1], table.headers, table.rows, std::string("Parâmetros de Ajuste por Amostra"));
    refresh_canvas();
}

// Existing fits are reused, whatever model the panel shows now: one fitted sample is enough to
// skip the fit, and the batch is fitted here only when no sample has one.
void PlotUI::batch_calibration() {
    if (busy()) return;
    if (batch_engine.n() < 2) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("São necessárias ≥2 amostras no lote."));
        return;
    }
    const bool fitted = std::any_of(batch_engine.samples.begin(), batch_engine.samples.end(),
                                    [](const batch::SampleResult& r) { return r.has_fit(); });
    if (fitted) {
        draw_batch_calibration();
        return;
    }
    _batch_fit([this] { draw_batch_calibration(); });
}

// Handles its own failures, since batch_calibration calls it without a guard: the numbers are
// worked out in the try block, and the drawing runs in the guard below.
void PlotUI::draw_batch_calibration() {
    SidebarUI* s = sidebar();
    const std::string key = utf8(text(s, "batch_calib_key", QStringLiteral("θ")).trimmed());
    double scale = decimal(text(s, "batch_calib_scale")).value_or(kDefaultCalibrationScale);
    // A factor of zero would flatten the series and a non-finite one would spoil it, so both fall
    // back to 1.
    if (scale == 0.0 || !std::isfinite(scale)) scale = kDefaultCalibrationScale;
    std::vector<std::string> categories = split_trimmed(text(s, "batch_calib_cats"), QLatin1Char(','));
    batch::CalibrationRecord calib;
    try {
        const auto [values, labels] = batch_engine.parameter_series(key, scale);
        // Samples without the parameter show up as NaN. If some have it the calibration goes on;
        // if none has it the name is probably mistyped, and the message suggests valid ones.
        if (std::all_of(values.begin(), values.end(), [](double v) { return std::isnan(v); })) {
            dialogs.error(QStringLiteral("Erro"), QString::fromStdString("Nenhuma amostra possui o parâmetro '" + key +
                                                                          "'.\nVerifique o nome (ex.: θ, tc, D, FWHM)."));
            return;
        }
        // Without typed categories the samples' own labels are used.
        if (categories.empty()) categories = labels;
        calib = batch::BatchEngine::calibration(values, categories);
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Erro na calibração"), QString::fromUtf8(e.what()));
        return;
    }
    guarded([&] {
        figure->clear();
        figure::Axes& ax = figure->add_subplot<figure::Axes>(1, 1, 0);
        const QString ylabel = text(s, "ylabel_entry").trimmed();
        // The panel's y label and title are read directly here, with the parameter name as the
        // fallback: a blank panel with the key θ gives the label "θ" and the title "Calibração: θ
        // vs. Amostra".
        plot_engine.plot_calibration(ax, calib, std::string(plot::PlotEngine::FIT_RED), "#2c3e50", true,
                                     ylabel.isEmpty() ? key : utf8(ylabel));
        const QString title = text(s, "title_entry").trimmed();
        ax.set_title(title.isEmpty() ? "Calibração: " + key + " vs. Amostra" : utf8(title));
        apply_style(ax, s);
        refresh_canvas();
    });
}

// Works on the samples as they are and starts no fit, so it draws at once on the UI thread.
void PlotUI::batch_spectra() {
    if (busy()) return;
    if (batch_engine.n() == 0) {
        dialogs.warning(QStringLiteral("Aviso"), QString::fromUtf8(kNoSamples));
        return;
    }
    SidebarUI* s = sidebar();
    // A blank or unreadable offset becomes 0.6; a typed 0 is a valid number and is kept.
    const double offset = decimal(text(s, "batch_offset")).value_or(kDefaultOffset);
    const bool normalize = ticked(s, "batch_normalize", true);
    guarded([&] {
        // Stacked before the clear, so a failure here leaves the previous figure standing.
        const auto stacked = batch_engine.stack_spectra(offset, normalize);
        figure->clear();
        figure::Axes& ax = figure->add_subplot<figure::Axes>(1, 1, 0);
        plot_engine.plot_spectra_stack(ax, stacked, kSpectraWidthPt);
        _apply_labels(ax, s);
        apply_style(ax, s);
        refresh_canvas();
    });
}

}  // namespace velorim::ui
