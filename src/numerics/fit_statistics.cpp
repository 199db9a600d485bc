#include "numerics/fit_statistics.h"

#include <Eigen/SVD>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velorim::numerics {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// With its columns brought to unit length (so that a parameter's units do not count), J whose
// singular value falls below this share of the largest one is near singular along that direction:
// JᵀJ's condition number passes 1e12, a direction the record fixes a million times worse than the
// best one, where a difference Jacobian's own error (about 1e-10) is already a part in 1e4 of the
// answer. The certified problems stay above 1e-5.
constexpr double kNearSingular = 1e-6;
// A parameter whose share in such a direction passes this is one the record cannot fix; below it
// the share is the rounding of the decomposition.
constexpr double kNullShare = 1e-6;

double student_t_975(std::size_t dof) {
    const boost::math::students_t distribution(static_cast<double>(dof));
    return boost::math::quantile(boost::math::complement(distribution, 0.025));
}

}  // namespace

FitStatistics fit_figures(std::size_t samples, std::size_t parameters, double ssr, double r2) {
    FitStatistics s;
    s.n = samples;
    s.p = parameters;
    s.dof = s.n > s.p ? s.n - s.p : 0;
    s.ssr = ssr;
    const double n = static_cast<double>(s.n), p = static_cast<double>(s.p);
    s.chi2_red = s.dof > 0 ? s.ssr / static_cast<double>(s.dof) : kNaN;
    s.r2_adj = s.dof > 0 && s.n > 1 ? 1.0 - (1.0 - r2) * (n - 1.0) / static_cast<double>(s.dof) : kNaN;
    const double log_term = n * std::log(s.ssr / n);
    s.aicc = s.n > s.p + 1 ? log_term + 2.0 * p + 2.0 * p * (p + 1.0) / (n - p - 1.0) : kNaN;
    s.bic = s.n > 0 ? log_term + p * std::log(n) : kNaN;
    return s;
}

FitStatistics fit_statistics(const Eigen::MatrixXd& jacobian, std::span<const double> residuals,
                             std::span<const double> params, double r2) {
    double ssr = 0.0;
    for (const double r : residuals) ssr += r * r;
    FitStatistics s = fit_figures(residuals.size(), params.size(), ssr, r2);
    s.covariance = Eigen::MatrixXd::Constant(static_cast<Eigen::Index>(s.p), static_cast<Eigen::Index>(s.p), kNaN);
    s.correlation = s.covariance;
    s.stderr_values.assign(s.p, kNaN);
    s.ci95_low.assign(s.p, kNaN);
    s.ci95_high.assign(s.p, kNaN);
    if (s.p == 0 || jacobian.rows() != static_cast<Eigen::Index>(s.n) || jacobian.cols() != static_cast<Eigen::Index>(s.p) ||
        !jacobian.allFinite()) {
        s.identifiable = false;
        return s;
    }

    // With J = Js·D (D the column lengths), (JᵀJ)⁻¹ = D⁻¹·V·S⁻²·Vᵀ·D⁻¹ over the directions of Js
    // that carry information, as scipy's curve_fit forms it without the scaling; the rest are the
    // directions the record leaves free or nearly so.
    Eigen::VectorXd scale = jacobian.colwise().norm().transpose();
    for (Eigen::Index k = 0; k < scale.size(); ++k) {
        if (!(scale(k) > 0.0)) scale(k) = 1.0;
    }
    const Eigen::MatrixXd scaled = jacobian * scale.cwiseInverse().asDiagonal();
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(scaled, Eigen::ComputeFullV);
    const Eigen::VectorXd& sv = svd.singularValues();
    const Eigen::MatrixXd& v = svd.matrixV();
    const double threshold = kNearSingular * (sv.size() > 0 ? sv(0) : 0.0);
    std::vector<bool> free(s.p, false);
    Eigen::MatrixXd inverse = Eigen::MatrixXd::Zero(v.rows(), v.rows());
    for (Eigen::Index k = 0; k < static_cast<Eigen::Index>(s.p); ++k) {
        if (k < sv.size() && sv(k) > threshold && sv(k) > 0.0) {
            inverse += v.col(k) * v.col(k).transpose() / (sv(k) * sv(k));
            continue;
        }
        s.identifiable = false;
        for (Eigen::Index i = 0; i < v.rows(); ++i) {
            if (std::abs(v(i, k)) > kNullShare) free[static_cast<std::size_t>(i)] = true;
        }
    }
    inverse = scale.cwiseInverse().asDiagonal() * inverse * scale.cwiseInverse().asDiagonal();
    if (s.dof == 0) {
        s.identifiable = false;
        return s;
    }
    const double s2 = s.ssr / static_cast<double>(s.dof);
    const double t = student_t_975(s.dof);
    for (std::size_t i = 0; i < s.p; ++i) {
        for (std::size_t j = 0; j < s.p; ++j) {
            if (free[i] || free[j]) continue;
            s.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) =
                s2 * inverse(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
        }
    }
    for (std::size_t i = 0; i < s.p; ++i) {
        if (free[i]) continue;
        const double se = std::sqrt(std::max(0.0, s.covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i))));
        s.stderr_values[i] = se;
        s.ci95_low[i] = params[i] - t * se;
        s.ci95_high[i] = params[i] + t * se;
    }
    for (std::size_t i = 0; i < s.p; ++i) {
        for (std::size_t j = 0; j < s.p; ++j) {
            const double si = s.stderr_values[i], sj = s.stderr_values[j];
            if (std::isnan(si) || std::isnan(sj)) continue;
            const auto a = static_cast<Eigen::Index>(i), b = static_cast<Eigen::Index>(j);
            s.correlation(a, b) = i == j ? 1.0 : (si > 0 && sj > 0 ? s.covariance(a, b) / (si * sj) : 0.0);
            if (i != j && std::abs(s.correlation(a, b)) > kMaxIdentifiableCorrelation) s.identifiable = false;
        }
    }
    return s;
}

}  // namespace velorim::numerics
