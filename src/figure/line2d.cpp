/*
 * Turns a data series into strokes and markers in device pixels and answers hit tests on the
 * result. Line2D::draw projects the data, splits it at non-finite points, clips and thins the
 * pieces, records the extent and only then paints. The pieces and marker centres stay in runs_ and
 * marker_points_, which contains reads, so hit tests reflect the last draw and find nothing before
 * the first one. Setters change the data or style without touching that geometry; those that
 * replace data also drop the cached limits. AxhLine reuses all of this by refreshing its two
 * points from the x limits before each draw.
 */
#include "figure/line2d.h"
#include "base/excerpt.h"

#include <QImage>
#include <QLineF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "figure/axes.h"
#include "figure/colors.h"
#include "figure/dense_line.h"
#include "figure/geometry.h"
#include "figure/polyline_clip.h"
#include "base/error.h"

namespace velorim::figure {

namespace {

const char* const kMarkers[] = {"o", "s", "^", "v", ">", "<", "D", "+", "x", "*", "."};
const char* const kLineStyles[] = {"-", "--", ":", "-.", "", "None", "none", " "};
constexpr double kMarkerEdgePt = 1.0;
constexpr double kCoordLimitPx = 1e6;      // keeps far-away markers inside Qt's safe range
constexpr double kClipMarginPx = 2.0;      // lines are cut this far (plus the pen) outside the clip
constexpr std::size_t kChunk = 12;  // points per drawPolyline call: Qt's wide antialiased
                                    // stroker slows down sharply on long self-crossing paths
constexpr double kDecimateFactor = 2.0;    // thin runs longer than this × box width
constexpr std::size_t kMarkerThinning = 20000;  // above this many markers, one per pixel
// From this many markers on a raster device, one marker is painted and stamped at each point
// snapped to whole pixels, as matplotlib's Agg does: thousands of antialiased ellipses otherwise
// keep the window's thread busy for tens of milliseconds.
constexpr std::size_t kStampedMarkers = 64;

bool finite_point(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Expects a finite point, since std::clamp would let NaN through; draw filters with finite_point
// first.
QPointF clamp_point(QPointF p) {
    return {std::clamp(p.x(), -kCoordLimitPx, kCoordLimitPx),
            std::clamp(p.y(), -kCoordLimitPx, kCoordLimitPx)};
}

// Keeps, per device pixel column, the first, lowest, highest and last point in path order.
std::vector<QPointF> decimate_columns(const std::vector<QPointF>& run) {
    std::vector<QPointF> out;
    out.reserve(std::min<std::size_t>(run.size(), 8192));
    std::size_t i = 0;
    while (i < run.size()) {
        const double column = std::floor(run[i].x());
        std::size_t j = i;
        std::size_t lo = i;
        std::size_t hi = i;
        // Only neighbours in the path are grouped, so a curve that returns to a column later
        // starts a new group there and its shape survives.
        while (j + 1 < run.size() && std::floor(run[j + 1].x()) == column) {
            ++j;
            if (run[j].y() < run[lo].y()) lo = j;
            if (run[j].y() > run[hi].y()) hi = j;
        }
        out.push_back(run[i]);
        if (j > i) {
            // The extremes go out in path order so the stroke does not double back. Column y
            // values 5, 9, 7, 1, 3, 4 become 5, 9, 1, 4.
            const std::size_t a = std::min(lo, hi);
            const std::size_t b = std::max(lo, hi);
            // These checks avoid repeating a vertex: a column that only rises has its extremes at
            // both ends and yields just two points.
            if (a != i) out.push_back(run[a]);
            if (b != a && b != j) out.push_back(run[b]);
            out.push_back(run[j]);
        }
        i = j + 1;
    }
    return out;
}

}  // namespace

// The empty string and both spellings of none are valid and mean no marker.
bool is_known_marker(const std::string& marker) {
    if (marker.empty() || marker == "None" || marker == "none") return true;
    return std::any_of(std::begin(kMarkers), std::end(kMarkers),
                       [&](const char* m) { return marker == m; });
}

bool is_known_linestyle(const std::string& style) {
    return std::any_of(std::begin(kLineStyles), std::end(kLineStyles),
                       [&](const char* s) { return style == s; });
}

// Lengths scale with the pen: "--" on a 2 px pen is 7.4 px on and 3.2 px off. Any other style,
// solid included, gives an empty pattern.
QVector<qreal> dash_pattern(const std::string& style) {
    if (style == "--") return {3.7, 1.6};
    if (style == ":") return {1.0, 1.65};
    if (style == "-.") return {6.4, 1.6, 1.0, 1.6};
    return {};
}

// Leaves its own pen and brush set on the painter, so callers that go on drawing wrap it in save
// and restore. A marker name that matches no branch paints nothing.
void draw_marker(QPainter& p, const std::string& marker, QPointF c, double size, const QColor& edge,
                 const QColor& face, double edge_width) {
    const double r = 0.5 * size;
    QPen pen(edge, edge_width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(edge_width > 0.0 ? pen : QPen(Qt::NoPen));
    p.setBrush(face);
    if (marker == "o") {
        p.drawEllipse(c, r, r);
    } else if (marker == ".") {
        p.drawEllipse(c, 0.5 * r, 0.5 * r);
    } else if (marker == "s") {
        p.drawRect(QRectF(c.x() - r, c.y() - r, size, size));
    } else if (marker == "^" || marker == "v") {
        // Device y grows downward, so s = 1 puts the apex above the centre. For c = (10,10) and r
        // = 3, "^" has its apex at y 7 and its base at y 13; "v" swaps them.
        const double s = marker == "^" ? 1.0 : -1.0;
        QPolygonF tri;
        tri << QPointF(c.x(), c.y() - s * r) << QPointF(c.x() - r, c.y() + s * r)
            << QPointF(c.x() + r, c.y() + s * r);
        p.drawPolygon(tri);
    } else if (marker == ">" || marker == "<") {
        const double s = marker == ">" ? 1.0 : -1.0;
        QPolygonF tri;
        tri << QPointF(c.x() + s * r, c.y()) << QPointF(c.x() - s * r, c.y() - r)
            << QPointF(c.x() - s * r, c.y() + r);
        p.drawPolygon(tri);
    } else if (marker == "D") {
        QPolygonF d;
        const double h = r * 1.15;
        d << QPointF(c.x(), c.y() - h) << QPointF(c.x() + h, c.y()) << QPointF(c.x(), c.y() + h)
          << QPointF(c.x() - h, c.y());
        p.drawPolygon(d);
    } else if (marker == "+" || marker == "x") {
        // These shapes are strokes without a fill, so they need a pen of at least 1 px even when
        // edge_width is zero and the pen set above is NoPen.
        QPen line(edge, std::max(edge_width, 1.0));
        p.setPen(line);
        if (marker == "+") {
            p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        } else {
            const double d = r * 0.8;
            p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
            p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
        }
    } else if (marker == "*") {
        QPolygonF star;
        // Ten vertices 36 degrees apart alternate between the outer radius and 0.38 of it,
        // starting straight up at -90 degrees.
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5;
            const double rr = (k % 2 == 0) ? r : r * 0.38;
            star << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
        }
        p.drawPolygon(star);
    }
}

// Style and marker go through their setters, so an unknown name throws from the constructor.
// markevery is held at 1 or more because draw uses it as its loop step, and a zero would never
// advance.
Line2D::Line2D(std::vector<double> x, std::vector<double> y, const LineProps& props, QColor color)
    : color_(color),
      linewidth_pt_(props.linewidth_pt),
      markersize_pt_(props.markersize_pt),
      markevery_(std::max(1, props.markevery)) {
    set_data(std::move(x), std::move(y));
    set_linestyle(props.linestyle);
    set_marker(props.marker);
    // An invalid QColor stands for "follow the line colour" and is resolved at draw time.
    marker_face_ = props.markerfacecolor.empty() ? QColor() : parse_color(props.markerfacecolor);
    set_label(props.label);
    set_alpha(props.alpha);
    set_zorder(props.zorder);
}

// Cuts both vectors to the shorter length, because the rest of the class indexes x_ and y_
// together.
void Line2D::set_data(std::vector<double> x, std::vector<double> y) {
    const std::size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    x_ = std::move(x);
    y_ = std::move(y);
    limits_valid_ = false;
}

// Keeps x as it is and fits y to it: extra values are cut and missing ones become NaN. With five x
// and three y values, the last two points are simply not drawn.
void Line2D::set_ydata(std::vector<double> y) {
    y.resize(x_.size(), std::numeric_limits<double>::quiet_NaN());
    y_ = std::move(y);
    limits_valid_ = false;
}

// Every spelling of "no line" is stored as the empty string, so drawing code tests only empty().
// An unknown style throws before the member changes, leaving the old one in force.
void Line2D::set_linestyle(const std::string& style) {
    if (!is_known_linestyle(style)) {
        throw velorim::Error("Estilo de linha inválido: \"" + excerpt(style) + "\"");
    }
    linestyle_ = (style == "None" || style == "none" || style == " ") ? "" : style;
}

void Line2D::set_marker(const std::string& marker) {
    if (!is_known_marker(marker)) {
        throw velorim::Error("Marcador inválido: \"" + excerpt(marker) + "\"");
    }
    marker_ = (marker == "None" || marker == "none") ? "" : marker;
}

namespace {

// The marker centred on a whole pixel of a transparent image, and that pixel.
struct MarkerStamp {
    QImage image;
    QPoint centre;
};

MarkerStamp marker_stamp(const std::string& marker, double size, const QColor& edge, const QColor& face,
                         double edge_width) {
    // Room for half the marker, its edge and two spare pixels. Size 8 with a 2 px edge gives half
    // = 8, so a 16 × 16 image centred on (8,8).
    const int half = static_cast<int>(std::ceil(0.5 * size + edge_width)) + 2;
    MarkerStamp stamp{QImage(2 * half, 2 * half, QImage::Format_ARGB32_Premultiplied), QPoint(half, half)};
    stamp.image.fill(Qt::transparent);
    QPainter painter(&stamp.image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    draw_marker(painter, marker, QPointF(half, half), size, edge, face, edge_width);
    return stamp;
}

// A stamp is only right where one image pixel maps to one device pixel, hence the raster engine
// and a transform of translation at most. Other devices get real shapes.
bool stamps_markers(const QPainter& p, std::size_t count) {
    const QPaintEngine* engine = p.paintEngine();
    return count >= kStampedMarkers && engine != nullptr && engine->type() == QPaintEngine::Raster &&
           p.transform().type() <= QTransform::TxTranslate;
}

}  // namespace

// Computed on first use and kept until the data changes; anything that writes x_ or y_ must clear
// limits_valid_. A point counts only if both coordinates are finite.
DataLimits Line2D::data_limits() const {
    if (limits_valid_) return limits_;
    DataLimits lim;
    for (std::size_t i = 0; i < x_.size(); ++i) {
        if (std::isfinite(x_[i]) && std::isfinite(y_[i])) {
            lim.add(x_[i], y_[i]);
        }
    }
    limits_ = lim;
    limits_valid_ = true;
    return lim;
}

void Line2D::draw(RenderContext& ctx) {
    // Cleared before the early return, so an empty or detached line keeps no stale geometry for
    // hit tests.
    runs_.clear();
    marker_points_.clear();
    set_last_extent({});
    if (axes() == nullptr || x_.empty()) {
        return;
    }
    std::vector<QPointF> pts;
    axes()->project(x_, y_, pts);
    const QRectF box = axes()->device_box();
    const bool solid = linestyle_ == "-";
    const double lw = ctx.px(linewidth_pt_);
    std::vector<QRectF> bars;
    // Must grow in step with runs_, as the stroke loop looks up both with the same index.
    std::vector<bool> as_envelope;  // per run of runs_
    const QRectF clip = clip_on() ? box : QRectF(0.0, 0.0, ctx.width_px(), ctx.height_px());
    if (!linestyle_.empty()) {
        // Cut to what can show, with room for the pen's width and caps beyond the edge.
        const double margin = lw + kClipMarginPx;
        const QRectF visible = clip.adjusted(-margin, -margin, margin, margin);
        std::vector<QPointF> run;
        auto keep = [&](std::vector<QPointF> part) {
            // Density is judged on the full part, before thinning lowers its point count. A dense
            // part is still stored in runs_, where extents and hit tests need it.
            const bool dense = solid && is_dense_run(part.size(), box);
            if (dense && ctx.painter() != nullptr) {
                const auto more = envelope_bars(part, lw, clip);
                bars.insert(bars.end(), more.begin(), more.end());
            }
            as_envelope.push_back(dense);
            // For a box 500 px wide, parts of more than 1000 points are thinned.
            if (part.size() > kDecimateFactor * std::max(1.0, box.width())) {
                runs_.push_back(decimate_columns(part));
            } else {
                runs_.push_back(std::move(part));
            }
        };
        auto flush = [&] {
            for (auto& part : clip_polyline(run, visible)) keep(std::move(part));
            run.clear();
        };
        run.reserve(pts.size());
        for (const QPointF& p : pts) {
            if (finite_point(p)) {
                run.push_back(p);
            } else {
                flush();
            }
        }
        // The last run has no break after it, so it is flushed here.
        flush();
    }
    if (!marker_.empty()) {
        // Markers that would land on a pixel already marked add nothing to the picture.
        const bool thin = pts.size() / static_cast<std::size_t>(markevery_) > kMarkerThinning;
        // The extra cell covers points exactly on the far edge, which box.contains accepts: a 500
        // px box needs column 500, hence 501 columns.
        const int bw = std::max(1, static_cast<int>(std::ceil(box.width())) + 1);
        const int bh = std::max(1, static_cast<int>(std::ceil(box.height())) + 1);
        std::vector<bool> marked(thin ? static_cast<std::size_t>(bw) * bh : 0, false);
        // The step counts raw data positions, so a non-finite point at a chosen index loses its
        // marker and no neighbour takes its place.
        for (std::size_t i = 0; i < pts.size(); i += markevery_) {
            if (!finite_point(pts[i])) continue;
            const QPointF mp = clamp_point(pts[i]);
            // Points outside the box have no cell in the grid and are kept without thinning.
            if (thin && box.contains(mp)) {
                const auto cell = static_cast<std::size_t>(static_cast<int>(mp.y() - box.top())) * bw +
                                  static_cast<std::size_t>(static_cast<int>(mp.x() - box.left()));
                if (marked[cell]) continue;
                marked[cell] = true;
            }
            marker_points_.push_back(mp);
        }
    }
    const double ms = ctx.px(markersize_pt_);
    QRectF ext;
    // Widens ext by the bounds of one point list, padded by half the pen or by the marker's reach,
    // since the points are only centres.
    auto grow = [&](const std::vector<QPointF>& v, double pad) {
        if (v.empty()) return;
        double x0 = v[0].x(), x1 = x0, y0 = v[0].y(), y1 = y0;
        for (const QPointF& p : v) {
            x0 = std::min(x0, p.x()); x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y()); y1 = std::max(y1, p.y());
        }
        QRectF r(QPointF(x0 - pad, y0 - pad), QPointF(x1 + pad, y1 + pad));
        ext = ext.isNull() ? r : ext.united(r);
    };
    for (const auto& r : runs_) grow(r, 0.5 * lw);
    grow(marker_points_, 0.5 * ms + ctx.px(kMarkerEdgePt));
    if (clip_on() && !ext.isNull()) ext = ext.intersected(box);
    set_last_extent(ext);
    ctx.add_extent(ext);
    QPainter* p = ctx.painter();
    // Without a painter the call only measures: geometry and extent are already recorded by now.
    if (p == nullptr) {
        return;
    }
    p->save();
    apply_clip(ctx);
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    if (!bars.empty()) {
        paint_bars(*p, bars, c);
    }
    // Zero width must be skipped: Qt would draw a zero-width pen as a one-pixel line, and the dash
    // offset below divides by lw.
    if (!runs_.empty() && lw > 0.0) {
        QPen pen(c, lw);
        if (solid) {
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::RoundJoin);
        } else {
            // Square caps would lengthen each dash by half a pen width at both ends, shrinking the
            // 1.65 gap of ":" to 0.65.
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setDashPattern(dash_pattern(linestyle_));
        }
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        for (std::size_t r = 0; r < runs_.size(); ++r) {
            const auto& run = runs_[r];
            if (as_envelope[r]) continue;  // painted as its envelope
            if (run.size() == 1) {
                p->drawPoint(run[0]);
                continue;
            }
            // Dashes run on across a short polyline; a thinned long one is drawn in chunks.
            if (!solid && run.size() <= kChunk * kChunk) {
                p->drawPolyline(run.data(), static_cast<int>(run.size()));
                continue;
            }
            // Each chunk starts its dashes where the previous chunk left them, so a dense dashed
            // line keeps its gaps instead of restarting with a dash every few pixels.
            double dash_offset = 0.0;
            // Neighbouring chunks share one vertex so the line has no gaps. A run of 20 points is
            // drawn as 0..11 and 11..19; the loop stops when no segment is left.
            for (std::size_t start = 0; start + 1 < run.size(); start += kChunk - 1) {
                const std::size_t count = std::min(kChunk, run.size() - start);
                if (!solid) {
                    pen.setDashOffset(dash_offset);
                    p->setPen(pen);
                    for (std::size_t i = start + 1; i < start + count; ++i) {
                        // Qt measures dash offsets in pen widths, so a 30 px stretch with a 2 px
                        // pen adds 15.
                        dash_offset += QLineF(run[i - 1], run[i]).length() / lw;
                    }
                }
                p->drawPolyline(run.data() + start, static_cast<int>(count));
            }
        }
    }
    if (!marker_points_.empty()) {
        const QColor face = marker_face_.isValid() ? with_alpha(marker_face_, alpha()) : c;
        // A marker centred just outside the box can still reach into it, so the test allows one
        // marker size of margin.
        const QRectF visible = box.adjusted(-ms, -ms, ms, ms);
        if (stamps_markers(*p, marker_points_.size())) {
            const MarkerStamp stamp = marker_stamp(marker_, ms, c, face, ctx.px(kMarkerEdgePt));
            for (const QPointF& mp : marker_points_) {
                if (clip_on() && !visible.contains(mp)) continue;
                // Whole-pixel positions let the stamp be copied without resampling, moving a
                // marker by half a pixel at most per axis. The earlier clamp keeps the values
                // within int range.
                const QPoint at(static_cast<int>(std::lround(mp.x())), static_cast<int>(std::lround(mp.y())));
                p->drawImage(at - stamp.centre, stamp.image);
            }
        } else {
            for (const QPointF& mp : marker_points_) {
                if (clip_on() && !visible.contains(mp)) continue;
                draw_marker(*p, marker_, mp, ms, c, face, ctx.px(kMarkerEdgePt));
            }
        }
    }
    p->restore();
}

bool Line2D::contains(QPointF q, double dpi) const {
    // Points to pixels at 72 points per inch: a 5 pt radius at 144 dpi is 10 px.
    const double tol = pick_radius_pt() * dpi / 72.0;
    for (const auto& run : runs_) {
        // A lone point has no segment for the loop below, so it is tested as one of zero length.
        if (run.size() == 1 && distance_to_segment(q, run[0], run[0]) <= tol) return true;
        for (std::size_t i = 1; i < run.size(); ++i) {
            if (distance_to_segment(q, run[i - 1], run[i]) <= tol) return true;
        }
    }
    // Markers are hit anywhere on their body: at 144 dpi, a 6 pt marker adds 6 px to the
    // tolerance.
    const double mtol = tol + 0.5 * markersize_pt_ * dpi / 72.0;
    return std::any_of(marker_points_.begin(), marker_points_.end(), [&](QPointF m) {
        return std::hypot(m.x() - q.x(), m.y() - q.y()) <= mtol;
    });
}

// Works from the current style rather than the last draw, so it needs neither data nor axes. The
// marker keeps its real size whatever the height of the box.
void Line2D::draw_legend_handle(RenderContext& ctx, const QRectF& box) const {
    QPainter* p = ctx.painter();
    if (p == nullptr) return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    const QColor c = with_alpha(color_, alpha());
    const double y = box.center().y();
    if (!linestyle_.empty() && linewidth_pt_ > 0.0) {
        QPen pen(c, ctx.px(linewidth_pt_));
        pen.setCapStyle(linestyle_ == "-" ? Qt::SquareCap : Qt::FlatCap);
        pen.setDashPattern(dash_pattern(linestyle_));
        // Puts the solid style back explicitly, since setting a dash pattern can switch a pen to
        // custom dashes.
        if (linestyle_ == "-") pen.setStyle(Qt::SolidLine);
        p->setPen(pen);
        p->drawLine(QPointF(box.left(), y), QPointF(box.right(), y));
    }
    if (!marker_.empty()) {
        const QColor face = marker_face_.isValid() ? with_alpha(marker_face_, alpha()) : c;
        draw_marker(*p, marker_, QPointF(box.center().x(), y), ctx.px(markersize_pt_), c, face,
                    ctx.px(kMarkerEdgePt));
    }
    p->restore();
}

// The x values 0 and 1 are placeholders until draw replaces them with the axes' limits.
AxhLine::AxhLine(double y, const LineProps& props, QColor color)
    : Line2D({0.0, 1.0}, {y, y}, props, color), y_(y) {}

void AxhLine::draw(RenderContext& ctx) {
    if (axes() != nullptr) {
        // Read again at each draw so the line still spans the axes after the x limits change.
        const auto [lo, hi] = axes()->xlim();
        set_data({lo, hi}, {y_, y_});
    }
    Line2D::draw(ctx);
}

// Reports only y: the x values held come from the view itself and must not feed back into its
// limits.
DataLimits AxhLine::data_limits() const {
    DataLimits lim;
    lim.add_y(y_);
    return lim;
}

}  // namespace velorim::figure
