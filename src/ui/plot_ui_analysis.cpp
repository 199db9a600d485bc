// Analysis actions of the experimental environment: importing a data file (off the UI thread),
// the total area and the Raman deconvolution into its own figure. The area and the deconvolution
// take the drawing's clip and baseline removal when those are ticked, the raw columns otherwise.
#include "base/error.h"
#include "core/experimental/raman/raman.h"
#include "core/experimental/report/fit_record.h"
#include "plot/signal_renderers.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"
#include "ui/signal_panel.h"

#include <QFileInfo>
#include <cstdio>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr const char* kOpenTitle = "Abrir arquivo de dados";
constexpr const char* kReadingStatus = "Lendo arquivo…";
constexpr const char* kDeconvolvingStatus = "Ajustando…";
// Applies only when the panel has no `raman_n_peaks` control; an entry that is there but is not a
// whole number raises an error instead of falling back to 2.
constexpr int kDefaultPeakCount = 2;
// Between a channel's name and the title its file gives it, in the column lists.
const QString kTitleJoiner = QStringLiteral(" · ");
constexpr const char* kDefaultPeakShape = "Lorentziano";

// Holds its own copy of the samples, so the deconvolution can read them off the UI thread without
// touching the engine's table.
struct SelectedSignal {
    std::vector<double> x;
    std::vector<double> y;
};

// The selected columns through the clip and baseline the panel asks for; nothing (with the
// warning shown) when the clip keeps no point.
std::optional<SelectedSignal> analysis_signal(const PlotUI& ui, const SidebarUI* s, bool with_area,
                                              const WorkspaceDialogs& dialogs, double* area) {
    // Held by value because both columns are moved into the signal chain below. A failure here or
    // in the chain goes up to the callers, which both call this inside a try block.
    auto [x, y] = ui.exp_engine.get_data_xy(utf8(text(s, "col_x_selector")), utf8(text(s, "col_y_selector")));
    experimental::SignalChainSettings chain;
    read_clip_and_baseline(s, chain);
    // Tested before processing, so an empty selection never reaches the chain. The caller just
    // returns on nullopt, since the user has already been told.
    if (clip_keeps_nothing(x, y, chain)) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Nenhum ponto no intervalo escolhido."));
        return std::nullopt;
    }
    chain.area = with_area;
    auto processed = experimental::process_signal(std::move(x), std::move(y), chain);
    // Written only when the caller passed a target and the chain produced an area; the
    // deconvolution passes null.
    if (area && processed.area) *area = *processed.area;
    return SelectedSignal{std::move(processed.x), std::move(processed.y)};
}

}  // namespace

// The busy check comes before the dialog, so the user is not asked for a file that could not be
// read yet.
void PlotUI::import_file() {
    if (busy()) return;
    const QString path = ask_open_path(FileKind::data, QString::fromUtf8(kOpenTitle), QString::fromUtf8(DATA_FILE_FILTERS));
    if (path.isEmpty()) return;
    import_path(path);
}

// The work only fills a new table; the delivery it returns changes the engine, the path and the
// panel. Keep member changes out of the work, because that split is what preserves the old data
// when reading throws.
void PlotUI::import_path(const QString& path, std::function<void()> after) {
    if (busy()) return;
    const std::string file = utf8(path);
    jobs_->start(
        QString::fromUtf8(kReadingStatus),
        [this, path, file, after](BackgroundJob::Context&) -> BackgroundJob::Delivery {
            auto table = std::make_shared<experimental::DataTable>(experimental::ExperimentalEngine::read_file(file));
            return [this, path, table, after] {
                exp_engine.df = std::move(*table);
                _exp_file = path;
                QStringList names, captions;
                // The two lists run in parallel. A channel "A" with the header "Time" gives the
                // name "A" and the caption "A · Time"; without a header the caption is the name
                // alone.
                for (const auto& channel : exp_engine.df->channels) {
                    names << QString::fromStdString(channel.name);
                    captions << (channel.header.empty() ? names.back()
                                                        : names.back() + kTitleJoiner + QString::fromStdString(channel.header));
                }
                SidebarUI* s = sidebar();
                // Without a panel the data is still loaded, but the selectors, the file label and
                // `after` are skipped.
                if (!s) return;
                auto* sx = s->control<controls::ComboBox>("col_x_selector");
                auto* sy = s->control<controls::ComboBox>("col_y_selector");
                if (sx && sy && !names.isEmpty()) {
                    sx->set_choices(names, captions);
                    sy->set_choices(names, captions);
                    // With channels A, B and C this picks A for x and B for y; with a single
                    // channel both selectors get it.
                    sx->set(names.front());
                    sy->set(names.value(1, names.front()));
                }
                if (auto* label = s->control<controls::Label>("file_label")) label->set(QFileInfo(path).fileName());
                // Runs last so that the columns it picks replace the defaults set above.
                if (after) after();
            };
        },
        [this](std::exception_ptr failure) {
            dialogs.error(QStringLiteral("Erro ao abrir arquivo"), full_diagnostic(failure));
        });
}

