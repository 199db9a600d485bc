#pragma once
// PlotEngine: turns typed expressions and measured columns into artists on an axes the caller
// has created and prepared. A renderer never creates, clears or styles axes; it only adds, so a
// second drawing overlays the first. Evaluation failures leave the renderer as velorim::Error
// ("Erro no cálculo 1D: " / "Erro no cálculo 2D: " + cause), keeping whatever was drawn before.
//
// Values the evaluator cannot give as real numbers are gaps: NaN and ±inf points split curves,
// leave holes in surfaces, images and contour maps, and drop arrows; colour scales and z limits
// come from the finite values alone. A grid with no finite value at all cannot be scaled and
// fails with a Portuguese message. An expression without x (or x and y) is a constant and is
// drawn as one, over every sample.
#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr/parser_engine.h"
#include "figure/grid_data.h"
#include "plot/sampling.h"

namespace velorim::figure {
class Axes;
class PolarAxes;
class Axes3D;
class Surface3D;
class ImageArtist;
class ContourSet;
class FilledContourSet;
}  // namespace velorim::figure

namespace velorim::batch {
struct SampleResult;
struct CalibrationRecord;
struct StackedSpectrum;
}  // namespace velorim::batch
namespace velorim::figure {
class Table;
}  // namespace velorim::figure

namespace velorim::plot {

// One cross section of a 3D surface: the curve z(x, y) at the grid row nearest to y.
struct CrossSection {
    double y = 0.0;
    double linewidth = 2.0;
    std::string label;
};

// Evaluated samples, kept apart from the artists made of them: evaluation needs no figure, so it
// can finish (or fail) before a figure is touched, and it can run on worker threads.
// Curves: one value array per curve over the shared samples `t` (polar curves that close a full
// turn carry the first sample once more).
struct CurveSamples {
    std::vector<double> t;
    std::vector<std::vector<double>> values;
    std::vector<std::string> labels;
};
// A function of x and y over a sample grid, every non-finite value a NaN gap.
struct GridSamples {
    SampleGrid grid;
    std::vector<double> z;
};
struct FieldSamples {
    SampleGrid grid;
    std::vector<double> u, v;
};

class PlotEngine {
public:
    // Colours of the 2D curves, in order, when the user gives none.
    static constexpr std::array<std::string_view, 20> CURVE_PALETTE{
        "#2980b9", "#e74c3c", "#27ae60", "#e67e22", "#8e44ad", "#16a085", "#d35400",
        "#2c3e50", "#c0392b", "#1abc9c", "#f39c12", "#7f8c8d", "#3498db", "#e91e63",
        "#009688", "#ff5722", "#795548", "#9c27b0", "#4caf50", "#607d8b"};
    // Polar curves cycle through the first ten.
    static constexpr std::size_t POLAR_PALETTE_SIZE = 10;
    static constexpr std::array<std::string_view, 5> CROSS_SECTION_COLORS{
        "#c0392b", "#2c3e50", "#8e44ad", "#27ae60", "#e67e22"};
    // Red belongs to fitted curves; data never take it.
    static constexpr std::string_view FIT_RED = "#e74c3c";
    static constexpr std::string_view DATA_BLUE = "#2980b9";
    static constexpr std::array<std::string_view, 10> BATCH_PALETTE{
        "#f1c40f", "#e91e63", "#1abc9c", "#2ecc71", "#7f8c8d",
        "#3498db", "#9b59b6", "#e67e22", "#16a085", "#2980b9"};

    PlotEngine() = default;

    expr::ParserEngine parser;

    // A data colour kept away from red: no colour (empty) stays none; a colour with
    // r > 0.6, g < 0.35 and b < 0.35 becomes `fallback`; anything else, including a text that
    // is no colour, comes back unchanged.
    static std::optional<std::string> _safe_data_color(std::optional<std::string_view> color,
                                                       std::string_view fallback = DATA_BLUE);

