/*
 * Lays out and draws a legend: a frame with one row per entry, a handle on the left and its text
 * on the right. draw measures the box, picks a location, by search if none is fixed, and then
 * paints shadow, frame and rows. handles_ and texts_ are parallel lists, so an entry must be added
 * to or removed from both. The sizes in measure and the steps in draw follow the same constants
 * and have to change together.
 */
#include "figure/legend.h"

#include <QFontMetricsF>
#include <algorithm>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/errorbar.h"
#include "figure/fancy_box.h"
#include "figure/fill_between.h"
#include "figure/legend_best.h"
#include "figure/line2d.h"
#include "figure/text.h"

namespace velorim::figure {

// The position in this list is the location code handed to legend_box_at, with "best" at 0, so
// reordering the names changes what the codes mean.
const std::vector<std::string> kLegendLocations = {
    "best",         "upper right",  "upper left",   "lower left",   "lower right", "right",
    "center left",  "center right", "lower center", "upper center", "center"};

namespace {

// Layout in units of the font size.
constexpr double kBorderPad = 0.4;
constexpr double kLabelSpacing = 0.5;
constexpr double kHandleLength = 2.0;
constexpr double kHandleHeight = 0.7;
constexpr double kHandleTextPad = 0.8;
constexpr double kBorderAxesPad = 0.5;
constexpr double kCornerRadius = 0.2;
constexpr double kFrameWidthPt = 1.0;
constexpr double kShadowOffsetPt = 2.0;
constexpr std::size_t kMaxEntries = 500;  // beyond this a legend is unreadable anyway

// Boxed texts (result boxes, annotations) count too: a legend over a parameter box hides both.
// They may draw after the legend, so they are laid out here in a measuring pass.
LegendObstacles obstacles_of(const Axes& axes, const RenderContext& ctx) {
    LegendObstacles obs;
    // A context of its own, without a painter, lets the texts compute their outlines without
    // painting them or adding their extents to the caller's context.
    RenderContext measuring(nullptr, ctx.device(), ctx.dpi(), ctx.width_px(), ctx.height_px());
    for (const auto& a : axes.artists()) {
        if (!a->visible()) continue;
        if (auto* text = dynamic_cast<Text*>(a.get()); text != nullptr && text->props().has_box) {
            text->draw(measuring);
            if (!text->outline().isEmpty()) obs.boxes.push_back(text->outline().boundingRect());
            continue;
        }
        if (const auto* line = dynamic_cast<const Line2D*>(a.get())) {
            for (const auto& run : line->device_runs()) obs.polylines.push_back(run);
            obs.points.insert(obs.points.end(), line->device_markers().begin(),
                              line->device_markers().end());
        } else if (dynamic_cast<const FillBetween*>(a.get()) != nullptr ||
                   dynamic_cast<const ErrorBar*>(a.get()) != nullptr) {
            if (!a->extent().isNull()) obs.boxes.push_back(a->extent());
        }
    }
    return obs;
}

}  // namespace

int legend_location_code(const std::string& name) {
    const auto it = std::find(kLegendLocations.begin(), kLegendLocations.end(), name);
    return it == kLegendLocations.end() ? -1 : static_cast<int>(it - kLegendLocations.begin());
}

Legend::Legend(std::vector<Artist*> handles, std::vector<std::string> texts,
               const LegendOptions& opts)
    : opts_(opts) {
    // Null handles are skipped along with their text, and a handle without a text gets an empty
    // one, so index i keeps matching in both lists.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (handles[i] == nullptr) continue;
        handles_.push_back(handles[i]);
        texts_.push_back(i < texts.size() ? texts[i] : std::string());
    }
    if (handles_.size() > kMaxEntries) {
        handles_.resize(kMaxEntries);
        texts_.resize(kMaxEntries);
    }
    for (Artist* h : handles_) {
        // An artist not owned by a shared_ptr gives an empty lock here and isn't kept alive; it
        // must outlive the legend or be dropped through forget. Entries cut off by the limit above
        // aren't held either.
        if (auto owner = h->weak_from_this().lock()) keep_alive_.push_back(std::move(owner));
    }
    set_zorder(5.0);
    set_clip_on(false);
}

