/*
 * Evaluates and draws one theoretical panel in two separate steps. The graph type's name is mapped
 * to a renderer, and that one mapping decides the axes kind, the sampling and the drawing, so the
 * three stay in agreement. Evaluation checks colours and finite values where the renderer calls
 * for it and returns the samples without needing an axes; drawing then consumes those samples with
 * the same settings. Mosaic mode drops the extras: custom colours, derivative, colour bar, floor
 * projection and cross-sections.
 */
#include "plot/theoretical_panel.h"

#include "base/error.h"
#include "figure/axes3d.h"
#include "figure/colorbar.h"
#include "figure/colors.h"
#include "figure/contourf.h"
#include "figure/figure.h"
#include "figure/image.h"
#include "figure/line2d.h"
#include "figure/polar_axes.h"
#include "figure/surface3d.h"
#include "numerics/gradient.h"
#include "plot/grid_values.h"
#include "plot/sampling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorim::plot {

namespace {

constexpr double LINE_PICK_TOLERANCE_PT = 8.0;
constexpr double SURFACE_COLORBAR_SHRINK = 0.5;
constexpr double DERIVATIVE_WIDTH_PT = 1.5;
constexpr double DERIVATIVE_ALPHA = 0.75;
constexpr double DERIVATIVE_LABEL_PT = 10.0;
constexpr std::array<const char*, 6> DERIVATIVE_COLORS{"#e74c3c", "#8e44ad", "#27ae60",
                                                       "#e67e22", "#16a085", "#2980b9"};
// The window the panel starts with; a polar panel reads it as one full turn.
constexpr double DEFAULT_WINDOW_END = 10.0;
// Slack for comparing doubles: a window starting at -10 + 1e-10 still counts as the default.
constexpr double DEFAULT_WINDOW_SLOP = 1e-9;

// These stand in for expressions missing from the panel's list. The parametric pair traces the
// unit circle.
const std::string DEFAULT_PARAMETRIC_X = "cos(x)";
const std::string DEFAULT_PARAMETRIC_Y = "sin(x)";
// This field circles the origin clockwise: at (1, 0) it is (0, -1), pointing down.
const std::string DEFAULT_FIELD_U = "y";
const std::string DEFAULT_FIELD_V = "-x";
const std::string DEFAULT_MAP = "sin(x)*cos(y)";
const std::string DEFAULT_SURFACE = "sin(sqrt(x**2+y**2))";

enum class Renderer { none, curves, polar, parametric, vector_field, streamplot, contour, contourf, image, surface };

// Matching is exact, including case, with unaccented spellings accepted beside the accented ones.
// An unknown name gives none, which later means plain axes, no samples and no drawing, not an
// error.
Renderer renderer_of(const std::string& t) {
    if (t == "2D" || t == "Múltiplas Curvas 2D" || t == "Multiplas Curvas 2D") return Renderer::curves;
    if (t == "Polar") return Renderer::polar;
    if (t == "Paramétrico" || t == "Parametrico") return Renderer::parametric;
    if (t == "Campo Vetorial") return Renderer::vector_field;
    if (t == "Streamplot") return Renderer::streamplot;
    if (t == "Contour" || t == "Mapa de Calor") return Renderer::contour;
    if (t == "Contourf") return Renderer::contourf;
    if (t == "Imshow") return Renderer::image;
    if (t == "3D Superfície" || t == "3D Superficie") return Renderer::surface;
    return Renderer::none;
}

// Returns a reference, so the fallback must outlive its use; the file-level default strings do. An
// entry that exists but is empty is returned as it is, not replaced.
const std::string& nth_or(const std::vector<std::string>& v, std::size_t i, const std::string& fallback) {
    return i < v.size() ? v[i] : fallback;
}

// Six significant digits keep messages short: 6.283185307 becomes 6.28319 and 10.0 becomes 10. The
// longest such text fits easily in the 32-character buffer.
std::string shortest(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// A curve drawing where no point is finite would be empty axes: say so instead.
void require_finite_point(const CurveSamples& curves, bool pairs, double lo, double hi) {
    // With pairs, the two value lists are the coordinates of a single curve, so both must be
    // finite at the same index; x finite only at even indexes and y only at odd ones has no
    // drawable point. Without pairs, one finite curve at that index is enough.
    const auto finite_at = [&](std::size_t k) {
        if (pairs) return std::isfinite(curves.values[0][k]) && std::isfinite(curves.values[1][k]);
        return std::any_of(curves.values.begin(), curves.values.end(),
                           [k](const std::vector<double>& v) { return std::isfinite(v[k]); });
    };
    for (std::size_t k = 0; k < curves.t.size(); ++k) {
        if (std::isfinite(curves.t[k]) && finite_at(k)) return;
    }
    throw NothingToDraw("nenhum valor real finito de x = " + shortest(lo) + " a " + shortest(hi) + ".");
}

// Both components must be finite at the same node, as an arrow needs the two together. An empty
// field throws as well.
void require_finite_arrow(const FieldSamples& field) {
    for (std::size_t k = 0; k < field.u.size(); ++k) {
        if (std::isfinite(field.u[k]) && std::isfinite(field.v[k])) return;
    }
    throw NothingToDraw("o campo não tem nenhum valor real finito na região escolhida.");
}

// The parsed colours are discarded. The call matters only for an exception it may raise, which
// then arrives during evaluation and not halfway through a drawing.
void require_colors(const std::vector<std::string>& colors) {
    for (const auto& c : colors) figure::parse_color(c);
}

// The angle range of a polar panel: the untouched default window means one full turn.
std::pair<double, double> polar_range(const PanelSettings& p) {
    // Both ends must match: -10 to 10 becomes 0 to 360 in degrees or 0 to 2π in radians, while -10
    // to 5 is passed through. A window deliberately set to -10 to 10 cannot be told apart from the
    // default.
    if (std::abs(p.xmin + DEFAULT_WINDOW_END) < DEFAULT_WINDOW_SLOP &&
        std::abs(p.xmax - DEFAULT_WINDOW_END) < DEFAULT_WINDOW_SLOP) {
        return {0.0, p.polar_degrees ? 360.0 : 2.0 * std::numbers::pi};
    }
    return {p.xmin, p.xmax};
}

std::vector<double> real_values(const expr::Value& v, std::size_t n) {
    std::vector<double> out = expr::real_part(v);
    // A scalar result is repeated for each sample, because the gradient needs one value per x: the
    // value 3 over 200 points becomes 200 threes. An empty real part counts as 0.
    if (v.is_scalar()) out.assign(n, out.empty() ? 0.0 : out.front());
    return out;
}

CurveSamples derivative_samples(const PlotEngine& engine, const PanelSettings& p) {
    CurveSamples d;
    // At least two points are taken, since a slope needs two. The clamp also comes before the
    // cast, where a negative resolution would turn into a huge unsigned size.
    d.t = linspace(p.xmin, p.xmax, static_cast<std::size_t>(std::max(p.resolution, 2)));
    const expr::Value x_value = expr::Value::array(d.t);
    for (const auto& e : p.expressions) {
        const expr::Evaluator1D f = engine.parser.build_1d_function(e, p.params);
        // The gradient gets the x values too, so the result is a slope per unit of x and not per
        // sample.
        d.values.push_back(numerics::gradient(d.t, real_values(f(x_value), d.t.size())));
    }
    return d;
}

// The axes an earlier overlay left in the same cell, else a new twin sharing x.
figure::Axes& secondary_axes(figure::Axes& ax) {
    const figure::Box cell = ax.position();
    // A twin is recognised by being a plain axes with exactly the same box. The main axes has that
    // box too, so it is skipped explicitly; otherwise the derivative could land on the scale of
    // the curves.
    for (const auto& other : ax.figure().axes()) {
        if (other.get() == &ax || other->kind() != "2d") continue;
        const figure::Box b = other->position();
        if (b.x0 == cell.x0 && b.y0 == cell.y0 && b.width == cell.width && b.height == cell.height) return *other;
    }
    return ax.twinx();
}

void draw_derivative(figure::Axes& ax, const CurveSamples& d) {
    figure::Axes& secondary = secondary_axes(ax);
    // A reused twin still holds the lines of the previous derivative. They are removed first, so
    // an overlay shows only the newest one.
    for (figure::Line2D* line : secondary.artists_of<figure::Line2D>()) line->remove();
    for (std::size_t i = 0; i < d.values.size(); ++i) {
        figure::LineProps props;
        props.linestyle = ":";
        props.linewidth_pt = DERIVATIVE_WIDTH_PT;
        props.alpha = DERIVATIVE_ALPHA;
        // Six colours are available; the seventh curve, index 6, starts again with the first.
        props.color = DERIVATIVE_COLORS[i % DERIVATIVE_COLORS.size()];
        secondary.plot(d.t, d.values[i], props);
    }
    secondary.set_ylabel("d/dx", DERIVATIVE_LABEL_PT);
}

template <class A>
A& as_kind(figure::Axes& ax, const char* what) {
    // The cast is by pointer, so axes of the wrong kind give null and a readable Error in place of
    // a std::bad_cast.
    auto* typed = dynamic_cast<A*>(&ax);
    if (!typed) throw Error(std::string("O gráfico precisa de eixos ") + what + ".");
    return *typed;
}

}  // namespace

// Must agree with the casts in draw_panel: the surface renderer needs 3D axes and the polar one
// polar axes, or as_kind throws.
PanelAxesKind panel_axes_kind(const std::string& graph_type) {
    switch (renderer_of(graph_type)) {
        case Renderer::surface: return PanelAxesKind::surface;
        case Renderer::polar: return PanelAxesKind::polar;
        default: return PanelAxesKind::plain;
    }
}

// The graph type decides which kind of samples ends up in main: curves, a field or a grid. An
// unknown type returns main untouched.
PanelSamples evaluate_panel(const PlotEngine& engine, const PanelSettings& p) {
    PanelSamples out;
    const auto& e = p.expressions;
    const std::vector<std::string> no_colors;
    // The empty list is a named object so that both branches yield a reference; neither copies the
    // colours, and the reference stays valid to the end of the function.
    const auto& colors = p.mosaic_mode ? no_colors : p.custom_colors;
    switch (renderer_of(p.graph_type)) {
        case Renderer::none: break;
        case Renderer::curves: {
            if (e.empty()) throw NothingToDraw("a expressão está vazia.");
            require_colors(colors);
            auto curves = engine.sample_multiple_2d(e, p.xmin, p.xmax, p.resolution, p.params);
            require_finite_point(curves, false, p.xmin, p.xmax);
            out.main = std::move(curves);
            // Evaluated only after the curves have passed their check, and on its own sample
            // points, so the derivative does not depend on those the engine chose for the curves.
            if (p.derivative && !p.mosaic_mode) out.derivative = derivative_samples(engine, p);
            break;
        }
        case Renderer::polar: {
            require_colors(colors);
            const auto [lo, hi] = polar_range(p);
            auto curves = engine.sample_polar(e, lo, hi, p.resolution, p.params, p.polar_degrees);
            require_finite_point(curves, false, lo, hi);
            out.main = std::move(curves);
            break;
        }
        case Renderer::parametric: {
            // The parameter runs over the x window. Each coordinate falls back separately: with a
            // single expression given, y is still sin(x).
            auto curve = engine.sample_parametric(nth_or(e, 0, DEFAULT_PARAMETRIC_X), nth_or(e, 1, DEFAULT_PARAMETRIC_Y),
                                                  p.xmin, p.xmax, p.resolution, p.params);
            require_finite_point(curve, true, p.xmin, p.xmax);
            out.main = std::move(curve);
            break;
        }
        case Renderer::vector_field:
        case Renderer::streamplot: {
            // Arrows and streamlines derive their grid side from the resolution by different
            // rules, though both sample the same kind of field.
            const bool arrows = renderer_of(p.graph_type) == Renderer::vector_field;
            const int side = arrows ? static_cast<int>(vector_field_grid_size(p.resolution))
                                    : static_cast<int>(streamplot_grid_size(p.resolution));
            auto field = engine.sample_field(nth_or(e, 0, DEFAULT_FIELD_U), nth_or(e, 1, DEFAULT_FIELD_V), p.xmin,
                                             p.xmax, p.ymin, p.ymax, side, p.params);
            require_finite_arrow(field);
            out.main = std::move(field);
            break;
        }
        case Renderer::contour:
        case Renderer::contourf:
        case Renderer::image:
            out.main = engine.sample_map(nth_or(e, 0, DEFAULT_MAP), p.xmin, p.xmax, p.ymin, p.ymax, p.resolution,
                                         p.params, p.cmap);
            break;
        case Renderer::surface:
            out.main = engine.sample_map(nth_or(e, 0, DEFAULT_SURFACE), p.xmin, p.xmax, p.ymin, p.ymax, p.resolution,
                                         p.params, p.cmap);
            break;
    }
    return out;
}

// Expects the settings that evaluate_panel was given. With another graph type, std::get could ask
// for samples that main does not hold and throw std::bad_variant_access.
void draw_panel(const PlotEngine& engine, figure::Axes& ax, const PanelSettings& p, PanelSamples samples) {
    const bool colorbar = p.colorbar && !p.mosaic_mode;
    const std::vector<std::string> no_colors;
    const auto& colors = p.mosaic_mode ? no_colors : p.custom_colors;
    figure::Figure& fig = ax.figure();
    switch (renderer_of(p.graph_type)) {
        case Renderer::none: break;
        case Renderer::curves:
            engine.draw_multiple_2d(ax, std::get<CurveSamples>(samples.main), p.params, p.linewidth, colors);
            // Covers each line in the axes, including those left by an earlier overlay, not just
            // the curves drawn now.
            for (figure::Line2D* line : ax.artists_of<figure::Line2D>()) line->set_pick_radius_pt(LINE_PICK_TOLERANCE_PT);
            if (samples.derivative) draw_derivative(ax, *samples.derivative);
            break;
        case Renderer::polar:
            engine.draw_polar(as_kind<figure::PolarAxes>(ax, "polares"), std::get<CurveSamples>(samples.main),
                              p.params, p.linewidth, colors);
            break;
        case Renderer::parametric:
            engine.draw_parametric(ax, std::get<CurveSamples>(samples.main), p.params);
            break;
        case Renderer::vector_field:
            engine.draw_vector_field(ax, std::get<FieldSamples>(samples.main), p.params);
            break;
        case Renderer::streamplot:
            engine.draw_streamplot(ax, std::get<FieldSamples>(samples.main), p.params);
            break;
        case Renderer::contour:
            engine.draw_contour(ax, std::get<GridSamples>(samples.main), p.params, p.cmap);
            break;
        case Renderer::contourf: {
            auto set = engine.draw_contourf(ax, std::get<GridSamples>(samples.main), p.params, p.cmap);
            // The bar takes its colours from the returned contour set, so it is skipped when
            // drawing yields none.
            if (colorbar && set) figure::add_colorbar(fig, ax, *set);
            break;
        }
        case Renderer::image: {
            // The grid is moved out, not copied. That works because samples belongs to this
            // function and is not read again after this call.
            auto image = engine.draw_map_2d(ax, std::move(std::get<GridSamples>(samples.main)), p.params, p.cmap);
            if (colorbar && image) figure::add_colorbar(fig, ax, *image);
            break;
        }
        case Renderer::surface: {
            auto& ax3 = as_kind<figure::Axes3D>(ax, "3D");
            // In mosaic mode the projection and the cuts are switched off, but the Wigner style
            // still draws its floor, as it ignores the projection flag.
            auto surface = engine.draw_surface_3d_advanced(
                ax3, std::get<GridSamples>(samples.main), p.params, p.cmap, p.alpha_surface, p.alpha_floor,
                p.floor_projection && !p.mosaic_mode,
                p.mosaic_mode ? std::vector<CrossSection>{} : p.cross_sections, p.style_3d);
            engine.rotate_3d(ax3, p.elev, p.azim);
            if (colorbar && surface) {
                // Only the colour bar is guarded; an exception from drawing or rotating the
                // surface still reaches the caller.
                try {
                    figure::ColorbarOptions bar;
                    bar.shrink = SURFACE_COLORBAR_SHRINK;
                    figure::add_colorbar(fig, ax3, *surface, bar);
                } catch (const std::exception&) {
                    // A surface without a colour scale still stands on its own.
                }
            }
            break;
        }
    }
}

}  // namespace velorim::plot
