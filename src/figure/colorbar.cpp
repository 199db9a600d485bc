/*
 * Builds a colour bar as a narrow axes of its own beside a parent axes. The constructor turns a
 * mappable into artists: solid bands between levels, lines at levels, or a fine gradient when
 * there are no usable levels. Colours are sampled at construction, while positions are projected
 * at each draw from the y limits, which span the mapped values. add_colorbar() first narrows the
 * parent, then places the bar in the strip this frees.
 */
#include "figure/colorbar.h"

#include <algorithm>
#include <cmath>

#include "figure/figure.h"
#include "figure/square_axes.h"

namespace velorim::figure {
namespace {

// Steps of the gradient drawn for a continuous map.
constexpr int kGradientSteps = 256;
// Ticks the contour rule aims at along a bar.
constexpr double kContourTickTarget = 10.0;

// The colours along the bar, bottom to top.
class ColorStrip : public Artist {
public:
    struct Band {
        double lo, hi;
        QColor color;
    };
    explicit ColorStrip(std::vector<Band> bands) : bands_(std::move(bands)) { set_zorder(0.0); }

    void draw(RenderContext& ctx) override {
        if (axes() == nullptr) return;
        const QRectF box = axes()->device_box();
        // Recorded before the painter test, so a pass without a painter still learns the extent.
        set_last_extent(box);
        QPainter* p = ctx.painter();
        if (p == nullptr) return;
        p->save();
        apply_clip(ctx);
        p->setRenderHint(QPainter::Antialiasing, false);
        for (const Band& b : bands_) {
            const double y0 = axes()->project(0.0, b.lo).y(), y1 = axes()->project(0.0, b.hi).y();
            // Overlap neighbours by a pixel so no background line shows between bands.
            const QRectF r(box.left(), std::min(y0, y1) - 0.5, box.width(), std::abs(y1 - y0) + 1.0);
            p->fillRect(r.intersected(box), b.color);
        }
        p->restore();
    }
    std::string kind() const override { return "colorbar_strip"; }

private:
    std::vector<Band> bands_;
};

// Level lines across the bar, for a line contour set.
class LevelLines : public Artist {
public:
    LevelLines(std::vector<double> levels, std::vector<QColor> colors)
        : levels_(std::move(levels)), colors_(std::move(colors)) {
        set_zorder(1.0);
    }
    void draw(RenderContext& ctx) override {
        QPainter* p = ctx.painter();
        if (axes() == nullptr || p == nullptr) return;
        const QRectF box = axes()->device_box();
        p->save();
        for (size_t k = 0; k < levels_.size(); ++k) {
            const double y = axes()->project(0.0, levels_[k]).y();
            // Colours are matched to levels by index, so both lists must have the same length.
            p->setPen(QPen(colors_[k], ctx.px(1.5)));
            p->drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
        }
        p->restore();
    }
    std::string kind() const override { return "colorbar_lines"; }

private:
    std::vector<double> levels_;
    std::vector<QColor> colors_;
};

}  // namespace

// Thins the levels to at most ten by keeping every k-th one, choosing the offset whose series
// comes closest to zero. For the 25 levels -10 to 14 in steps of 1, k is 3 and offset 1 wins
// because it contains 0, giving -9, -6 up to 12. On a tie the smallest offset stays.
std::vector<double> level_ticks(const std::vector<double>& levels) {
    const size_t n = levels.size();
    if (n <= static_cast<size_t>(kContourTickTarget)) return levels;
    const size_t k = static_cast<size_t>(std::ceil(static_cast<double>(n) / kContourTickTarget));
    size_t best = 0;
    double best_dist = INFINITY;
    for (size_t off = 0; off < k; ++off)
        for (size_t i = off; i < n; i += k)
            if (std::abs(levels[i]) < best_dist) best_dist = std::abs(levels[i]), best = off;
    std::vector<double> out;
    for (size_t i = best; i < n; i += k) out.push_back(levels[i]);
    return out;
}

ColorbarAxes::ColorbarAxes(Figure& figure, Box position, const ScalarMappable& mappable)
    : Axes(figure, position), cmap_name_(mappable.cmap().name()) {
    const std::vector<double> levels = mappable.boundaries();
    std::vector<ColorStrip::Band> bands;
    if (levels.size() >= 2 && levels.back() > levels.front()) {
        levels_ = levels;
        banded_ = mappable.banded();
        vmin_ = levels.front();
        vmax_ = levels.back();
        if (mappable.banded()) {
            // Each band is sampled at its midpoint, away from the boundaries where two colours
            // meet.
            for (size_t k = 0; k + 1 < levels.size(); ++k)
                bands.push_back({levels[k], levels[k + 1], mappable.color_of(0.5 * (levels[k] + levels[k + 1]))});
        } else {
            // Line contours leave the band list empty, so no strip is added and the lines stand on
            // the plain axes background.
            std::vector<QColor> colors;
            for (double l : levels) colors.push_back(mappable.color_of(l));
            add(std::make_shared<LevelLines>(levels, colors));
        }
        yaxis().fixed_ticks = level_ticks(levels);
    } else {
        // Without usable boundaries the range comes from the norm, which must therefore exist
        // here.
        const Normalize& n = *mappable.norm();
        vmin_ = n.vmin();
        vmax_ = n.vmax();
        if (!(vmax_ > vmin_)) {
            // A single value: a bar of one colour around it.
            const double half = std::max(std::abs(vmin_) * 0.05, 0.05);
            vmin_ -= half;
            vmax_ += half;
        }
        for (int k = 0; k < kGradientSteps; ++k) {
            const double lo = vmin_ + (vmax_ - vmin_) * k / kGradientSteps;
            const double hi = vmin_ + (vmax_ - vmin_) * (k + 1) / kGradientSteps;
            bands.push_back({lo, hi, mappable.color_of(0.5 * (lo + hi))});
        }
    }
    if (!bands.empty()) add(std::make_shared<ColorStrip>(std::move(bands)));
    set_xlim(0.0, 1.0);
    set_ylim(vmin_, vmax_);
    xaxis().ticks_visible = false;
    xaxis().labels_visible = false;
    set_y_on_right(true);
}

ColorbarAxes& add_colorbar(Figure& figure, Axes& parent, const ScalarMappable& mappable,
                           const ColorbarOptions& options) {
    // A copy, because the bar is placed from the original box after the parent has been narrowed.
    // A second call starts from the narrowed box and shrinks the parent again.
    const Box pb = parent.position();
    // The finite test comes first because clamp would let a NaN through.
    const double shrink = std::clamp(std::isfinite(options.shrink) ? options.shrink : 1.0, 0.05, 1.0);
    Box narrowed = pb;
    // Fraction and pad are shares of the parent's width: with width 0.8, fraction 0.15 and pad
    // 0.05 the parent keeps 0.64, and the bar starts 0.68 from its left edge.
    narrowed.width = pb.width * (1.0 - options.fraction - options.pad);
    parent.set_position(narrowed);
    // A square axes may not fill its box, so it is anchored right to sit next to the bar.
    if (auto* square = dynamic_cast<SquareAxes*>(&parent)) square->set_anchor_right(true);
    const double height = pb.height * shrink;
    // Positions are figure fractions, so the aspect is applied in inches: height 0.8 on a 6 by 4
    // inch figure is 3.2 inches, and aspect 20 makes the bar 0.16 inches wide, or about 0.027 of
    // the figure.
    const double width = height * figure.height_in() / (options.aspect * figure.width_in());
    const Box bar{pb.x0 + pb.width * (1.0 - options.fraction), pb.y0 + 0.5 * (pb.height - height), width, height};
    ColorbarAxes& cb = figure.add_axes<ColorbarAxes>(bar, mappable);
    if (!options.label.empty()) cb.set_ylabel(options.label);
    return cb;
}

}  // namespace velorim::figure