void PlotUI::show_integral() {
    if (busy() || _exp_file.isEmpty()) return;
    try {
        double area = 0.0;
        if (!analysis_signal(*this, sidebar(), true, dialogs, &area)) return;
        // Stored before the dialog opens. When the clip keeps no point or the calculation throws,
        // the previous value stays.
        last_integral = area;
        char value[64];
        // Six decimals in scientific notation: 1234.5 is shown as 1.234500e+03.
        std::snprintf(value, sizeof value, "%.6e", area);
        dialogs.info(QStringLiteral("Integral"), QStringLiteral("∫ y dx  =  ") + QString::fromLatin1(value));
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

// Reads and checks the whole panel first, then fits on copies off the UI thread, and touches the
// figure only in the delivery.
void PlotUI::deconvolve_raman() {
    if (busy()) return;
    if (_exp_file.isEmpty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Carregue um arquivo de dados primeiro."));
        return;
    }
    SidebarUI* s = sidebar();
    std::shared_ptr<SelectedSignal> data;
    int peaks = kDefaultPeakCount;
    const std::string shape = utf8(text(s, "raman_peak_type", QString::fromUtf8(kDefaultPeakShape)));
    try {
        if (has(s, "raman_n_peaks")) {
            const QString typed = text(s, "raman_n_peaks");
            const auto n = whole(typed);
            if (!n) throw Error("Número de picos inválido: \"" + utf8(typed.trimmed()) + "\".");
            peaks = *n;
        }
        auto selected = analysis_signal(*this, s, false, dialogs, nullptr);
        if (!selected) return;
        // Shared because both the fit and the later drawing read the same samples.
        data = std::make_shared<SelectedSignal>(std::move(*selected));
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Erro na Deconvolução"), QString::fromUtf8(e.what()));
        return;
    }
    jobs_->start(
        QString::fromUtf8(kDeconvolvingStatus),
        [this, data, peaks, shape](BackgroundJob::Context&) -> BackgroundJob::Delivery {
            auto result = std::make_shared<experimental::DeconvolutionResult>(
                experimental::raman_deconvolution(data->x, data->y, peaks, shape));
            auto record = std::make_shared<const experimental::FitRecord>(
                experimental::deconvolution_record(*result, data->x, data->y, shape));
            return [this, data, result, shape, record] {
                guarded([&] {
                    // Cleared only once the fit has succeeded, so a failed fit leaves the previous
                    // drawing in place.
                    figure->clear();
                    figure::Axes& ax = figure->add_subplot<figure::Axes>(1, 1, 0);
                    plot::draw_deconvolution(ax, data->x, data->y, *result, shape);
                    // The panel is looked up again because it may have gone while the fit ran.
                    _apply_labels(ax, sidebar());
                    apply_style(ax, sidebar());
                    refresh_canvas();
                    // Comes after the drawing, so if drawing throws the report keeps the earlier
                    // fit.
                    set_last_fit(record);
                });
            };
        },
        [this](std::exception_ptr failure) {
            dialogs.error(QStringLiteral("Erro na Deconvolução"), full_diagnostic(failure));
        });
}

}  // namespace velorim::ui
