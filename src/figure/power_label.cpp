/*
 * Recognises labels with a raised exponent and draws them as two separate texts. The label is
 * split at "^{", both pieces are measured in their own fonts, and one common box is aligned to the
 * anchor before either is drawn. draw_power_label relies on is_power_label having accepted the
 * text, since its cuts assume both the opening and the closing brace.
 */
#include "figure/power_label.h"

#include <QFontMetricsF>
#include <cmath>

namespace velorim::figure {

namespace {

constexpr double kExponentScale = 0.7;   // mathtext's superscript shrink
constexpr double kRaiseEm = 0.55;        // exponent baseline above the main one, in font sizes
constexpr double kGapEm = 0.04;          // mathtext's space before a superscript
const char* const kOpen = "^{";
const char* const kTimes = "\u00d7";
const char* const kSpacedTimes = "\u2009\u00d7\u2009";  // a binary operator gets thin spaces

// Changes the first multiplication sign only; a lead without one, such as "10", passes through
// unchanged. Sizes are in bytes, as find and replace expect.
std::string spaced(std::string lead) {
    const auto at = lead.find(kTimes);
    if (at != std::string::npos) lead.replace(at, std::string(kTimes).size(), kSpacedTimes);
    return lead;
}

}  // namespace

bool is_power_label(const std::string& text) {
    const auto open = text.find(kOpen);
    return open != std::string::npos && open > 0 && !text.empty() && text.back() == '}';
}

QPolygonF draw_power_label(RenderContext& ctx, QPointF anchor, const std::string& text, const TextProps& props) {
    const auto open = text.find(kOpen);
    const std::string lead = spaced(text.substr(0, open));
    // Skips the two opening characters and leaves off the closing brace: in "10^{5}" open is 2 and
    // the size 6, so one byte is taken from position 4.
    const std::string exponent = text.substr(open + 2, text.size() - open - 3);
    FontSpec small = props.font;
    small.size_pt = props.font.size_pt * kExponentScale;
    const QFontMetricsF main_fm(ctx.font(props.font), ctx.device());
    const QFontMetricsF small_fm(ctx.font(small), ctx.device());
    const double lead_w = main_fm.horizontalAdvance(QString::fromStdString(lead)) + kGapEm * ctx.px(props.font.size_pt);
    const double width = lead_w + small_fm.horizontalAdvance(QString::fromStdString(exponent));
    const auto lm = ctx.line_metrics(props.font);
    const auto sm = ctx.line_metrics(small);
    const double raise = kRaiseEm * ctx.px(props.font.size_pt);
    // Box edges relative to the main baseline, y down.
    const double top = -std::max(lm.ascent, raise + sm.ascent);
    // Negative numbers lie above the baseline, so the box height is bottom minus top.
    const double bottom = lm.height - lm.ascent;
    double left = 0.0;
    if (props.ha == "center") left = -0.5 * width;
    else if (props.ha == "right") left = -width;
    // Zero puts the main baseline itself on the anchor, which is also the result for an alignment
    // not listed here.
    double baseline = 0.0;
    if (props.va == "top") baseline = -top;
    else if (props.va == "bottom") baseline = -bottom;
    else if (props.va == "center" || props.va == "center_baseline") baseline = -0.5 * (top + bottom);
    const QPointF origin(anchor.x() + left, anchor.y() + baseline);
    // The origin already includes the alignment, so the pieces must be drawn from the left on the
    // baseline or they would be shifted twice.
    TextProps part = props;
    part.ha = "left";
    part.va = "baseline";
    part.rotation_deg = 0.0;
    part.has_box = false;
    draw_text_at(ctx, origin, lead, part);
    part.font = small;
    draw_text_at(ctx, QPointF(origin.x() + lead_w, origin.y() - raise), exponent, part);
    const QRectF box(origin.x(), origin.y() + top, width, bottom - top);
    ctx.add_extent(box);
    return QPolygonF(box);
}

}  // namespace velorim::figure
