// The fit report of the workspace: the record of the last fit drawn, the non-modal window that
// shows it and follows each new fit, and the CSV of the fit (report, samples, fitted curve and
// residuals) from the window or the export buttons.
#include "base/atomic_file.h"
#include "core/experimental/report/report_export.h"
#include "ui/fit_report_dialog.h"
#include "ui/plot_ui.h"

#include <QScreen>

namespace velorim::ui {

namespace {

constexpr const char* kNoFit = "Nenhum ajuste para relatar: gere um gráfico com um modelo de ajuste ou deconvolva picos.";
constexpr const char* kExportTitle = "Exportar ajuste (CSV)";
constexpr int kScreenMarginPx = 24;

}  // namespace

void PlotUI::set_last_fit(std::shared_ptr<const experimental::FitRecord> record,
                          std::shared_ptr<const ExperimentalPlan> plan) {
    last_fit = std::move(record);
    last_fit_plan_ = last_fit ? std::move(plan) : nullptr;
    if (!fit_report_dialog) return;
    if (last_fit) {
        fit_report_dialog->show_record(*last_fit);
    } else {
        fit_report_dialog->close();
    }
}

void PlotUI::show_fit_report() {
    if (!last_fit) {
        dialogs.warning(QStringLiteral("Aviso"), QString::fromUtf8(kNoFit));
        return;
    }
    if (!fit_report_dialog) {
        fit_report_dialog = new FitReportDialog(this);
        fit_report_dialog->save_csv = [this] { export_fit_csv(); };
        fit_report_dialog->draw_model = [this](const std::string& model) { draw_tried_model(model); };
        fit_report_dialog->show_record(*last_fit);
        // At the right of the screen, over the figure's edge rather than the panel.
        if (const QScreen* screen = window()->screen()) {
            const QRect free = screen->availableGeometry();
            fit_report_dialog->move(free.right() - fit_report_dialog->width() - kScreenMarginPx,
                                    window()->geometry().top() + kScreenMarginPx);
        }
    }
    fit_report_dialog->show_record(*last_fit);
    fit_report_dialog->show();
    fit_report_dialog->raise();
    fit_report_dialog->activateWindow();
}

void PlotUI::export_fit_csv() {
    if (!last_fit) {
        dialogs.warning(QStringLiteral("Aviso"), QString::fromUtf8(kNoFit));
        return;
    }
    const QString path = ask_save_path(FileKind::exported, QString::fromUtf8(kExportTitle), QStringLiteral("csv"),
                                       QStringLiteral("CSV (*.csv);;Todos (*.*)"));
    if (path.isEmpty()) return;
    const auto record = last_fit;
    guarded_write([&] {
        const std::string text = experimental::fit_csv(*record, experimental::build_fit_report(*record));
        write_file_atomically(path.toStdString(), text, "Não foi possível exportar o ajuste em " + path.toStdString());
        dialogs.info(QStringLiteral("Ajuste exportado"), path);
    });
}

}  // namespace velorim::ui
