#pragma once
// The theoretical panel's controls read into the settings the drawing functions take, with the
// value used when the panel lacks a control.
#include "core/expr/parser_engine.h"
#include "plot/axes_style.h"
#include "plot/theoretical_figure.h"

namespace velorim::ui {

class SidebarUI;

plot::AxesStyle read_axes_style(const SidebarUI* s);
// The panel settings every graph type shares (resolution, line width, colour map, 3D view...),
// without type, expressions, parameters or window.
plot::PanelSettings read_shared_panel_settings(const SidebarUI* s);
// Throws velorim::Error when the parameter list does not parse.
plot::TheoreticalFigure read_theoretical_figure(const SidebarUI* s, const expr::ParserEngine& parser);

// Draws as the workspace does: a failure leaves the figure untouched and carries the graph type
// ("Falha ao desenhar o gráfico …", the cause nested), except that nothing to draw says just that.
void draw_theoretical_on(figure::Figure& fig, const plot::PlotEngine& engine, const plot::TheoreticalFigure& what);

}  // namespace velorim::ui