    // The parameter list's BOX text at the lower-right corner of the axes box (fixed on screen,
    // also for 3D axes); nothing when the text is absent or empty.
    void _draw_textbox(figure::Axes& ax, const expr::ParameterMap& params) const;

    // --- curves of one variable x ---
    void plot_multiple_2d(figure::Axes& ax, const std::vector<std::string>& expressions, double xmin,
                          double xmax, int res, const expr::ParameterMap& params, double lw = 2.0,
                          const std::vector<std::string>& custom_colors = {}) const;
    // Radius r(x) of the angle x in radians. `degrees`: tmin and tmax are degrees. A range of
    // one full turn closes each curve with its first point (res + 1 points) when close_curve.
    // No expression left draws the cardioid "1+cos(x)". Expressions given as one text are
    // separated by ";".
    void plot_polar(figure::PolarAxes& ax, std::string_view expressions, double tmin, double tmax, int res,
                    const expr::ParameterMap& params, double lw = 2.0,
                    const std::vector<std::string>& custom_colors = {}, bool degrees = false,
                    bool close_curve = true) const;
    void plot_polar(figure::PolarAxes& ax, const std::vector<std::string>& expressions, double tmin,
                    double tmax, int res, const expr::ParameterMap& params, double lw = 2.0,
                    const std::vector<std::string>& custom_colors = {}, bool degrees = false,
                    bool close_curve = true) const;
    // A braced list of expressions, e.g. {"sin(3*x)", "1+cos(x)"}.
    void plot_polar(figure::PolarAxes& ax, std::initializer_list<std::string> expressions, double tmin, double tmax,
                    int res, const expr::ParameterMap& params, double lw = 2.0,
                    const std::vector<std::string>& custom_colors = {}, bool degrees = false,
                    bool close_curve = true) const {
        plot_polar(ax, std::vector<std::string>(expressions), tmin, tmax, res, params, lw, custom_colors, degrees,
                   close_curve);
    }
    void plot_parametric(figure::Axes& ax, const std::string& expr_x, const std::string& expr_y, double tmin,
                         double tmax, int res, const expr::ParameterMap& params) const;

    // --- functions of x and y over an n × n grid, and plane vector fields ---
    // 3D styles: "Cubo Completo" (the default), "Estética Wigner" (axes hidden, pale floor with
    // a contour map and arrow axes on it), "Invisível" (never a floor projection). Surface and
    // floor share one colour scale over the finite z range. Returns the surface, for a colour bar.
    std::shared_ptr<figure::Surface3D> plot_surface_3d_advanced(
        figure::Axes3D& ax, const std::string& expression, double xmin, double xmax, double ymin, double ymax,
        int res, const expr::ParameterMap& params, const std::string& cmap_name = "viridis",
        double alpha_surface = 0.9, double alpha_floor = 0.85, bool floor_projection = false,
        const std::vector<CrossSection>& cross_sections = {}, const std::string& style_3d = "Cubo Completo") const;
    void rotate_3d(figure::Axes3D& ax, double elev, double azim) const;
    std::shared_ptr<figure::ImageArtist> plot_map_2d(figure::Axes& ax, const std::string& expression, double xmin,
                                                     double xmax, double ymin, double ymax, int res,
                                                     const expr::ParameterMap& params,
                                                     const std::string& cmap_name = "viridis") const;
    // About 20 levels, each line labelled with its value.
    std::shared_ptr<figure::ContourSet> plot_contour(figure::Axes& ax, const std::string& expression, double xmin,
                                                     double xmax, double ymin, double ymax, int res,
                                                     const expr::ParameterMap& params,
                                                     const std::string& cmap_name = "viridis") const;
    // About 50 filled bands.
    std::shared_ptr<figure::FilledContourSet> plot_contourf(figure::Axes& ax, const std::string& expression,
                                                            double xmin, double xmax, double ymin, double ymax,
                                                            int res, const expr::ParameterMap& params,
                                                            const std::string& cmap_name = "viridis") const;
    // Arrows of one length on a res × res grid, coloured by speed ("plasma").
    void plot_vector_field(figure::Axes& ax, const std::string& expr_u, const std::string& expr_v, double xmin,
                           double xmax, double ymin, double ymax, int res, const expr::ParameterMap& params) const;
    // Streamlines over a res × res grid, coloured by speed ("plasma").
    void plot_streamplot(figure::Axes& ax, const std::string& expr_u, const std::string& expr_v, double xmin,
                         double xmax, double ymin, double ymax, int res, const expr::ParameterMap& params) const;

