/*
 * Evaluates the panels into one outcome per cell, then rebuilds the figure and draws those
 * outcomes in cell order. An outcome holds either samples or an error text, so a failure in
 * evaluation and one in drawing end in the same message path. The cell index ties together the
 * settings, the outcome and the axes, and must mean the same in all three.
 */
#include "plot/mosaic_figure.h"

#include "base/ordered_parallel.h"
#include "figure/axes3d.h"
#include "figure/figure.h"
#include "figure/polar_axes.h"
#include "figure/text.h"
#include "plot/axes_style.h"

#include <algorithm>
#include <exception>
#include <variant>

namespace velorim::plot {

namespace {

constexpr double PANEL_TITLE_PAD_PT = 5;
constexpr double FAILURE_FONT_PT = 8;
constexpr double FAILURE_BOX_ALPHA = 0.85;
constexpr int MIN_TICK_LABEL_PT = 7;
constexpr int TICK_LABEL_BELOW_FONT = 3;

// A panel's samples, or the message of its failure.
using Outcome = std::variant<PanelSamples, std::string>;

// Turns an exception into a stored message, so one bad panel does not stop the evaluation of the
// others.
Outcome evaluate_guarded(const PlotEngine& engine, const PanelSettings& panel) {
    try {
        return evaluate_panel(engine, panel);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
}

void show_failure(figure::Axes& ax, const std::string& message) {
    figure::TextProps props;
    props.coords = figure::Coords::AxesFraction;
    props.ha = "center";
    props.va = "center";
    props.font.size_pt = FAILURE_FONT_PT;
    props.color = "red";
    props.has_box = true;
    props.box.facecolor = "white";
    props.box.alpha = FAILURE_BOX_ALPHA;
    ax.text(0.5, 0.5, "Erro:\n" + message, props);
}

// Shared axes come from the subplots call, which is used only when all panels are plain. One polar
// or surface panel switches the whole mosaic to separately typed subplots, and the share flags
// then have no effect. The pointers returned here do not own the axes.
std::vector<figure::Axes*> make_cells(figure::Figure& fig, const MosaicFigure& m) {
    const bool special = std::any_of(m.cells.begin(), m.cells.end(), [](const MosaicCell& c) {
        return panel_axes_kind(c.panel.graph_type) != PanelAxesKind::plain;
    });
    if (!special) {
        figure::GridOptions grid;
        grid.rows = m.rows;
        grid.cols = m.cols;
        grid.sharex = m.share_x;
        grid.sharey = m.share_y;
        return fig.subplots(grid);
    }
    std::vector<figure::Axes*> out;
    for (std::size_t i = 0; i < m.cells.size(); ++i) {
        const int index = static_cast<int>(i);
        switch (panel_axes_kind(m.cells[i].panel.graph_type)) {
            case PanelAxesKind::surface: out.push_back(&fig.add_subplot<figure::Axes3D>(m.rows, m.cols, index)); break;
            case PanelAxesKind::polar: out.push_back(&fig.add_subplot<figure::PolarAxes>(m.rows, m.cols, index)); break;
            case PanelAxesKind::plain: out.push_back(&fig.add_subplot<figure::Axes>(m.rows, m.cols, index)); break;
        }
    }
    return out;
}

}  // namespace

void draw_mosaic_figure(figure::Figure& fig, const PlotEngine& engine, const MosaicFigure& m) {
    // Sized in advance so that each result can be stored at the index of its cell.
    std::vector<Outcome> outcomes(m.cells.size());
    numerics::run_ordered<Outcome>(
        m.cells.size(), [&](std::size_t i) { return evaluate_guarded(engine, m.cells[i].panel); },
        [&](std::size_t i, Outcome& result) {
            outcomes[i] = std::move(result);
            return false;
        });

    fig.clear();
    // Starts from the figure's current parameters, so just the two gaps between cells change.
    figure::SubplotParams spacing = fig.subplot_params();
    spacing.hspace = MOSAIC_HSPACE;
    spacing.wspace = MOSAIC_WSPACE;
    fig.set_subplot_params(spacing);
    const std::vector<figure::Axes*> axes = make_cells(fig, m);

    // A font of 11 gives ticks of 8, and a font of 9 gives 7, because the minimum wins over 6.
    const double tick_size = std::max(MIN_TICK_LABEL_PT, m.font - TICK_LABEL_BELOW_FONT);
    for (std::size_t i = 0; i < m.cells.size(); ++i) {
        figure::Axes& ax = *axes[i];
        const MosaicCell& cell = m.cells[i];
        // The theme comes first, so the title and tick sizes set below are applied on top of it.
        apply_theme(ax, m.dark);
        std::string failure;
        if (auto* samples = std::get_if<PanelSamples>(&outcomes[i])) {
            try {
                // The samples are moved out, as each outcome is drawn once.
                draw_panel(engine, ax, cell.panel, std::move(*samples));
            } catch (const std::exception& e) {
                failure = e.what();
            }
        } else {
            failure = std::get<std::string>(outcomes[i]);
        }
        // An empty text marks success, so only a panel that was drawn completely gets the bold
        // title and the tick sizes.
        if (failure.empty()) {
            ax.set_title(cell.title, m.font, PANEL_TITLE_PAD_PT, true);
            ax.xaxis().label_size_pt = tick_size;
            ax.yaxis().label_size_pt = tick_size;
            // 3D axes keep tick sizes in their own three axis styles; for other axes the cast
            // gives null and this is skipped.
            if (auto* ax3 = dynamic_cast<figure::Axes3D*>(&ax)) {
                for (int k = 0; k < 3; ++k) ax3->axis_style(k).tick_label_size_pt = tick_size;
            }
        } else {
            show_failure(ax, failure);
            if (m.title_failed) ax.set_title(cell.title, m.font, PANEL_TITLE_PAD_PT, false);
        }
    }
    fig.touch();
}

}  // namespace velorim::plot
