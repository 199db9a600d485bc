#include "fit_report_json.h"

#include <cmath>

namespace velorim::cli {

namespace {

Json interval_json(double low, double high) {
    if (std::isnan(low) || std::isnan(high)) return nullptr;
    return Json::array({json_number(low), json_number(high)});
}

}  // namespace

void add_fit_report(Json& out, const numerics::FitStatistics& stats) {
    out["stderr"] = json_array(stats.stderr_values);
    Json intervals = Json::array();
    for (std::size_t i = 0; i < stats.p; ++i) intervals.push_back(interval_json(stats.ci95_low[i], stats.ci95_high[i]));
    out["ci95"] = intervals;
    Json covariance = Json::array();
    for (Eigen::Index i = 0; i < stats.covariance.rows(); ++i) {
        Json row = Json::array();
        for (Eigen::Index j = 0; j < stats.covariance.cols(); ++j) row.push_back(json_number(stats.covariance(i, j)));
        covariance.push_back(row);
    }
    out["covariance"] = covariance;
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

}  // namespace velorim::cli