    // --- the same drawings in two halves: evaluation, then the artists ---
    CurveSamples sample_multiple_2d(const std::vector<std::string>& expressions, double xmin, double xmax, int res,
                                    const expr::ParameterMap& params) const;
    void draw_multiple_2d(figure::Axes& ax, const CurveSamples& curves, const expr::ParameterMap& params,
                          double lw = 2.0, const std::vector<std::string>& custom_colors = {}) const;
    CurveSamples sample_polar(const std::vector<std::string>& expressions, double tmin, double tmax, int res,
                              const expr::ParameterMap& params, bool degrees = false, bool close_curve = true) const;
    void draw_polar(figure::PolarAxes& ax, const CurveSamples& curves, const expr::ParameterMap& params,
                    double lw = 2.0, const std::vector<std::string>& custom_colors = {}) const;
    // values[0] is x(t), values[1] is y(t).
    CurveSamples sample_parametric(const std::string& expr_x, const std::string& expr_y, double tmin, double tmax,
                                   int res, const expr::ParameterMap& params) const;
    void draw_parametric(figure::Axes& ax, const CurveSamples& curve, const expr::ParameterMap& params) const;
    // The grid of the map, contour, filled-contour and surface drawings; refuses an unknown
    // colour map before evaluating.
    GridSamples sample_map(const std::string& expression, double xmin, double xmax, double ymin, double ymax,
                           int res, const expr::ParameterMap& params, const std::string& cmap_name = "viridis") const;
    std::shared_ptr<figure::ImageArtist> draw_map_2d(figure::Axes& ax, GridSamples map,
                                                     const expr::ParameterMap& params,
                                                     const std::string& cmap_name = "viridis") const;
    std::shared_ptr<figure::ContourSet> draw_contour(figure::Axes& ax, const GridSamples& map,
                                                     const expr::ParameterMap& params,
                                                     const std::string& cmap_name = "viridis") const;
    std::shared_ptr<figure::FilledContourSet> draw_contourf(figure::Axes& ax, const GridSamples& map,
                                                            const expr::ParameterMap& params,
                                                            const std::string& cmap_name = "viridis") const;
    std::shared_ptr<figure::Surface3D> draw_surface_3d_advanced(
        figure::Axes3D& ax, const GridSamples& surface, const expr::ParameterMap& params,
        const std::string& cmap_name = "viridis", double alpha_surface = 0.9, double alpha_floor = 0.85,
        bool floor_projection = false, const std::vector<CrossSection>& cross_sections = {},
        const std::string& style_3d = "Cubo Completo") const;
    FieldSamples sample_field(const std::string& expr_u, const std::string& expr_v, double xmin, double xmax,
                              double ymin, double ymax, int res, const expr::ParameterMap& params) const;
    void draw_vector_field(figure::Axes& ax, const FieldSamples& field, const expr::ParameterMap& params) const;
    void draw_streamplot(figure::Axes& ax, const FieldSamples& field, const expr::ParameterMap& params) const;

