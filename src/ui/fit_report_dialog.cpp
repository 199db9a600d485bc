/*
 * Shows a fit record as four tables with a heading, a warning and a note. show_record has the
 * report built, refills every widget, then fits the table heights, the window size and its
 * position, in that order because each depends on the one before. The report is kept, and the
 * copied text is made from it and not from the widgets. Saving and redrawing a model are left to
 * callbacks set by the owner.
 */
#include "ui/fit_report_dialog.h"

#include "core/experimental/report/report_export.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velorim::ui {

namespace {

constexpr const char* kTitle = "Relatório do ajuste";
// Tables taller than this many rows scroll; the list of tried models always may.
constexpr int kMostRowsShown = 12;
constexpr int kTriedRowsShown = 10;
constexpr const char* kWarningStyle = "color: #c0392b; font-weight: bold;";
constexpr const char* kNoteStyle = "color: #b9770e;";
// Holds the model's name on the first cell of each tried row, apart from the text shown there.
constexpr int kModelRole = Qt::UserRole + 1;

// Numbers sort by their value, texts (and "indeterminado") after every number.
class ReportItem : public QTableWidgetItem {
public:
    explicit ReportItem(const experimental::ReportCell& cell)
        : QTableWidgetItem(QString::fromStdString(cell.text)), value_(cell.value) {
        if (!std::isnan(value_)) setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Compares by value, so 2 comes before 10, which as texts would be the other way round. A cell
    // without a number holds NaN, and as every comparison with NaN is false, those cells need
    // their own branches to keep the order consistent for sorting.
    bool operator<(const QTableWidgetItem& other) const override {
        const auto* o = dynamic_cast<const ReportItem*>(&other);
        if (!o) return QTableWidgetItem::operator<(other);
        const bool mine = !std::isnan(value_), theirs = !std::isnan(o->value_);
        if (mine && theirs) return value_ < o->value_;
        // Exactly one of the two is a number here, and that one comes first in ascending order.
        if (mine != theirs) return mine;
        return text() < other.text();
    }

private:
    double value_;
};

QTableWidget* new_table(QWidget* parent, const char* name) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return table;
}

// As tall as its rows, up to `rows` of them.
void fit_height(QTableWidget* table, int rows) {
    // With 15 rows and a limit of 12, the height covers the header and the first 12 rows, plus
    // room for a horizontal scroll bar; the rest is reached by scrolling. Row heights must be
    // final before this is called.
    const int shown = std::min(table->rowCount(), rows);
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int r = 0; r < shown; ++r) height += table->rowHeight(r);
    if (table->rowCount() > rows) height += table->horizontalScrollBar()->sizeHint().height();
    table->setFixedHeight(height + 2);
}

void fill(QTableWidget* table, const experimental::ReportTable& t) {
    // With sorting on, setItem could move a row as soon as its sort cell is set, and the remaining
    // cells would land in other rows.
    table->setSortingEnabled(false);
    // Also deletes the header items, which is why the headers are set again on each fill.
    table->clear();
    table->setColumnCount(static_cast<int>(t.headers.size()));
    table->setRowCount(static_cast<int>(t.rows.size()));
    QStringList headers;
    for (const auto& h : t.headers) headers << QString::fromStdString(h);
    table->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        for (std::size_t c = 0; c < t.rows[r].size(); ++c) {
            table->setItem(static_cast<int>(r), static_cast<int>(c), new ReportItem(t.rows[r][c]));
        }
    }
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // A table without rows is hidden whole, header included.
    table->setVisible(!t.rows.empty());
}

QLabel* new_label(QWidget* parent, const char* name, const char* style) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A null style keeps the look of the surrounding theme.
    if (style) label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

}  // namespace

