/*
 * Holds a figure's size, resolution and axes, turns grid cells into axes boxes, and draws or
 * measures the whole. Boxes are fractions of the figure with y growing upwards; device pixels come
 * in with render, tight_bbox and axes_at. Both render and tight_bbox send the axes through a
 * RenderContext, the first with a painter, the second without one, to collect extents. Grid axes
 * are also noted in slots_, so that a later change of the subplot frame can find and move them.
 */
#include "figure/figure.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace velorim::figure {

namespace {

constexpr double kMinDpi = 1.0;
constexpr double kMaxDpi = 2400.0;
constexpr double kTightMarginIn = 1.0;  // how far drawn content may reach past the figure in a tight export

// Turns ratios into shares that sum to 1: {1, 3} gives 0.25 and 0.75. A list of the wrong length,
// an empty one included, means equal shares. A zero, negative or non-finite entry counts as 1.
std::vector<double> normalised(const std::vector<double>& ratios, int n) {
    std::vector<double> r(static_cast<std::size_t>(n), 1.0);
    if (static_cast<int>(ratios.size()) == n) {
        for (int i = 0; i < n; ++i) {
            r[i] = std::isfinite(ratios[i]) && ratios[i] > 0.0 ? ratios[i] : 1.0;
        }
    }
    const double sum = std::accumulate(r.begin(), r.end(), 0.0);
    for (double& v : r) v /= sum;
    return r;
}

// Start and size of cell k along one direction of the frame [lo, lo + total].
std::pair<double, double> cell_span(double lo, double total, int n, double space,
                                    const std::vector<double>& ratios, int k) {
    // The gap is a fraction of the mean cell, so n cells and n - 1 gaps fill the total. With 2
    // equal columns, space 0.2 and a frame from 0.125 to 0.9, the mean cell is 0.775 / 2.2 =
    // 0.352, the gap 0.070, and cell 1 runs from 0.548 to 0.9.
    const double cells = total / (n + space * (n - 1));
    const double gap = space * cells;
    const double cell_total = cells * n;
    double start = lo;
    for (int i = 0; i < k; ++i) start += ratios[i] * cell_total + gap;
    return {start, ratios[k] * cell_total};
}

}  // namespace

Figure::Figure(double width_in, double height_in, double dpi) : dpi_(dpi) {
    set_size_inches(width_in, height_in);
    set_dpi(dpi);
}

Figure::~Figure() = default;

void Figure::set_size_inches(double w, double h) {
    width_in_ = std::isfinite(w) && w > 0.0 ? w : 0.0;
    height_in_ = std::isfinite(h) && h > 0.0 ? h : 0.0;
    touch();
}

void Figure::set_dpi(double dpi) {
    // NaN would pass through clamp unchanged, so non-finite values are caught first; a finite 0
    // becomes 1.
    dpi_ = std::isfinite(dpi) ? std::clamp(dpi, kMinDpi, kMaxDpi) : 100.0;
    touch();
}

Box Figure::subplot_box(const GridOptions& grid, int index) const {
    const int rows = std::max(1, grid.rows);
    const int cols = std::max(1, grid.cols);
    index = std::clamp(index, 0, rows * cols - 1);
    const int row = index / cols;
    const int col = index % cols;
    const auto hr = normalised(grid.height_ratios, rows);
    const auto wr = normalised(grid.width_ratios, cols);
    const auto [x0, w] = cell_span(params_.left, params_.right - params_.left, cols, params_.wspace, wr, col);
    // Rows count from the top.
    const auto [t0, h] = cell_span(0.0, params_.top - params_.bottom, rows, params_.hspace, hr, row);
    // t0 is measured down from the frame's top, while a Box starts at its lower edge, so both t0
    // and h are subtracted.
    return {x0, params_.top - t0 - h, w, h};
}

