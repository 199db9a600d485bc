#pragma once
// A mosaic: a grid of small theoretical panels, each with its own type, expressions, title and
// parameters. Every panel is evaluated first, in parallel on the shared workers; then the figure
// is cleared and the panels are drawn one by one on the calling thread. A panel that fails shows
// its message in red in its own cell; the others are drawn as usual.
#include "plot/theoretical_panel.h"

#include <string>
#include <vector>

namespace velorim::figure {
class Figure;
}

namespace velorim::plot {

struct MosaicCell {
    PanelSettings panel;
    std::string title;
};

struct MosaicFigure {
    int rows = 2;
    int cols = 2;
    // rows × cols cells, row by row.
    std::vector<MosaicCell> cells;
    // Shared axes apply only when every panel is a plain one.
    bool share_x = false;
    bool share_y = false;
    // A failed panel keeps its title (in normal weight).
    bool title_failed = false;
    int font = 11;
    bool dark = false;
};

inline constexpr double MOSAIC_HSPACE = 0.45;
inline constexpr double MOSAIC_WSPACE = 0.35;

void draw_mosaic_figure(figure::Figure& fig, const PlotEngine& engine, const MosaicFigure& mosaic);

}  // namespace velorim::plot
