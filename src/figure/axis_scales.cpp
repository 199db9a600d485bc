#include "figure/axis_scales.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "figure/axes.h"
#include "figure/figure.h"

namespace velorim::figure {

namespace {

// Fields sampled on a grid: a log axis would squeeze the grid and lose its samples at zero.
constexpr std::array<const char*, 5> kGridKinds = {"image", "contour", "contourf", "quiver", "streamplot"};

bool holds_grid(const Axes& ax) {
    return std::any_of(ax.artists().begin(), ax.artists().end(), [](const auto& a) {
        return std::find(kGridKinds.begin(), kGridKinds.end(), a->kind()) != kGridKinds.end();
    });
}

}  // namespace

ScaleOutcome apply_figure_scales(Figure& figure, Scale x, Scale y) {
    std::vector<Axes*> plain;
    bool any = false;
    for (const auto& ax : figure.axes()) {
        if (ax->kind() != "2d") continue;
        any = true;
        if (!ax->xaxis().scale_locked) ax->set_xscale(Scale::Linear);
        if (!ax->yaxis().scale_locked) ax->set_yscale(Scale::Linear);
        if (!holds_grid(*ax)) plain.push_back(ax.get());
    }
    // Log after linear everywhere: axes sharing a view (a twin's x) take it when any of them can.
    bool x_taken = false, y_taken = false;
    for (Axes* ax : plain) {
        const DataLimits lim = ax->data_limits();
        if (x == Scale::Log && !ax->xaxis().scale_locked && std::isfinite(lim.xminpos)) {
            ax->set_xscale(Scale::Log);
            x_taken = true;
        }
        if (y == Scale::Log && !ax->yaxis().scale_locked && std::isfinite(lim.yminpos)) {
            ax->set_yscale(Scale::Log);
            y_taken = true;
        }
    }
    return {any && x == Scale::Log && !x_taken, any && y == Scale::Log && !y_taken};
}

}  // namespace velorim::figure
