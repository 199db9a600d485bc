#pragma once
// Artists of the thermal-lens averaging figures: the mean of several files with its ±σ band and
// robust fit (curve, tolerance band, I(0) and I(∞) lines, result panel), and the mean chopper
// cycle with its band. Each adds to an axes the caller prepared.
#include "core/experimental/fitting/models.h"
#include "core/experimental/fitting/thermal_lens.h"

#include <span>
#include <string>

namespace velorim::figure {
class Axes;
}

namespace velorim::plot {

// The ±σ band (only when asked and more than one file was averaged) and the mean with markers.
void draw_file_average(figure::Axes& ax, std::span<const double> x, std::span<const double> mean,
                       std::span<const double> std_dev, std::size_t n_files, bool show_band);

// The robust fit over the mean: 3000 samples of the curve, its thin tolerance band, the I(0) and
// I(∞) lines and the result panel holding `result_text`.
void draw_thermal_lens_average_fit(figure::Axes& ax, std::span<const double> x, std::span<const double> mean,
                                   const experimental::ThermalLensFit& fit, const std::string& result_text);

// A catalogue fit over the mean: 3000 samples dashed, and the catalogue's result box.
void draw_catalogue_average_fit(figure::Axes& ax, std::span<const double> x, const experimental::ModelFunction& func,
                                std::span<const double> params, const std::string& model_name, double r2,
                                const std::string& result_text);

// "Ajuste falhou:" and the reason, in red at the middle of the axes.
void draw_fit_failure(figure::Axes& ax, const std::string& reason);

// The ±σ band (only when asked and more than one cycle was used) and the mean cycle.
void draw_cycle_average(figure::Axes& ax, std::span<const double> t, std::span<const double> mean,
                        std::span<const double> std_dev, std::size_t n_cycles, bool show_band);

}  // namespace velorim::plot
