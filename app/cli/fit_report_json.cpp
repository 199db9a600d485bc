/*
 * Turns the statistics of a fit and the list of models a search tried into JSON. add_fit_report
 * extends an object its caller has already begun, while tried_json returns a separate array.
 */
#include "fit_report_json.h"

#include <cmath>

namespace velorim::cli {

namespace {

// One NaN bound makes the whole interval null: NaN and 2 give null, not [null, 2].
Json interval_json(double low, double high) {
    if (std::isnan(low) || std::isnan(high)) return nullptr;
    return Json::array({json_number(low), json_number(high)});
}

}  // namespace

void add_fit_report(Json& out, const numerics::FitStatistics& stats) {
    out["stderr"] = json_array(stats.stderr_values);
    Json intervals = Json::array();
    // The count comes from p, so both bound vectors must hold at least p entries, in parameter
    // order.
    for (std::size_t i = 0; i < stats.p; ++i) intervals.push_back(interval_json(stats.ci95_low[i], stats.ci95_high[i]));
    out["ci95"] = intervals;
    Json covariance = Json::array();
    // One inner array per matrix row; an empty matrix gives [].
    for (Eigen::Index i = 0; i < stats.covariance.rows(); ++i) {
        Json row = Json::array();
        for (Eigen::Index j = 0; j < stats.covariance.cols(); ++j) row.push_back(json_number(stats.covariance(i, j)));
        covariance.push_back(row);
    }
    out["covariance"] = covariance;
    // The JSON library reads a list of pairs that each start with a string as an object, so every
    // entry here must keep that form.
    out["stats"] = {{"n", stats.n},
                    {"p", stats.p},
                    {"dof", stats.dof},
                    {"ssr", json_number(stats.ssr)},
                    {"chi2_red", json_number(stats.chi2_red)},
                    {"r2_adj", json_number(stats.r2_adj)},
                    {"aicc", json_number(stats.aicc)},
                    {"bic", json_number(stats.bic)},
                    {"identifiable", stats.identifiable}};
}

Json tried_json(const std::vector<experimental::TriedModel>& tried) {
    Json list = Json::array();
    for (const auto& t : tried) {
        // Exactly one of "popt" and "error" is null in each entry. Failed models stay in the list.
        const bool fitted = t.fitted();
        list.push_back({{"model", t.model},
                        {"r2", json_number(t.r2)},
                        {"r2_adj", json_number(t.r2_adj)},
                        {"aicc", json_number(t.aicc)},
                        {"bic", json_number(t.bic)},
                        {"popt", fitted ? json_array(t.popt) : Json(nullptr)},
                        {"error", fitted ? Json(nullptr) : Json(t.error)}});
    }
    return list;
}

}  // namespace velorim::cli