std::vector<Axes*> Figure::subplots(const GridOptions& grid) {
    std::vector<Axes*> out;
    const int n = std::max(1, grid.rows) * std::max(1, grid.cols);
    for (int i = 0; i < n; ++i) {
        Axes& ax = add_axes<Axes>(subplot_box(grid, i));
        remember_slot(&ax, grid, i);
        if (!out.empty()) {
            if (grid.sharex) ax.share_x_with(*out.front());
            if (grid.sharey) ax.share_y_with(*out.front());
        }
        out.push_back(&ax);
    }
    return out;
}

void Figure::remember_slot(Axes* axes, const GridOptions& grid, int index) {
    slots_.push_back({axes, grid, index});
}

void Figure::set_subplot_params(const SubplotParams& params) {
    // The old and new boxes are gathered before an axes moves. A twin has no slot of its own and
    // is recognised by lying exactly on a slot's old box, so moving the grid axes first would lose
    // the match.
    std::vector<std::pair<Box, Box>> moves;
    params_ = params;
    for (const GridSlot& slot : slots_) {
        const Box old = slot.axes->position();
        const Box now = subplot_box(slot.grid, slot.index);
        moves.emplace_back(old, now);
    }
    for (const auto& ax : axes_) {
        const Box p = ax->position();
        for (const auto& [old, now] : moves) {
            if (p.x0 == old.x0 && p.y0 == old.y0 && p.width == old.width && p.height == old.height) {
                ax->set_position(now);
                break;
            }
        }
    }
    touch();
}

std::shared_ptr<Axes> Figure::axes_ptr(const Axes* axes) const {
    for (const auto& a : axes_) {
        if (a.get() == axes) return a;
    }
    return nullptr;
}

void Figure::remove_axes(Axes* axes) {
    // Slots hold raw pointers that set_subplot_params dereferences, so a slot must go together
    // with its axes.
    std::erase_if(slots_, [&](const GridSlot& s) { return s.axes == axes; });
    axes_.erase(std::remove_if(axes_.begin(), axes_.end(),
                               [&](const auto& a) { return a.get() == axes; }),
                axes_.end());
    touch();
}

void Figure::clear() {
    slots_.clear();
    axes_.clear();
    // A face left by a themed drawing would sit behind panels that know nothing of the theme.
    facecolor_ = Qt::white;
    touch();
}

void Figure::render(QPainter& painter, double width_px, double height_px, double dpi) {
    RenderContext ctx(&painter, painter.device(), dpi, width_px, height_px);
    painter.save();
    painter.fillRect(QRectF(0.0, 0.0, width_px, height_px), facecolor_);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Copies keep the list alive if a draw hook edits the figure.
    const auto list = axes_;
    for (const auto& ax : list) {
        painter.save();
        ax->draw(ctx);
        painter.restore();
    }
    painter.restore();
}

QRectF Figure::tight_bbox(double dpi, double pad_in) {
    // The one-pixel image is never painted on; it stands as the device that carries the
    // resolution, 11811 dots per metre at 300 dpi.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    probe.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    const double w = width_in_ * dpi;
    const double h = height_in_ * dpi;
    RenderContext ctx(nullptr, &probe, dpi, w, h);
    const auto list = axes_;
    for (const auto& ax : list) ax->draw(ctx);
    QRectF box = ctx.extent();
    if (box.isNull() || box.width() <= 0.0 || box.height() <= 0.0) {
        return QRectF(0.0, 0.0, w, h);
    }
    // A text far wider than the figure (a title of a thousand characters) would otherwise make
    // an image of tens of thousands of pixels: the box stays within a margin of the figure.
    const double margin = kTightMarginIn * dpi;
    // At 100 dpi a figure 10 inches wide keeps x from -100 to 1100. The pad is added after this
    // cut, so the result may reach past the margin by that much.
    box = box.intersected(QRectF(-margin, -margin, w + 2.0 * margin, h + 2.0 * margin));
    const double pad = pad_in * dpi;
    return box.adjusted(-pad, -pad, pad, pad);
}

Axes* Figure::axes_at(QPointF p) const {
    for (auto it = axes_.rbegin(); it != axes_.rend(); ++it) {
        if ((*it)->device_box().contains(p)) return it->get();
    }
    return nullptr;
}

}  // namespace velorim::figure