FitReportDialog::FitReportDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fit_report_dialog");
    setWindowTitle(QString::fromUtf8(kTitle));
    // Leaves the main window usable while the report is open.
    setModal(false);

    heading = new_label(this, "fit_report_heading", nullptr);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    warning = new_label(this, "fit_report_warning", kWarningStyle);
    note = new_label(this, "fit_report_note", kNoteStyle);
    parameters = new_table(this, "fit_report_parameters");
    statistics = new_table(this, "fit_report_statistics");
    tried = new_table(this, "fit_report_tried");
    tried->setToolTip(QStringLiteral("Clique duas vezes num modelo para desenhá-lo no lugar do escolhido."));
    peaks = new_table(this, "fit_report_peaks");
    connect(tried, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { choose_tried_row(row); });

    copy_button = new QPushButton(QStringLiteral("Copiar"), this);
    copy_button->setObjectName("fit_report_copy");
    save_button = new QPushButton(QStringLiteral("Salvar CSV…"), this);
    save_button->setObjectName("fit_report_save");
    auto* close_button = new QPushButton(QStringLiteral("Fechar"), this);
    connect(copy_button, &QPushButton::clicked, this, [this] { copy_to_clipboard(); });
    connect(save_button, &QPushButton::clicked, this, [this] {
        // Checked at the click, so the callback may be set after construction or left empty.
        if (save_csv) save_csv();
    });
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);

    auto* column = new QVBoxLayout(this);
    column->addWidget(heading);
    column->addWidget(warning);
    column->addWidget(parameters);
    column->addWidget(peaks);
    auto* lower = new QHBoxLayout;
    lower->addWidget(statistics, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(tried, 1);
    right->addWidget(note);
    right->addStretch(0);
    lower->addLayout(right, 1);
    column->addLayout(lower, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_button);
    buttons->addWidget(save_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    column->addLayout(buttons);
}

void FitReportDialog::show_record(const experimental::FitRecord& record) {
    // The old report is replaced first; everything below reads from the new one, apart from the
    // model names and errors, which come from the record.
    report_ = experimental::build_fit_report(record);
    heading->setText(QString::fromStdString(report_.heading));
    warning->setText(report_.warning ? QString::fromStdString(*report_.warning) : QString());
    warning->setVisible(report_.warning.has_value());
    fill(parameters, report_.parameters);
    fill(statistics, report_.statistics);
    fill(tried, report_.tried);
    // Row r stands for record.tried[r] only while the table is unsorted, so this loop must run
    // before sorting is switched on. It also relies on the report listing the trials in the
    // record's order.
    for (int r = 0; r < tried->rowCount(); ++r) {
        const auto trial = static_cast<std::size_t>(r);
        tried->item(r, 0)->setData(kModelRole, QString::fromStdString(record.tried[trial].model));
        // The reason a model could not be fitted appears as a tooltip on its second cell.
        if (!record.tried[trial].fitted()) tried->item(r, 1)->setToolTip(QString::fromStdString(record.tried[trial].error));
        // The winner is an optional index; its presence is tested first, since 0 is a valid row.
        if (report_.winner && *report_.winner == trial) {
            for (int c = 0; c < tried->columnCount(); ++c) {
                QFont font = tried->item(r, c)->font();
                font.setBold(true);
                tried->item(r, c)->setFont(font);
            }
        }
    }
    // Switching sorting on sorts the rows at once, so it comes after all access by trial index.
    tried->setSortingEnabled(true);
    note->setText(report_.note ? QString::fromStdString(*report_.note) : QString());
    note->setVisible(report_.note.has_value());
    fill(peaks, report_.peaks);
    fit_height(parameters, kMostRowsShown);
    fit_height(statistics, kMostRowsShown);
    fit_height(peaks, kMostRowsShown);
    // Measured after filling and bolding, when the row count and heights are known.
    fit_height(tried, kTriedRowsShown);
    adjustSize();
    keep_on_screen();
}

void FitReportDialog::keep_on_screen() {
    const QScreen* shown_on = screen();
    if (!shown_on) return;
    const QRect free = shown_on->availableGeometry();
    QRect frame = frameGeometry();
    // Right and bottom are corrected first, left and top last, so a window larger than the screen
    // keeps its top left corner visible. On a screen spanning x 0 to 999, a frame 1200 wide at x
    // 100 is first moved to -200 and then to 0.
    if (frame.right() > free.right()) frame.moveRight(free.right());
    if (frame.bottom() > free.bottom()) frame.moveBottom(free.bottom());
    if (frame.left() < free.left()) frame.moveLeft(free.left());
    if (frame.top() < free.top()) frame.moveTop(free.top());
    move(frame.topLeft());
}

// Made from the stored report, so sorting the tried models on screen does not change the order
// copied.
QString FitReportDialog::copy_text() const { return QString::fromStdString(experimental::report_tab_text(report_)); }

void FitReportDialog::copy_to_clipboard() const { QApplication::clipboard()->setText(copy_text()); }

void FitReportDialog::choose_tried_row(int row) {
    // The name is read from the clicked item, which moves with its row when the table is sorted;
    // the row number would not lead back to the trial. A row outside the table gives a null item.
    const QTableWidgetItem* item = tried->item(row, 0);
    if (!item || !draw_model) return;
    draw_model(item->data(kModelRole).toString().toStdString());
}

}  // namespace velorim::ui
