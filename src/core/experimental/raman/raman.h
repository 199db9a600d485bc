#pragma once
// Decomposition of a spectrum into overlapping peaks of one shape, fitted together by bounded
// least squares from starting positions found by peak detection.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

struct DeconvolutionResult {
    std::vector<double> params;                   // peak after peak, each in its shape's order
    std::vector<double> total;                    // sum of the components, at the data's x
    std::vector<std::vector<double>> components;  // one curve per peak, at the data's x
    double r2 = 0.0;                              // 0 when the data do not vary
    std::vector<std::string> labels;              // "Pico j [shape]\n  A=…  x₀=…  γ=…"
};

// Work of a fit: its evaluations times the samples plus the parameters (its linear algebra grows
// with both). A bounded iteration counts one evaluation per parameter besides its own; an
// unbounded evaluation counts one per peak, since it sums every peak where the bounded
// differences move one peak at a time. This much is about 3 s of the bounded fit and 2 s of the
// unbounded one on the development machine (8 pseudo-Voigt peaks on 4000 noisy points, load 28).
inline constexpr double kDeconvolutionWorkBudget = 2e8;

// The bounded fit, and the unbounded one when it follows, may each spend work_budget; a spectrum
// too large for a few iterations within it is refused. Work, not time, ends a fit that does not
// converge, so that the same spectrum gets the same peaks however loaded the machine is. The
// clock is a last resort: the fit fails once clock_limit_s seconds pass.
struct DeconvolutionLimits {
    double work_budget = kDeconvolutionWorkBudget;
    double clock_limit_s = 60.0;
};

// x ascending. n_peaks is truncated and clamped to 1 … 8; peak_type is "Lorentziano",
// "Gaussiano" or "Pseudo-Voigt" (any other text fits Lorentzians and is shown as given). The fit
// is bounded: peaks within the spectrum, widths from a millionth of its x span up to the span.
// When the bounded fit runs out of evaluations, an unbounded one may replace it only if it fits
// better with peaks the bounds allow. Throws velorim::Error "Deconvolução falhou: …" when no fit
// gives such peaks, when the spectrum is too large for the work budget, when the clock limit
// passes, or when the caller's work is cancelled.
DeconvolutionResult raman_deconvolution(std::span<const double> x, std::span<const double> y, double n_peaks = 2,
                                        const std::string& peak_type = "Lorentziano",
                                        const DeconvolutionLimits& limits = {});

// Sample indexes the fit starts from, ascending: the highest detected peaks, or, when fewer are
// found, the detected peaks merged with an even interior spacing, lowest indexes first. May hold
// fewer indexes than peaks (the fit then adds peaks at the middle sample).
std::vector<std::size_t> deconvolution_start_indexes(std::span<const double> y, double n_peaks);

// Evaluation budgets of the two solvers within a work budget, each at most the deconvolution's
// evaluation budget. The bounded solver counts evaluations besides its Jacobians (at most one per
// evaluation); the unbounded one counts its differences too. Nothing when the bounded fit could
// not afford 20 evaluations: the spectrum is then too large for the fit.
struct DeconvolutionBudgets {
    int bounded_evaluations, unbounded_evaluations;
};
std::optional<DeconvolutionBudgets> deconvolution_budgets(double work_budget, std::size_t samples, std::size_t peaks,
                                                         std::size_t params);

// "Pico j [peak_type]", a line feed, then "  name=value" per parameter (values as %.4g); index
// counts from 0 and is shown from 1.
std::string deconvolution_peak_label(std::size_t index, const std::string& peak_type, std::span<const double> params);

}  // namespace velorim::experimental