    // --- measured columns (equal lengths, any order) ---
    // One marker per row, area 30 pt², farther markers paler.
    void plot_scatter_3d(figure::Axes3D& ax, std::span<const double> x_data, std::span<const double> y_data,
                         std::span<const double> z_data, const std::string& color = "#2980b9", double alpha = 0.8,
                         const std::string& label = "Dados") const;
    // z interpolated linearly over the Delaunay triangles onto an 80 × 80 mesh of the data's
    // ranges, the smallest measured z outside their hull. Only "Estética Wigner" changes the look
    // (pale floor with contours, axes hidden). Returns the surface, for a colour bar.
    std::shared_ptr<figure::Surface3D> plot_surface_3d_experimental(
        figure::Axes3D& ax, std::span<const double> x_data, std::span<const double> y_data,
        std::span<const double> z_data, const std::string& cmap_name = "viridis", double alpha_surface = 0.9,
        double alpha_floor = 0.7, const std::string& style_3d = "Cubo Completo") const;
    // One arrow per row at (x, y) along (u, v), all of one length, coloured by speed ("plasma").
    void plot_vector_field_experimental(figure::Axes& ax, std::span<const double> x_data,
                                        std::span<const double> y_data, std::span<const double> u_data,
                                        std::span<const double> v_data, const std::string& label = "Campo") const;
    // Streamlines of (u, v) interpolated onto a 60 × 60 mesh (0 outside the points' hull).
    void plot_streamplot_experimental(figure::Axes& ax, std::span<const double> x_data,
                                      std::span<const double> y_data, std::span<const double> u_data,
                                      std::span<const double> v_data) const;

    // --- batch comparison figures ---
    // A data or line colour the colour reader refuses counts as none; a refused table colour
    // fails before anything is drawn.
    // Every sample in its own colour (its colour made safe, else the palette's, cycling after
    // ten; stored back in the sample), the fits in red above the data with one shared
    // "Ajuste teórico" legend entry. Markers on every markevery-th point (default: n / 25).
    figure::Axes& plot_batch_overlay(figure::Axes& ax, std::span<batch::SampleResult> samples, bool show_fit = true,
                                     double lw = 2.6, const std::string& marker = "",
                                     std::optional<int> markevery = std::nullopt, double fit_lw = 1.7) const;
    // Points (with error bars when the record has them) below the fitted line, the categories
    // as x tick labels and the equation with R² in a box at the upper left.
    figure::Axes& plot_calibration(figure::Axes& ax, const batch::CalibrationRecord& calib,
                                   const std::string& color = std::string(FIT_RED),
                                   const std::string& point_color = "#2c3e50", bool show_equation = true,
                                   const std::string& ylabel = "Parâmetro", const std::string& marker = "s",
                                   double markersize = 8.0) const;
    // A styled table on hidden axes: dark header with bold light text, alternating row faces,
    // bold sample labels. The title is a bold text kept 12 pt above the table's top edge (not the
    // axes title: a tall table overflows its axes box).
    std::shared_ptr<figure::Table> plot_table(figure::Axes& ax, const std::vector<std::string>& headers,
                                              const std::vector<std::vector<std::string>>& rows,
                                              const std::optional<std::string>& title = std::nullopt,
                                              const std::string& header_color = "#1a2a3a",
                                              const std::string& header_text = "white",
                                              const std::array<std::string, 2>& row_colors = {"#ffffff", "#eef3f7"},
                                              double fontsize = 11.0,
                                              const std::string& title_color = "#1a2a3a") const;
    // The spectra at their offsets, each labelled at its end; y ticks removed.
    figure::Axes& plot_spectra_stack(figure::Axes& ax, std::span<const batch::StackedSpectrum> stacked,
                                     double lw = 1.3, bool show_offset_label = true) const;

private:
    // Real parts over the samples; a constant fills every sample.
    std::vector<double> evaluate_curve(const std::string& expression, std::span<const double> x,
                                       const expr::ParameterMap& params) const;
    std::vector<double> evaluate_grid(const std::string& expression, const SampleGrid& grid,
                                      const expr::ParameterMap& params) const;
};

}  // namespace velorim::plot
