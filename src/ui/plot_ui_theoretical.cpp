// Theoretical drawing: reading the panel, choosing the axes, one panel's renderer, the
// derivative axis, colour bars, the theoretical integral and the switch to a 2D map.
#include "figure/axes3d.h"
#include "figure/colorbar.h"
#include "figure/contourf.h"
#include "figure/image.h"
#include "figure/polar_axes.h"
#include "figure/surface3d.h"
#include "base/error.h"
#include "numerics/gradient.h"
#include "numerics/simpson.h"
#include "plot/sampling.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr std::array<double, 4> DEFAULT_WINDOW{-10.0, 10.0, -10.0, 10.0};
constexpr std::array<const char*, 4> BOUND_NAMES{"xmin", "xmax", "ymin", "ymax"};
constexpr double CROSS_SECTION_WIDTH = 2.0;
constexpr double LINE_PICK_TOLERANCE_PT = 8.0;
constexpr double SURFACE_COLORBAR_SHRINK = 0.5;
constexpr std::array<const char*, 6> DERIVATIVE_COLORS{"#e74c3c", "#8e44ad", "#27ae60",
                                                       "#e67e22", "#16a085", "#2980b9"};
constexpr int INTEGRAL_SAMPLES = 2000;

const char* const DEFAULT_FIELD_U = "y";
const char* const DEFAULT_FIELD_V = "-x";
const char* const DEFAULT_MAP = "sin(x)*cos(y)";
const char* const DEFAULT_SURFACE = "sin(sqrt(x**2+y**2))";

bool is_surface_type(const std::string& t) { return t == "3D Superfície" || t == "3D Superficie"; }

const std::string& nth_or(const std::vector<std::string>& v, std::size_t i, const std::string& fallback) {
    return i < v.size() ? v[i] : fallback;
}

template <class A>
A& as_kind(figure::Axes& ax, const char* what) {
    auto* typed = dynamic_cast<A*>(&ax);
    if (!typed) throw Error(std::string("O gráfico precisa de eixos ") + what + ".");
    return *typed;
}

// Cuts from the panel: positions in percent of the y span, as many as the count allows.
std::vector<plot::CrossSection> read_cross_sections(const SidebarUI* s, double ymin, double ymax) {
    std::vector<plot::CrossSection> cuts;
    if (!ticked(s, "show_cross_sections")) return cuts;
    const int count = static_cast<int>(slider(s, "cross_section_count", 0));
    const QStringList pieces = text(s, "cross_positions").split(',');
    const double span = ymax - ymin;
    for (int i = 0; i < count && i < pieces.size(); ++i) {
        const auto p = decimal(pieces[i]);
        if (!p) break;
        const QString label = QStringLiteral("Corte %1%").arg(static_cast<long long>(std::trunc(*p)));
        cuts.push_back({ymin + span * *p / 100.0, CROSS_SECTION_WIDTH, utf8(label)});
    }
    return cuts;
}

std::vector<double> real_values(const expr::Value& v, std::size_t n) {
    std::vector<double> out = expr::real_part(v);
    if (v.is_scalar()) out.assign(n, out.empty() ? 0.0 : out.front());
    return out;
}

}  // namespace

figure::Axes& PlotUI::_get_or_create_ax(bool needs_3d, bool needs_polar, bool overlay) {
    if (overlay && !figure->axes().empty()) {
        figure::Axes& first = *figure->axes().front();
        const std::string kind = first.kind();
        if ((kind == "3d" && needs_3d) || (kind == "polar" && needs_polar && !needs_3d) ||
            (kind == "2d" && !needs_3d && !needs_polar)) {
            return first;
        }
    }
    if (needs_3d) return figure->add_subplot<figure::Axes3D>(1, 1, 0);
    if (needs_polar) return figure->add_subplot<figure::PolarAxes>(1, 1, 0);
    return figure->add_subplot<figure::Axes>(1, 1, 0);
}

