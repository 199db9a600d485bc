/*
 * Chooses the tick positions of one axis and gets their labels: positions fixed by the style win,
 * otherwise a log or linear locator works from the view and a bin count. Major ticks have to be
 * made first, since the minor ones are placed from the major set's located positions. On a log
 * axis both calls use the same bin count.
 */
#include "figure/axis_ticks.h"

#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/log_ticks.h"
#include "figure/minor_ticks.h"

namespace velorim::figure {

namespace {

constexpr std::size_t kMaxFixedTicks = 200;  // more labels than this are thinned evenly
constexpr double kFixedSlop = 1e-10;

int bins(const AxisStyle& style, const AxisView& view, const RenderContext& ctx) {
    // Converts the axis length from device pixels to points, the unit of the label size: 400 px at
    // 100 dpi is 288 pt.
    return tick_bins(view.length_px * 72.0 / ctx.dpi(), style.label_size_pt, view.x_axis);
}

TickSet fixed_ticks(const AxisStyle& style, const AxisView& view) {
    const double lo = view.lo, hi = view.hi;
    const double slop = kFixedSlop * std::abs(hi - lo);
    const double a = std::min(lo, hi) - slop;
    const double b = std::max(lo, hi) + slop;
    const std::vector<double>& all = *style.fixed_ticks;
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] >= a && all[i] <= b) inside.push_back(i);
    }
    // Rounds up, so at most 200 ticks remain: 450 inside the view give step 3 and 150 ticks.
    const std::size_t step = std::max<std::size_t>(1, (inside.size() + kMaxFixedTicks - 1) / kMaxFixedTicks);
    TickSet t;
    for (std::size_t k = 0; k < inside.size(); k += step) {
        const std::size_t i = inside[k];
        t.values.push_back(all[i]);
        if (style.fixed_labels) {
            // Indexed by the position in the full list, so a label stays with its tick after
            // clipping and thinning; ticks beyond a short label list get an empty text.
            t.labels.push_back(i < style.fixed_labels->size() ? (*style.fixed_labels)[i] : "");
        }
    }
    if (!style.fixed_labels) {
        if (view.scale == Scale::Log) {
            const double decades = std::abs(std::log10(hi) - std::log10(lo));
            for (double v : t.values) t.labels.push_back(log_label(v, decades));
        } else {
            t = format_ticks(t.values, t.values, lo, hi);
        }
    }
    // Set last because format_ticks() replaces the whole set.
    t.located = t.values;
    return t;
}

}  // namespace

TickSet major_ticks(const AxisStyle& style, const AxisView& view, const RenderContext& ctx) {
    if (style.fixed_ticks) return fixed_ticks(style, view);
    if (view.scale == Scale::Log) return log_major_ticks(view.lo, view.hi, bins(style, view, ctx));
    return make_ticks(view.lo, view.hi, bins(style, view, ctx));
}

TickSet minor_ticks(const AxisStyle& style, const AxisView& view, const RenderContext& ctx, const TickSet& major) {
    if (!style.minor_visible.value_or(view.scale == Scale::Log)) return {};
    if (view.scale == Scale::Log) return log_minor_ticks(view.lo, view.hi, bins(style, view, ctx), major.located);
    return linear_minor_ticks(major.located, view.lo, view.hi);
}

}  // namespace velorim::figure