void Legend::forget(const Artist* artist) {
    std::erase_if(keep_alive_, [&](const auto& h) { return h.get() == artist; });
    // The same artist may stand in several entries, so the index moves on only when nothing was
    // erased. Releasing the owner above may destroy the artist, which is fine here because the
    // pointer is compared and not dereferenced.
    for (std::size_t i = 0; i < handles_.size();) {
        if (handles_[i] == artist) {
            handles_.erase(handles_.begin() + static_cast<long>(i));
            texts_.erase(texts_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

QSizeF Legend::measure(RenderContext& ctx) const {
    const double f = ctx.px(opts_.fontsize_pt);
    FontSpec style;
    style.size_pt = opts_.fontsize_pt;
    double text_w = 0.0;
    // With a font size of 10 px and two texts 12 px high and up to 50 px wide, the height is 8 +
    // 12 + 5 + 12 = 37 and the width 8 + 20 + 8 + 50 = 86. A row is at least as high as the
    // handle, so an empty text still gets its line.
    double h = 2.0 * kBorderPad * f;
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        const QRectF t = ctx.text_size(texts_[i], style);
        text_w = std::max(text_w, t.width());
        h += std::max(ctx.text_size(texts_[i], style).height(), kHandleHeight * f);
        if (i > 0) h += kLabelSpacing * f;
    }
    const double w = 2.0 * kBorderPad * f + kHandleLength * f + kHandleTextPad * f + text_w;
    return {w, h};
}

void Legend::draw(RenderContext& ctx) {
    box_ = {};
    set_last_extent({});
    if (axes() == nullptr || handles_.empty()) return;
    const double f = ctx.px(opts_.fontsize_pt);
    const QSizeF size = measure(ctx);
    const QRectF axbox = axes()->device_box();
    int code = legend_location_code(opts_.loc);
    // Code 0 is "best" and -1 an unknown name, so a misspelt location also ends in the search.
    if (code <= 0) {
        code = best_legend_location(axbox, size, kBorderAxesPad * f, obstacles_of(*axes(), ctx));
    }
    chosen_ = code;
    box_ = legend_box_at(code, axbox, size, kBorderAxesPad * f);
    const double shadow = opts_.shadow && opts_.frameon ? ctx.px(kShadowOffsetPt) : 0.0;
    set_last_extent(box_);
    // The shadow falls to the right and below, so the reported extent grows that way and a tight
    // export keeps it. box_ stays without it, and so does the hit test.
    ctx.add_extent(box_.adjusted(0.0, 0.0, shadow, shadow));
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const double lw = ctx.px(kFrameWidthPt);
    const QPainterPath frame =
        fancy_box_path(box_, opts_.fancybox ? "round" : "square", kCornerRadius * f);
    if (opts_.frameon) {
        if (opts_.shadow) {
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(0, 0, 0, 128));
            p->drawPath(frame.translated(shadow, shadow));
        }
        // Over a shadow a see-through face would turn grey: the frame goes opaque.
        const double frame_alpha = (opts_.shadow ? 1.0 : opts_.framealpha) * alpha();
        p->setBrush(with_alpha(opts_.facecolor, frame_alpha));
        p->setPen(QPen(with_alpha(opts_.edgecolor, frame_alpha), lw));
        p->drawPath(frame);
    }
    FontSpec style;
    style.size_pt = opts_.fontsize_pt;
    TextProps tp;
    tp.font = style;
    tp.va = "center";
    tp.color = to_hex(opts_.text_color);
    double y = box_.top() + kBorderPad * f;
    const double x_handle = box_.left() + kBorderPad * f;
    for (std::size_t i = 0; i < handles_.size(); ++i) {
        // Must equal the row height in measure, or the rows would drift out of the box. In the 10
        // px example the row centres lie 10 and 27 px below the top, and the last row ends at 33,
        // leaving 4 px of padding.
        const double row = std::max(ctx.text_size(texts_[i], style).height(), kHandleHeight * f);
        const double cy = y + 0.5 * row;
        const QRectF hbox(x_handle, cy - 0.5 * kHandleHeight * f, kHandleLength * f,
                          kHandleHeight * f);
        handles_[i]->draw_legend_handle(ctx, hbox);
        draw_text_at(ctx, QPointF(hbox.right() + kHandleTextPad * f, cy), texts_[i], tp);
        y += row + kLabelSpacing * f;
    }
    p->restore();
}

bool Legend::contains(QPointF q, double dpi) const { return box_.contains(q); }

}  // namespace velorim::figure
