/*
 * Turns a panel description into a finished figure: evaluate, clear unless overlaying, choose the
 * axes, draw, then style and mark the figure as changed. The axes drawn into and the axes that get
 * styled are looked up separately, since an overlay may need a second axes of another kind.
 */
#include "plot/theoretical_figure.h"

#include "figure/axes3d.h"
#include "figure/figure.h"
#include "figure/polar_axes.h"

namespace velorim::plot {

figure::Axes& axes_for_panel(figure::Figure& fig, PanelAxesKind kind, bool overlay) {
    if (overlay && !fig.axes().empty()) {
        figure::Axes& first = *fig.axes().front();
        // A first axes of another kind is neither converted nor removed here; the code falls
        // through and adds a new one.
        const std::string have = first.kind();
        if ((have == "3d" && kind == PanelAxesKind::surface) || (have == "polar" && kind == PanelAxesKind::polar) ||
            (have == "2d" && kind == PanelAxesKind::plain)) {
            return first;
        }
    }
    switch (kind) {
        case PanelAxesKind::surface: return fig.add_subplot<figure::Axes3D>(1, 1, 0);
        case PanelAxesKind::polar: return fig.add_subplot<figure::PolarAxes>(1, 1, 0);
        case PanelAxesKind::plain: break;
    }
    return fig.add_subplot<figure::Axes>(1, 1, 0);
}

figure::Axes& draw_theoretical_figure(figure::Figure& fig, const PlotEngine& engine, const TheoreticalFigure& what) {
    PanelSamples samples = evaluate_panel(engine, what.panel);
    // Clearing must come before the axes are chosen, or the new axes would be wiped along with the
    // old ones.
    if (!what.overlay) fig.clear();
    figure::Axes& ax = axes_for_panel(fig, panel_axes_kind(what.panel.graph_type), what.overlay);
    draw_panel(engine, ax, what.panel, std::move(samples));
    // Looked up again after drawing because it may differ from ax, for instance when a polar panel
    // is overlaid on a plain first axes.
    figure::Axes& main_ax = *fig.axes().front();
    apply_labels(main_ax, what.style);
    apply_style(main_ax, what.style);
    fig.touch();
    return main_ax;
}

}  // namespace velorim::plot
