#pragma once
// Decomposition of a spectrum into overlapping peaks of one shape, fitted together by bounded
// least squares from starting positions found by peak detection.
#include <cstddef>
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

struct DeconvolutionLimits {
    double clock_limit_s = 60.0;  // wall clock; the fit fails once it passes
};

// x ascending. n_peaks is truncated and clamped to 1 … 8; peak_type is "Lorentziano",
// "Gaussiano" or "Pseudo-Voigt" (any other text fits Lorentzians and is shown as given). The fit
// is bounded: peaks within the spectrum, widths from a millionth of its x span up to the span.
// When the bounded fit runs out of evaluations, an unbounded one may replace it only if it fits
// better with peaks the bounds allow. Throws velorim::Error "Deconvolução falhou: …" when no fit
// gives such peaks, when the clock limit passes, or when the caller's work is cancelled.
DeconvolutionResult raman_deconvolution(std::span<const double> x, std::span<const double> y, double n_peaks = 2,
                                        const std::string& peak_type = "Lorentziano",
                                        const DeconvolutionLimits& limits = {});

// Sample indexes the fit starts from, ascending: the highest detected peaks, or, when fewer are
// found, the detected peaks merged with an even interior spacing, lowest indexes first. May hold
// fewer indexes than peaks (the fit then adds peaks at the middle sample).
std::vector<std::size_t> deconvolution_start_indexes(std::span<const double> y, double n_peaks);

// "Pico j [peak_type]", a line feed, then "  name=value" per parameter (values as %.4g); index
// counts from 0 and is shown from 1.
std::string deconvolution_peak_label(std::size_t index, const std::string& peak_type, std::span<const double> params);

}  // namespace velorim::experimental
