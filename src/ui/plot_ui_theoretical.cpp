// Theoretical drawing: the panel read into the drawing settings and handed to the figure
// function, the theoretical integral and the switch to a 2D map.
#include "base/error.h"
#include "numerics/simpson.h"
#include "plot/grid_values.h"
#include "plot/sampling.h"
#include "plot/theoretical_figure.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"
#include "ui/theoretical_reading.h"

#include <cstdio>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr int INTEGRAL_SAMPLES = 2000;

// Gives `n` values even for a constant expression, whose result is a single scalar: "3" becomes
// `n` copies of 3. This keeps the samples as long as the x values they are integrated over.
std::vector<double> real_values(const expr::Value& v, std::size_t n) {
    std::vector<double> out = expr::real_part(v);
    if (v.is_scalar()) out.assign(n, out.empty() ? 0.0 : out.front());
    return out;
}

}  // namespace

void draw_theoretical_on(figure::Figure& fig, const plot::PlotEngine& engine, const plot::TheoreticalFigure& what) {
    try {
        // `NothingToDraw` is caught first and passed on unchanged, so callers can still recognise
        // it by type. Any other exception is nested inside an `Error` naming the graph type, which
        // keeps the original cause within reach.
        plot::draw_theoretical_figure(fig, engine, what);
    } catch (const plot::NothingToDraw&) {
        throw;
    } catch (...) {
        std::throw_with_nested(Error("Falha ao desenhar o gráfico \"" + what.panel.graph_type + "\"."));
    }
}

void PlotUI::draw_theoretical() {
    draw_theoretical_on(*figure, plot_engine, read_theoretical_figure(sidebar(), plot_engine.parser));
    // Annotations go on the first axes only, and the test is needed because `front()` requires at
    // least one.
    if (!figure->axes().empty()) render_annotations(*figure->axes().front());
}

// Integrates over the panel's x limits and shows the result in a dialog. Standard exceptions, from
// a bad limit to a failing parser, end in the error dialog. Without a sidebar the limits read as
// empty text, so the lower one is reported as invalid.
void PlotUI::show_theoretical_integral() {
    SidebarUI* s = sidebar();
    try {
        // Only the first of several expressions is integrated: "x^2; sin(x)" gives the integral of
        // x^2.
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
        // The limits are shown as parsed, not as typed: "0" and "1e1" appear as 0.0 and 10.0.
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
    // Set before drawing, because the theoretical figure is read from the sidebar's controls.
    // Without the type box nothing is redrawn.
    type_box->set(QStringLiteral("Contourf"));
    draw();
}

}  // namespace velorim::ui
