#pragma once
// A whole theoretical figure: one panel in one axes covering the figure (or drawn over the
// existing one), dressed by the axes style. The panel is evaluated before the figure is touched,
// so a failure leaves the previous figure as it was.
#include "plot/axes_style.h"
#include "plot/theoretical_panel.h"

namespace velorim::figure {
class Axes;
class Figure;
}  // namespace velorim::figure

namespace velorim::plot {

struct TheoreticalFigure {
    PanelSettings panel;
    AxesStyle style;
    // Draw over what the figure holds: the first axes is reused when it is of the needed kind.
    bool overlay = false;
};

// The axes to draw a panel of `kind` into: with overlay, the figure's first axes when it is of
// that kind; otherwise a new axes over the whole figure.
figure::Axes& axes_for_panel(figure::Figure& fig, PanelAxesKind kind, bool overlay);

// Draws and styles; returns the main axes (the figure's first), where annotations belong.
// Throws velorim::Error from the evaluation without changing the figure.
figure::Axes& draw_theoretical_figure(figure::Figure& fig, const PlotEngine& engine, const TheoreticalFigure& what);

}  // namespace velorim::plot