void PlotUI::draw_theoretical() {
    SidebarUI* s = sidebar();
    const std::string graph_t = utf8(text(s, "graph_type"));
    const expr::ParameterMap params = plot_engine.parser.parse_parameters(utf8(text(s, "params_box")));
    const std::string cmap = utf8(text(s, "cmap_selector", QStringLiteral("viridis")));
    const int res = static_cast<int>(slider(s, "resolution_slider", 200));
    const double lw = slider(s, "linewidth_slider", 2.0);
    const bool overlay = ticked(s, "overlay_mode");
    const auto [xmin, xmax, ymin, ymax] = bounds(s, BOUND_NAMES, DEFAULT_WINDOW);

    PanelOptions options;
    options.alpha_s = slider(s, "alpha_slider", 0.9);
    options.alpha_f = slider(s, "alpha_floor_slider", 0.85);
    options.azim = slider(s, "azim_slider", 250);
    options.elev = slider(s, "elev_slider", 30);
    options.style_3d = utf8(text(s, "axis_3d_style", QStringLiteral("Cubo Completo")));
    options.custom_colors = split_trimmed(text(s, "curve_colors_entry").trimmed(), ',');
    options.cross_secs = read_cross_sections(s, ymin, ymax);
    options.show_colorbar = ticked(s, "show_colorbar");
    options.show_floor = ticked(s, "show_floor_map");
    options.show_derivative = ticked(s, "show_derivative_theo");

    const std::vector<std::string> exprs = split_trimmed(text(s, "expression_entry"), ';');
    const bool needs_3d = is_surface_type(graph_t);
    const bool needs_polar = graph_t == "Polar";
    figure::Axes& ax = _get_or_create_ax(needs_3d, needs_polar, overlay);
    try {
        _plot_one_panel(ax, graph_t, exprs, params, xmin, xmax, ymin, ymax, res, lw, cmap, options);
    } catch (...) {
        std::throw_with_nested(Error("Falha ao desenhar o gráfico \"" + graph_t + "\"."));
    }

    if (figure->axes().empty()) return;
    figure::Axes& main_ax = *figure->axes().front();
    _apply_labels(main_ax, s);
    apply_style(main_ax, s);
}

void PlotUI::_plot_one_panel(figure::Axes& ax, const std::string& graph_t, const std::vector<std::string>& exprs,
                             const expr::ParameterMap& params, double xmin, double xmax, double ymin, double ymax,
                             int res, double lw, const std::string& cmap, const PanelOptions& o) {
    const auto colorbar_wanted = [&] { return o.show_colorbar && !o.mosaic_mode; };
    if (graph_t == "2D" || graph_t == "Múltiplas Curvas 2D" || graph_t == "Multiplas Curvas 2D") {
        plot_engine.plot_multiple_2d(ax, exprs, xmin, xmax, res, params, lw, o.custom_colors);
        for (figure::Line2D* line : ax.artists_of<figure::Line2D>()) line->set_pick_radius_pt(LINE_PICK_TOLERANCE_PT);
        if (o.show_derivative && !o.mosaic_mode) draw_derivative(ax, exprs, params, xmin, xmax, res);
    } else if (graph_t == "Polar") {
        const bool degrees = ticked(sidebar(), "polar_degrees");
        double tmin = xmin;
        double tmax = xmax;
        if (std::abs(xmin + 10.0) < 1e-9 && std::abs(xmax - 10.0) < 1e-9) {
            tmin = 0.0;
            tmax = degrees ? 360.0 : 2.0 * std::numbers::pi;
        }
        plot_engine.plot_polar(as_kind<figure::PolarAxes>(ax, "polares"), exprs, tmin, tmax, res, params, lw,
                               o.custom_colors, degrees);
    } else if (graph_t == "Paramétrico" || graph_t == "Parametrico") {
        plot_engine.plot_parametric(ax, nth_or(exprs, 0, "cos(x)"), nth_or(exprs, 1, "sin(x)"), xmin, xmax, res,
                                    params);
    } else if (graph_t == "Campo Vetorial") {
        plot_engine.plot_vector_field(ax, nth_or(exprs, 0, DEFAULT_FIELD_U), nth_or(exprs, 1, DEFAULT_FIELD_V), xmin,
                                      xmax, ymin, ymax, std::max(20, res / 10), params);
    } else if (graph_t == "Streamplot") {
        plot_engine.plot_streamplot(ax, nth_or(exprs, 0, DEFAULT_FIELD_U), nth_or(exprs, 1, DEFAULT_FIELD_V), xmin,
                                    xmax, ymin, ymax, std::max(30, res / 5), params);
    } else if (graph_t == "Contour" || graph_t == "Mapa de Calor") {
        plot_engine.plot_contour(ax, nth_or(exprs, 0, DEFAULT_MAP), xmin, xmax, ymin, ymax, res, params, cmap);
    } else if (graph_t == "Contourf") {
        auto set = plot_engine.plot_contourf(ax, nth_or(exprs, 0, DEFAULT_MAP), xmin, xmax, ymin, ymax, res, params,
                                             cmap);
        if (colorbar_wanted() && set) figure::add_colorbar(*figure, ax, *set);
    } else if (graph_t == "Imshow") {
        auto image = plot_engine.plot_map_2d(ax, nth_or(exprs, 0, DEFAULT_MAP), xmin, xmax, ymin, ymax, res, params,
                                             cmap);
        if (colorbar_wanted() && image) figure::add_colorbar(*figure, ax, *image);
    } else if (is_surface_type(graph_t)) {
        auto& ax3 = as_kind<figure::Axes3D>(ax, "3D");
        auto surface = plot_engine.plot_surface_3d_advanced(
            ax3, nth_or(exprs, 0, DEFAULT_SURFACE), xmin, xmax, ymin, ymax, res, params, cmap, o.alpha_s, o.alpha_f,
            o.show_floor && !o.mosaic_mode, o.mosaic_mode ? std::vector<plot::CrossSection>{} : o.cross_secs,
            o.style_3d);
        plot_engine.rotate_3d(ax3, o.elev, o.azim);
        if (colorbar_wanted() && surface) {
            try {
                figure::ColorbarOptions bar;
                bar.shrink = SURFACE_COLORBAR_SHRINK;
                figure::add_colorbar(*figure, ax3, *surface, bar);
            } catch (const std::exception&) {
                // A surface without a colour scale still stands on its own.
            }
        }
    }
}

