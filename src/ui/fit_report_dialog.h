#pragma once
// The window of the fit report: the tables of the last fit as build_fit_report makes them,
// beside the figure (it does not block the window), with copy and CSV buttons. A double click
// on a model a search tried asks for that model to be drawn instead.
#include "core/experimental/report/fit_report.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velorim::ui {

class FitReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit FitReportDialog(QWidget* parent = nullptr);

    // Shows the report of `record` in place of the one shown.
    void show_record(const experimental::FitRecord& record);
    const experimental::FitReport& report() const { return report_; }

    // The tab-separated text "Copiar" puts on the clipboard.
    QString copy_text() const;
    void copy_to_clipboard() const;

    std::function<void()> save_csv;
    std::function<void(const std::string& model)> draw_model;

    QLabel* heading = nullptr;
    QLabel* warning = nullptr;
    QLabel* note = nullptr;
    QTableWidget* parameters = nullptr;
    QTableWidget* statistics = nullptr;
    QTableWidget* tried = nullptr;
    QTableWidget* peaks = nullptr;
    QPushButton* copy_button = nullptr;
    QPushButton* save_button = nullptr;

    // The model of the row of `tried` that was double-clicked (the row as sorted on screen).
    void choose_tried_row(int row);

private:
    // A report that grew past the screen's edge moves back inside it.
    void keep_on_screen();

    experimental::FitReport report_;
};

}  // namespace velorim::ui
