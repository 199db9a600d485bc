/*
 * Turns a FitRecord into headed tables of cells that hold both a shown text and the number behind
 * it. build_fit_report writes the heading, fills the parameter and statistics tables, and adds the
 * tried models, the note on a simpler model and the peaks when the record has them. The small cell
 * helpers decide how a number is shown and what stands in for a missing one. The table functions
 * read the record and change nothing in it.
 */
#include "core/experimental/report/fit_report.h"

#include "core/experimental/report/report_numbers.h"

#include <algorithm>
#include <cmath>

namespace velorim::experimental {

namespace {

// The result boxes show parameters with six significant digits and R² with six decimals.
constexpr int kValueDecimals = 5;
constexpr int kR2Decimals = 6;
constexpr int kCriterionDecimals = 2;
constexpr int kRelativeDigits = 3;
constexpr const char* kUndefined = "—";
constexpr const char* kChosenMark = " (escolhido)";
constexpr const char* kFailed = "falhou";

// The order of these headers must match the order in which parameter_table pushes its cells;
// nothing checks it. The same holds for the tried and peak headers below.
const std::vector<std::string> kParameterHeaders = {"Parâmetro",         "Valor",           "Erro padrão",
                                                    "Erro relativo (%)", "IC 95 % inferior", "IC 95 % superior"};
const std::vector<std::string> kTriedHeaders = {"Modelo", "R²", "R² ajustado", "AICc", "ΔAICc", "BIC"};
const std::vector<std::string> kPeakHeaders = {"Pico",  "Centro",  "Erro padrão do centro", "FWHM",
                                               "Erro padrão da FWHM", "Altura", "Erro padrão da altura",
                                               "Área",  "Erro padrão da área"};

// The cell's value keeps its default NaN, which is how a reader of the table tells a text from a
// number.
ReportCell text_cell(std::string text) { return {std::move(text)}; }

ReportCell count_cell(std::size_t n) { return {std::to_string(n), static_cast<double>(n)}; }

// A number, or `missing` where there is none.
ReportCell number_cell(double v, std::string (*shown)(double, int), int precision, const char* missing = kUndefined) {
    // NaN alone means missing; an infinite value still goes to the formatter.
    if (std::isnan(v)) return text_cell(missing);
    return {shown(v, precision), v};
}

ReportCell exponent(double v, const char* missing = kUndefined) { return number_cell(v, shown_exponent, kValueDecimals, missing); }
ReportCell r2_cell(double v) { return number_cell(v, shown_fixed, kR2Decimals); }
ReportCell criterion(double v) { return number_cell(v, shown_fixed, kCriterionDecimals); }

ReportTable parameter_table(const FitRecord& r) {
    ReportTable t{"Parâmetros", kParameterHeaders, {}};
    const auto& s = r.statistics;
    for (std::size_t i = 0; i < r.popt.size(); ++i) {
        // Statistics shorter than the parameter list are treated as NaN, so the row is still
        // written, with its missing figures marked as indeterminate.
        const double se = i < s.stderr_values.size() ? s.stderr_values[i] : std::nan("");
        const double value = r.popt[i];
        // The percentage is taken on the magnitude: a value of -2.0 with a standard error of 0.05
        // gives 2.5. A parameter of exactly zero has no relative error, so NaN avoids the
        // division.
        const double relative = value != 0.0 ? 100.0 * se / std::abs(value) : std::nan("");
        std::vector<ReportCell> row;
        row.push_back(text_cell(i < r.labels.size() ? r.labels[i] : std::string("p").append(std::to_string(i))));
        row.push_back(exponent(value));
        row.push_back(exponent(se, kIndeterminate));
        // Two cases are kept apart: an unknown standard error shows kIndeterminate, while a known
        // error on a zero parameter shows the dash from number_cell.
        row.push_back(std::isnan(se) ? text_cell(kIndeterminate)
                                     : number_cell(relative, shown_significant, kRelativeDigits));
        row.push_back(exponent(i < s.ci95_low.size() ? s.ci95_low[i] : std::nan(""), kIndeterminate));
        row.push_back(exponent(i < s.ci95_high.size() ? s.ci95_high[i] : std::nan(""), kIndeterminate));
        t.rows.push_back(std::move(row));
    }
    return t;
}

ReportTable statistics_table(const FitRecord& r) {
    const auto& s = r.statistics;
    ReportTable t{"Estatísticas", {"Estatística", "Valor"}, {}};
    const auto add = [&](const char* name, ReportCell cell) { t.rows.push_back({text_cell(name), std::move(cell)}); };
    add("n", count_cell(s.n));
    add("p", count_cell(s.p));
    add("Graus de liberdade", count_cell(s.dof));
    add("SSR", exponent(s.ssr));
    add("χ² reduzido", exponent(s.chi2_red));
    add("R²", r2_cell(r.r2));
    add("R² ajustado", r2_cell(s.r2_adj));
    add("AICc", criterion(s.aicc));
    add("BIC", criterion(s.bic));
    add("Identificável", text_cell(s.identifiable ? "sim" : "não"));
    return t;
}

double lowest_aicc(const std::vector<TriedModel>& tried) {
    // Infinity is returned when no model has a finite AICc; tried_table tests for that before
    // subtracting.
    double best = std::numeric_limits<double>::infinity();
    for (const auto& m : tried) {
        if (std::isfinite(m.aicc)) best = std::min(best, m.aicc);
    }
    return best;
}

ReportTable tried_table(const FitRecord& r) {
    ReportTable t{"Modelos testados", kTriedHeaders, {}};
    const double best = lowest_aicc(r.tried);
    for (std::size_t i = 0; i < r.tried.size(); ++i) {
        const TriedModel& m = r.tried[i];
        const bool chosen = r.winner && *r.winner == i;
        ReportCell name = text_cell(m.model + (chosen ? kChosenMark : ""));
        if (!m.fitted()) {
            // A failed model still fills all six columns, which keeps its row as wide as the
            // headers and its index equal to its trial index, as FitReport::winner requires.
            t.rows.push_back({name, text_cell(kFailed), text_cell(kUndefined), text_cell(kUndefined),
                              text_cell(kUndefined), text_cell(kUndefined)});
            continue;
        }
        // The difference is taken from the lowest AICc in the list, not from the chosen model's.
        // With AICc values of 10.0 and 12.5 the rows show 0 and 2.5, and the chosen model may be
        // the second.
        t.rows.push_back({name, r2_cell(m.r2), r2_cell(m.r2_adj), criterion(m.aicc),
                          criterion(std::isfinite(best) ? m.aicc - best : std::nan("")), criterion(m.bic)});
    }
    return t;
}

// The simplest model the data support as well as the winner: of those with fewer parameters whose
// AICc is not 2 above the winner's, the one with fewest parameters (then the lowest AICc).
std::optional<std::string> simpler_model_note(const FitRecord& r) {
    // The index is checked before use, and a winner without a finite AICc offers nothing to
    // compare with, so both cases give no note.
    if (!r.winner || *r.winner >= r.tried.size()) return std::nullopt;
    const TriedModel& winner = r.tried[*r.winner];
    if (!std::isfinite(winner.aicc)) return std::nullopt;
    const TriedModel* simplest = nullptr;
    for (const TriedModel& m : r.tried) {
        // The winner drops out here as well, since its parameter count is not below its own.
        if (!m.fitted() || m.popt.size() >= winner.popt.size() || !std::isfinite(m.aicc)) continue;
        // The limit is strict: against a winner at 100.0, a model at 101.9 stays and one at 102.0
        // goes. There is no lower limit, so models with a better AICc than the winner stay too.
        if (m.aicc - winner.aicc >= kEquallySupportedAicc) continue;
        // Parameter count comes before AICc: two parameters at a difference of 1.5 beat three at
        // 0.5. On a full tie the model tried earlier is kept.
        if (!simplest || m.popt.size() < simplest->popt.size() ||
            (m.popt.size() == simplest->popt.size() && m.aicc < simplest->aicc)) {
            simplest = &m;
        }
    }
    if (!simplest) return std::nullopt;
    const double delta = simplest->aicc - winner.aicc;
    const std::string shown = shown_fixed(delta, kCriterionDecimals);
    // The difference is negative when the search chose a model that does not have the lowest AICc.
    // The simpler one is then better supported, not just equally, and the wording changes.
    if (delta < 0.0) {
        return "O modelo " + simplest->model + " tem menos parâmetros e AICc menor (ΔAICc = " + shown +
               "): é mais sustentado pelos dados.";
    }
    return "O modelo " + simplest->model + " tem menos parâmetros e ΔAICc = " + shown +
           " < 2: é igualmente sustentado pelos dados.";
}

ReportTable peak_table(const FitRecord& r) {
    ReportTable t{"Picos", kPeakHeaders, {}};
    for (std::size_t j = 0; j < r.peaks.size(); ++j) {
        const PeakReport& p = r.peaks[j];
        std::vector<ReportCell> row{count_cell(j + 1)};
        // One number cell plus four pairs of value and standard error make the nine columns of
        // kPeakHeaders, in the same order.
        for (const PeakFigure* f : {&p.centre, &p.fwhm, &p.height, &p.area}) {
            row.push_back(exponent(f->value));
            row.push_back(exponent(f->standard_error, kIndeterminate));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

}  // namespace

FitReport build_fit_report(const FitRecord& record) {
    FitReport report;
    report.heading = "Modelo: " + record.model;
    if (!record.search.empty()) {
        // The drawn model can differ from the search's choice. The heading then says that the
        // model is among those the search tested, instead of naming it as chosen. A record without
        // a winner index gets the "chosen" wording.
        const bool winner_drawn = !record.winner || (*record.winner < record.tried.size() &&
                                                     record.tried[*record.winner].model == record.model);
        report.heading += (winner_drawn ? "  ·  escolhido por " : "  ·  entre os modelos testados por ") + record.search;
    }
    report.parameters = parameter_table(record);
    report.statistics = statistics_table(record);
    if (!record.statistics.identifiable) report.warning = kNotIdentifiable;
    // For a fit of one model the tried table keeps no rows and the winner and note stay unset; the
    // exports use the empty rows to leave the table out.
    if (!record.tried.empty()) {
        report.tried = tried_table(record);
        report.winner = record.winner;
        report.note = simpler_model_note(record);
    }
    if (!record.peaks.empty()) report.peaks = peak_table(record);
    return report;
}

}  // namespace velorim::experimental