void PlotUI::draw_derivative(figure::Axes& ax, const std::vector<std::string>& exprs,
                             const expr::ParameterMap& params, double xmin, double xmax, int res) {
    figure::Axes* secondary = nullptr;
    const figure::Box cell = ax.position();
    for (const auto& other : figure->axes()) {
        if (other.get() == &ax || other->kind() != "2d") continue;
        const figure::Box b = other->position();
        if (b.x0 == cell.x0 && b.y0 == cell.y0 && b.width == cell.width && b.height == cell.height) {
            secondary = other.get();
            break;
        }
    }
    if (!secondary) secondary = &ax.twinx();
    const std::vector<double> xs = plot::linspace(xmin, xmax, static_cast<std::size_t>(std::max(res, 2)));
    for (figure::Line2D* line : secondary->artists_of<figure::Line2D>()) line->remove();
    const expr::Value x_value = expr::Value::array(xs);
    for (std::size_t i = 0; i < exprs.size(); ++i) {
        const expr::Evaluator1D f = plot_engine.parser.build_1d_function(exprs[i], params);
        const std::vector<double> ys = real_values(f(x_value), xs.size());
        figure::LineProps props;
        props.linestyle = ":";
        props.linewidth_pt = 1.5;
        props.alpha = 0.75;
        props.color = DERIVATIVE_COLORS[i % DERIVATIVE_COLORS.size()];
        secondary->plot(xs, numerics::gradient(xs, ys), props);
    }
    secondary->set_ylabel("d/dx", 10.0);
}

void PlotUI::show_theoretical_integral() {
    SidebarUI* s = sidebar();
    try {
        const std::string expression = utf8(text(s, "expression_entry").split(';').value(0).trimmed());
        const QString xmin_text = text(s, "xmin");
        const QString xmax_text = text(s, "xmax");
        const auto lo = decimal(xmin_text);
        const auto hi = decimal(xmax_text);
        if (!lo) throw Error("Limite inválido: '" + utf8(xmin_text) + "'");
        if (!hi) throw Error("Limite inválido: '" + utf8(xmax_text) + "'");
        const expr::ParameterMap params = plot_engine.parser.parse_parameters(utf8(text(s, "params_box")));
        const std::vector<double> xs = plot::linspace(*lo, *hi, INTEGRAL_SAMPLES);
        const expr::Evaluator1D f = plot_engine.parser.build_1d_function(expression, params);
        const std::vector<double> ys = real_values(f(expr::Value::array(xs)), xs.size());
        const double area = numerics::simpson(xs, ys);
        char value[64];
        std::snprintf(value, sizeof value, "%.6e", area);
        dialogs.info(QStringLiteral("Integral Teórica"),
                     QStringLiteral("∫ f(x) dx  =  ") + QString::fromLatin1(value) + QStringLiteral("\n[") +
                         shortest_repr(*lo) + QStringLiteral(",  ") + shortest_repr(*hi) + QStringLiteral("]"));
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
    }
}

void PlotUI::convert_to_2d_map() {
    SidebarUI* s = sidebar();
    auto* type_box = s ? s->control<controls::ComboBox>("graph_type") : nullptr;
    if (!type_box) return;
    type_box->set(QStringLiteral("Contourf"));
    draw();
}

}  // namespace velorim::ui
