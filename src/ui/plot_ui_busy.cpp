// Long work off the UI thread: the status text and its cancel button beside the toolbar, the
// busy cursor, and the panel's actions that wait while work runs.
#include "ui/plot_ui.h"
#include "ui/sidebar_ui.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>

namespace velorim::ui {

namespace {

// Actions that would start drawing or replace the data: they wait for the running work.
constexpr std::array<const char*, 15> kActionsDisabledWhileBusy{
    "plot_button",        "load_data_btn",     "calc_integral_btn", "exp_calc_integral_btn",
    "raman_deconv_btn",   "manual_baseline_btn", "manual_baseline_apply_btn", "tl_add_file_btn",
    "tl_average_btn",     "tl_intra_btn",      "batch_add_btn",     "batch_fit_btn",
    "batch_calib_btn",    "batch_spectra_btn", "mosaic_button"};

const char* const kCancelCaption = "Cancelar";
constexpr int kProgressWidthPx = 160;

}  // namespace

void PlotUI::build_busy_strip(QWidget* strip) {
    auto* line = static_cast<QHBoxLayout*>(strip->layout());
    busy_label = new QLabel(strip);
    busy_label->setObjectName("busy_label");
    busy_cancel_btn = new QPushButton(QString::fromUtf8(kCancelCaption), strip);
    busy_cancel_btn->setObjectName("busy_cancel_btn");
    busy_progress = new QProgressBar(strip);
    busy_progress->setObjectName("busy_progress");
    busy_progress->setMaximumWidth(kProgressWidthPx);
    busy_progress->setTextVisible(false);
    line->addStretch(1);
    line->addWidget(busy_label);
    line->addWidget(busy_progress);
    line->addWidget(busy_cancel_btn);
    busy_label->hide();
    busy_progress->hide();
    busy_cancel_btn->hide();
    // Work that counts its steps (a batch of samples) shows them; the text follows the count.
    connect(jobs_, &BackgroundJob::progress, this, [this](int done, int total, const QString& text) {
        busy_progress->setRange(0, total);
        busy_progress->setValue(done);
        busy_progress->setVisible(total > 0 && busy());
        if (!text.isEmpty()) busy_label->setText(text);
    });
    connect(busy_cancel_btn, &QPushButton::clicked, this, [this] { cancel_background(); });
    connect(jobs_, &BackgroundJob::status_changed, busy_label, &QLabel::setText);
}

void PlotUI::on_busy_changed(bool now_busy) {
    busy_label->setVisible(now_busy);
    busy_cancel_btn->setVisible(now_busy);
    if (!now_busy) busy_progress->hide();
    if (now_busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
    if (SidebarUI* s = sidebar()) {
        for (const char* name : kActionsDisabledWhileBusy) {
            if (auto* button = s->control<controls::Button>(QString::fromLatin1(name))) button->setEnabled(!now_busy);
        }
    }
}

void PlotUI::cancel_background() { jobs_->cancel(); }

void PlotUI::wait_idle() { jobs_->wait(); }

}  // namespace velorim::ui
