/*
 * Writes a finished report as text in two forms: tab-separated text of the cells as shown, and CSV
 * with the stored numbers followed by the samples. Both forms put the heading and remarks first
 * and then the tables chosen by tables_of, so they agree on content and order. They differ in how
 * a cell is made fit for its separator.
 */
#include "core/experimental/report/report_export.h"

#include "base/csv_text.h"
#include "core/experimental/report/report_numbers.h"

#include <cmath>

namespace velorim::experimental {

namespace {

// The pointers refer to members of the report, so the report must outlive the returned list.
// Tables without rows are left out for tried models and peaks.
std::vector<const ReportTable*> tables_of(const FitReport& report) {
    std::vector<const ReportTable*> tables{&report.parameters, &report.statistics};
    if (!report.tried.rows.empty()) tables.push_back(&report.tried);
    if (!report.peaks.rows.empty()) tables.push_back(&report.peaks);
    return tables;
}

std::vector<std::string> remarks(const FitReport& report) {
    std::vector<std::string> lines;
    if (report.warning) lines.push_back(*report.warning);
    if (report.note) lines.push_back(*report.note);
    return lines;
}

// Tabs and line breaks inside a cell would move the cells after it.
std::string tab_cell(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// The field function is applied to each cell before joining, so the separators added here are not
// themselves altered.
std::string joined(const std::vector<std::string>& cells, char separator, std::string (*field)(std::string)) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += separator;
        line += field(cells[i]);
    }
    return line + '\n';
}

// Gives csv_field the by-value signature that joined expects.
std::string csv_cell(std::string text) { return csv_field(text); }

// A NaN value marks a text cell. Other cells are written from the stored number, not from the
// shown text with its decimal comma.
std::string csv_value(const ReportCell& cell) { return std::isnan(cell.value) ? csv_field(cell.text) : csv_number(cell.value); }

}  // namespace

std::string report_tab_text(const FitReport& report) {
    std::string out = tab_cell(report.heading) + '\n';
    for (const std::string& line : remarks(report)) out += tab_cell(line) + '\n';
    for (const ReportTable* t : tables_of(report)) {
        // The leading line break leaves a blank line before each table, which parts it from what
        // came before.
        out += '\n' + tab_cell(t->title) + '\n' + joined(t->headers, '\t', tab_cell);
        for (const auto& row : t->rows) {
            std::vector<std::string> cells;
            for (const ReportCell& c : row) cells.push_back(c.text);
            out += joined(cells, '\t', tab_cell);
        }
    }
    return out;
}

std::string fit_csv(const FitRecord& record, const FitReport& report) {
    std::string out = csv_field(report.heading) + '\n';
    for (const std::string& line : remarks(report)) out += csv_field(line) + '\n';
    for (const ReportTable* t : tables_of(report)) {
        out += '\n' + csv_field(t->title) + '\n' + joined(t->headers, ',', csv_cell);
        for (const auto& row : t->rows) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i > 0) line += ',';
                line += csv_value(row[i]);
            }
            out += line + '\n';
        }
    }
    out += std::string("\n") + kSampleColumns + '\n';
    // Stops at the shorter of x and y, so each row has both.
    for (std::size_t i = 0; i < record.x.size() && i < record.y.size(); ++i) {
        // Where the curve is missing or was left out as NaN, the residual y - f becomes NaN too,
        // while the sample keeps its row.
        const double f = i < record.fitted.size() ? record.fitted[i] : std::nan("");
        out += csv_number(record.x[i]) + ',' + csv_number(record.y[i]) + ',' + csv_number(f) + ',' +
               csv_number(record.y[i] - f) + '\n';
    }
    return out;
}

}  // namespace velorim::experimental
