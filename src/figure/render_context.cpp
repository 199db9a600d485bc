/*
 * Turns font specs given in points into device fonts and text measurements, and gathers the
 * extents that artists report. line_metrics() and text_size() both measure with the font that
 * font() builds, so layout matches what is painted with it. add_extent() stands apart and only
 * grows extent_.
 */
#include "figure/render_context.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace velorim::figure {

namespace {
const char* const kSansFamily = "DejaVu Sans";
const char* const kMonoFamily = "DejaVu Sans Mono";
constexpr double kMaxFontPx = 1000.0;  // larger glyphs only cost time: nothing fits
}  // namespace

RenderContext::RenderContext(QPainter* painter, QPaintDevice* metrics_device, double dpi,
                             double width_px, double height_px)
    : painter_(painter), device_(metrics_device), dpi_(dpi), width_(width_px), height_(height_px) {}

QFont RenderContext::font(const FontSpec& face) const {
    const bool mono = face.family == "monospace" || face.family == "mono" ||
                      face.family == kMonoFamily;
    QFont f(mono ? kMonoFamily : kSansFamily);
    f.setStyleHint(mono ? QFont::Monospace : QFont::SansSerif);
    f.setBold(face.bold);
    double size_px = std::clamp(px(face.size_pt), 0.5, kMaxFontPx);
    // std::clamp already bounds infinities, but a NaN passes through it unchanged and falls back
    // to 10 points here.
    if (!std::isfinite(size_px)) {
        size_px = px(10.0);
    }
    const double device_dpi = device_ != nullptr ? device_->logicalDpiY() : 72.0;
    // Qt multiplies point sizes by the device's logical dpi over 72, so this divides it out first:
    // 20 px on a 96 dpi device becomes 15 pt.
    f.setPointSizeF(size_px * 72.0 / std::max(1.0, device_dpi));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

RenderContext::LineMetrics RenderContext::line_metrics(const FontSpec& face,
                                                     double line_spacing) const {
    const QFontMetricsF fm(font(face), device_);
    const QRectF ink = fm.tightBoundingRect(QStringLiteral("lp"));
    // The baseline is y = 0 and y grows downwards, so the top of the ink is negative.
    return {-ink.top(), ink.height(), std::max(0.0, line_spacing) * px(face.size_pt)};
}

QRectF RenderContext::text_size(const std::string& text, const FontSpec& face,
                                double line_spacing) const {
    const QFont f = font(face);
    const QFontMetricsF fm(f, device_);
    const QStringList lines = QString::fromStdString(text).split('\n');
    double w = 0.0;
    for (const QString& line : lines) {
        w = std::max(w, fm.horizontalAdvance(line));
    }
    const LineMetrics m = line_metrics(face, line_spacing);
    // Empty text still splits into one line, so the line count is at least 1.
    return {0.0, 0.0, w, m.height + (lines.size() - 1) * m.step};
}

void RenderContext::add_extent(const QRectF& r) {
    // A rectangle is null only when both sides are zero, so a flat line still counts.
    if (r.isNull() || !std::isfinite(r.left()) || !std::isfinite(r.top()) ||
        !std::isfinite(r.width()) || !std::isfinite(r.height())) {
        return;
    }
    extent_ = extent_.isNull() ? r.normalized() : extent_.united(r.normalized());
}

}  // namespace velorim::figure
