#pragma once
// The three peak shapes of the Raman deconvolution and their parameter names.
#include <Eigen/Core>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

enum class PeakShape { lorentzian, gaussian, pseudo_voigt };

struct PeakShapeInfo {
    PeakShape shape;
    std::size_t n_params;                   // per peak
    std::vector<std::string> label_names;   // as the result labels write them
};

// "Lorentziano", "Gaussiano" and "Pseudo-Voigt"; any other text is a Lorentzian.
const PeakShapeInfo& peak_shape_for(const std::string& peak_type);

// One peak's values at x (params: that peak's parameters, in order). The guards are those of
// the catalogue: widths act as max(|w|, 1e-15), η is clipped to [0, 1].
void evaluate_peak(PeakShape shape, std::span<const double> params, std::span<const double> x, std::span<double> out);

// Forward differences of one peak: column c of `columns` (rows: samples) receives
// (peak(params + steps[c]·e_c) − peak(params)) / steps[c]. Parts of the peak that a parameter
// does not move are computed once.
void forward_differences(PeakShape shape, std::span<const double> params, std::span<const double> steps,
                         std::span<const double> x, Eigen::Ref<Eigen::MatrixXd> columns);

}  // namespace velorim::experimental
