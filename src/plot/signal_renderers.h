#pragma once
// Artists of the experimental figures: the measured data line, a fitted model curve, the result
// boxes, the derived curves, a Raman deconvolution and a manual-baseline correction. Each adds to
// an axes the caller prepared; none clears or styles it.
#include "core/experimental/fitting/models.h"
#include "core/experimental/raman/raman.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velorim::figure {
class Axes;
class Line2D;
}  // namespace velorim::figure

namespace velorim::plot {

struct DataLineStyle {
    double width_pt = 2.0;
    std::string linestyle = "-";  // "" draws no connecting line
    std::string marker;           // "" draws no marker
    double marker_size_pt = 6.0;
    std::string label = "Dados";
    std::optional<std::string> color;  // none: the axes' next non-reddish cycle colour
};

// The data as one pickable line at z-order 3. A reddish typed colour becomes the data blue;
// without a colour the axes' colour cycle is followed, skipping its reddish entries, so that red
// stays the fits' colour. With neither a line nor a marker the points are drawn as circles.
std::shared_ptr<figure::Line2D> draw_data_line(figure::Axes& ax, std::span<const double> x, std::span<const double> y,
                                               const DataLineStyle& style);

// 2000 evenly spaced samples of the model from the first to the last x (x ascending).
std::pair<std::vector<double>, std::vector<double>> sample_model(const experimental::ModelFunction& func,
                                                                 std::span<const double> params,
                                                                 std::span<const double> x);

// A catalogue fit: dashed red, label "Fit: <model>", and its result text in a grey box.
void draw_catalogue_fit(figure::Axes& ax, std::span<const double> x, const experimental::ModelFunction& func,
                        std::span<const double> params, const std::string& model_name, const std::string& result_text);
// The full thermal-lens fit: solid red, label "Shen (R²=…)", and its equation in a blue-edged box.
void draw_shen_fit(figure::Axes& ax, std::span<const double> x, const experimental::ModelFunction& func,
                   std::span<const double> params, double r2, const std::string& equation);

void draw_derivative_curve(figure::Axes& ax, std::span<const double> x, std::span<const double> dydx);
void draw_running_integral(figure::Axes& ax, std::span<const double> x, std::span<const double> integral);

// Data, total fit, each component filled and dashed in the component palette, and the
// parameter box.
void draw_deconvolution(figure::Axes& ax, std::span<const double> x, std::span<const double> y,
                        const experimental::DeconvolutionResult& result, const std::string& peak_type);

// The raw data, the baseline through the marked points, the corrected data and the zero line.
void draw_baseline_correction(figure::Axes& ax, std::span<const double> x, std::span<const double> y,
                              std::span<const double> baseline);

// A marked background point: a red downward triangle above everything, not clipped.
std::shared_ptr<figure::Line2D> draw_baseline_marker(figure::Axes& ax, double x, double y);

}  // namespace velorim::plot
