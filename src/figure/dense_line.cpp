/*
 * Replaces the stroke of a crowded polyline by one vertical bar per pixel column. is_dense_run
 * tells whether a run has enough points for that, envelope_bars collects the vertical span of the
 * run in each column and widens it by the pen, and paint_bars fills the resulting rectangles. The
 * steps share no state; the bars are passed from one to the next by the caller.
 */
#include "figure/dense_line.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velorim::figure {

namespace {
constexpr double kDensePointsPerColumn = 4.0;
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

bool is_dense_run(std::size_t points, const QRectF& box) {
    // In a box 500 px wide, a run needs more than 2000 points. The floor of 1 keeps a very narrow
    // box from counting nearly any run as dense.
    return static_cast<double>(points) > kDensePointsPerColumn * std::max(1.0, box.width());
}

std::vector<QRectF> envelope_bars(const std::vector<QPointF>& run, double width_px, const QRectF& clip) {
    const int c0 = static_cast<int>(std::floor(clip.left()));
    const int c1 = static_cast<int>(std::ceil(clip.right()));
    const int ncols = std::max(0, c1 - c0);
    // Starting with lo above hi marks a column as untouched, which the l > h test below relies on.
    std::vector<double> lo(static_cast<std::size_t>(ncols), kInf);
    std::vector<double> hi(static_cast<std::size_t>(ncols), -kInf);
    auto cover = [&](int col, double y0, double y1) {
        const int k = col - c0;
        if (k < 0 || k >= ncols) return;
        lo[k] = std::min(lo[k], std::min(y0, y1));
        hi[k] = std::max(hi[k], std::max(y0, y1));
    };
    for (std::size_t i = 0; i < run.size(); ++i) {
        const QPointF p = run[i];
        // The cast to int requires finite coordinates within the range of int.
        const int cp = static_cast<int>(std::floor(p.x()));
        if (i == 0) {
            cover(cp, p.y(), p.y());
            continue;
        }
        const QPointF q = run[i - 1];
        const int cq = static_cast<int>(std::floor(q.x()));
        if (std::abs(cp - cq) <= 1) {
            // Both columns take the whole span of the segment, so neighbouring bars meet without a
            // gap.
            cover(cp, p.y(), q.y());
            cover(cq, p.y(), q.y());
            continue;
        }
        // A long segment: walk the columns it crosses inside the clip.
        const int a = std::max(std::min(cp, cq), c0 - 1);
        const int b = std::min(std::max(cp, cq), c1 + 1);
        const double dx = p.x() - q.x();
        for (int c = a; c <= b; ++c) {
            const double xa = std::clamp(static_cast<double>(c), std::min(p.x(), q.x()), std::max(p.x(), q.x()));
            const double xb = std::clamp(static_cast<double>(c + 1), std::min(p.x(), q.x()), std::max(p.x(), q.x()));
            const double ya = q.y() + (xa - q.x()) / dx * (p.y() - q.y());
            const double yb = q.y() + (xb - q.x()) / dx * (p.y() - q.y());
            cover(c, ya, yb);
        }
    }
    // Widen by the pen: each column takes the span of its neighbours within half a pen width.
    const double half = 0.5 * std::max(width_px, 1.0);
    // A 1 px pen reaches no neighbour, a 3 px pen one column on each side.
    const int reach = static_cast<int>(std::ceil(half - 0.5));
    std::vector<QRectF> bars;
    bars.reserve(static_cast<std::size_t>(ncols));
    for (int k = 0; k < ncols; ++k) {
        double l = kInf;
        double h = -kInf;
        for (int j = std::max(0, k - reach); j <= std::min(ncols - 1, k + reach); ++j) {
            l = std::min(l, lo[j]);
            h = std::max(h, hi[j]);
        }
        if (l > h) continue;
        const double top = std::max(std::round(l - half), clip.top());
        const double bottom = std::min(std::round(h + half), clip.bottom());
        // Drops columns whose span lies wholly above or below the clip.
        if (bottom <= top) continue;
        bars.emplace_back(c0 + k, top, 1.0, bottom - top);
    }
    return bars;
}

void paint_bars(QPainter& painter, const std::vector<QRectF>& bars, const QColor& color) {
    painter.save();
    // The bars sit on whole columns and do not overlap, so a translucent colour is laid down once
    // per pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRects(bars.data(), static_cast<int>(bars.size()));
    painter.restore();
}

}  // namespace velorim::figure
