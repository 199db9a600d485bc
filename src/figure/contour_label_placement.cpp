#include "figure/contour_label_placement.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "figure/point_bounds.h"

namespace velorim::figure {
namespace {

// A line carries a label when it spans more than this many label widths across or up.
constexpr double kRoomFactor = 1.2;
// Label centres stay this many label widths apart when they can; they never overlap.
constexpr double kSpacingFactor = 1.2;
// Candidate stretches start every this many label widths along the line.
constexpr double kCandidateStep = 0.5;
// Bends (off the chord, in label heights) closer than this count as equally flat, so that straight
// lines choose by position rather than by rounding noise, at any resolution.
constexpr double kFlatnessStep = 0.008;
// Among stretches as flat as each other, the one whose surroundings, this many label widths
// long, are flattest: the middle of a straight run rather than its end.
constexpr double kSurroundings = 3.0;

double squared_distance_to_segment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return QPointF::dotProduct(d, d);
}

// Calls f on each vertex strictly between arc lengths a < b, in order, going round a closed line.
template <class F>
void for_each_vertex(const DevicePath& line, double a, double b, F f) {
    const auto& s = line.s;
    const size_t n = s.size();
    if (!line.closed) {
        for (size_t k = static_cast<size_t>(std::upper_bound(s.begin(), s.end(), a) - s.begin()); k < n && s[k] < b; ++k)
            f(line.pts[k]);
        return;
    }
    const double total = line.length();
    const double lap = std::floor(a / total) * total;
    a -= lap;
    b -= lap;
    // The last vertex repeats the first, so each lap visits vertices 0 .. n-2.
    for (double offset = 0.0; offset < b; offset += total) {
        const double from = a - offset;
        size_t k = from < 0.0 ? 0 : static_cast<size_t>(std::upper_bound(s.begin(), s.end(), from) - s.begin());
        for (; k + 1 < n && s[k] + offset < b; ++k) f(line.pts[k]);
    }
}

std::vector<QPointF> sub_path(const DevicePath& line, double a, double b) {
    std::vector<QPointF> out{line.point_at(a)};
    for_each_vertex(line, a, b, [&](QPointF p) { out.push_back(p); });
    out.push_back(line.point_at(b));
    return out;
}

bool long_enough(const DevicePath& line, double label_width) {
    PointBounds bounds;
    for (const QPointF& p : line.pts) bounds.add(p);
    const QRectF box = bounds.rect();
    return std::max(box.width(), box.height()) > kRoomFactor * label_width;
}

double upright_degrees(QPointF from, QPointF to) {
    const double deg = std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180.0 / std::numbers::pi;
    return std::fmod(std::fmod(deg + 90.0, 180.0) + 180.0, 180.0) - 90.0;
}

// How far the line strays from its chord between arc lengths a and b, counted in steps of unit.
double bend(const DevicePath& line, double a, double b, double unit) {
    const QPointF from = line.point_at(a), to = line.point_at(b);
    double most = 0.0;
    for_each_vertex(line, a, b, [&](QPointF p) { most = std::max(most, squared_distance_to_segment(p, from, to)); });
    return std::floor(std::sqrt(most) / unit);
}

struct Candidate {
    LabelSpot spot;
    double bend;
    double surroundings_bend;
    double preference;  // smaller first among equally flat stretches
};

// Arc-length centres worth trying: round a loop that lies wholly inside the area, else along each
// run of the line that stays inside it, outwards from the run's middle. Each comes with its
// preference among equally flat stretches (smaller first): open lines mostly end on the axes'
// edges, so the middle of a run is best; round a loop the order is kept.
std::vector<std::pair<double, double>> centres(const DevicePath& line, const QRectF& area, double width) {
    const double total = line.length();
    const double step = kCandidateStep * width;
    const size_t n = line.pts.size();
    std::vector<std::pair<double, double>> out;
    size_t k = 0;
    while (k < n && area.contains(line.pts[k])) ++k;
    if (line.closed && k == n) {
        const size_t count = std::max<size_t>(1, static_cast<size_t>(total / step));
        for (size_t i = 0; i < count; ++i) {
            const double c = total * static_cast<double>(i) / static_cast<double>(count);
            out.emplace_back(c, static_cast<double>(i));
        }
        return out;
    }
    for (size_t first = 0; first < n;) {
        while (first < n && !area.contains(line.pts[first])) ++first;
        size_t last = first;
        while (last + 1 < n && area.contains(line.pts[last + 1])) ++last;
        if (first >= n) break;
        const double a = line.s[first], b = line.s[last], mid = 0.5 * (a + b);
        out.emplace_back(mid, 0.0);
        for (double off = step; off <= 0.5 * (b - a - width); off += step) {
            out.emplace_back(mid - off, off);
            out.emplace_back(mid + off, off);
        }
        first = last + 1;
    }
    return out;
}

}  // namespace

QPointF DevicePath::point_at(double at) const {
    if (pts.empty()) return {};
    const double total = length();
    if (closed && total > 0.0) {
        at = std::fmod(at, total);
        if (at < 0.0) at += total;
    }
    auto it = std::lower_bound(s.begin(), s.end(), at);
    if (it == s.begin()) return pts.front();
    if (it == s.end()) return pts.back();
    const size_t k = static_cast<size_t>(it - s.begin());
    const double seg = s[k] - s[k - 1];
    const double t = seg > 0.0 ? (at - s[k - 1]) / seg : 0.0;
    return pts[k - 1] + t * (pts[k] - pts[k - 1]);
}

bool LabelPlacer::crowds(QPointF centre, QSizeF label, bool strict) const {
    const double radius = 0.5 * std::sqrt(label.width() * label.width() + label.height() * label.height());
    for (const Placed& q : placed_) {
        const QPointF d = centre - q.centre;
        const double d2 = QPointF::dotProduct(d, d);
        const double apart = radius + q.radius;
        if (d2 < apart * apart) return true;
        const double spacing = kSpacingFactor * std::max(label.width(), q.width);
        if (strict && d2 < spacing * spacing) return true;
    }
    return false;
}

bool LabelPlacer::inside(QPointF centre, QSizeF label, double angle_deg) const {
    const double a = angle_deg * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double ex = 0.5 * (c * label.width() + s * label.height());
    const double ey = 0.5 * (s * label.width() + c * label.height());
    return centre.x() - ex >= area_.left() && centre.x() + ex <= area_.right() && centre.y() - ey >= area_.top() &&
           centre.y() + ey <= area_.bottom();
}

std::optional<LabelSpot> LabelPlacer::place(const DevicePath& line, QSizeF label) {
    const double width = label.width();
    if (line.pts.size() < 2 || !(line.length() > 0.0) || !std::isfinite(line.length()) || !(width > 0.0) ||
        !long_enough(line, width))
        return std::nullopt;
    const double half = 0.5 * width;
    const double reach = 0.5 * kSurroundings * width;
    const double unit = kFlatnessStep * label.height();
    const double total = line.length();
    std::vector<Candidate> list;
    for (const auto& [c, preference] : centres(line, area_, width)) {
        const QPointF a = line.point_at(c - half), b = line.point_at(c + half);
        const LabelSpot spot{line.point_at(c), upright_degrees(a, b), c};
        if (!inside(spot.centre, label, spot.angle_deg) || crowds(spot.centre, label, false)) continue;
        const double from = line.closed ? c - reach : std::max(0.0, c - reach);
        const double to = line.closed ? c + reach : std::min(total, c + reach);
        list.push_back({spot, bend(line, c - half, c + half, unit), bend(line, from, to, unit), preference});
    }
    std::stable_sort(list.begin(), list.end(), [](const Candidate& l, const Candidate& r) {
        if (l.bend != r.bend) return l.bend < r.bend;
        if (l.surroundings_bend != r.surroundings_bend) return l.surroundings_bend < r.surroundings_bend;
        return l.preference < r.preference;
    });
    // Keep the usual spacing from other labels where the line allows; all these at least do not
    // overlap them.
    if (list.empty()) return std::nullopt;
    auto chosen = std::find_if(list.begin(), list.end(),
                               [&](const Candidate& cand) { return !crowds(cand.spot.centre, label, true); });
    if (chosen == list.end()) chosen = list.begin();
    placed_.push_back({chosen->spot.centre, width, 0.5 * std::hypot(width, label.height())});
    return chosen->spot;
}

std::vector<std::vector<QPointF>> LabelPlacer::break_under(const DevicePath& line, const LabelSpot& spot,
                                                           double label_width) const {
    const double half = 0.5 * label_width + gap_px_;
    const double total = line.length();
    std::vector<std::vector<QPointF>> pieces;
    if (line.closed) {
        if (2.0 * half < total) pieces.push_back(sub_path(line, spot.arc + half, spot.arc + total - half));
        return pieces;
    }
    if (spot.arc - half > 0.0) pieces.push_back(sub_path(line, 0.0, spot.arc - half));
    if (spot.arc + half < total) pieces.push_back(sub_path(line, spot.arc + half, total));
    return pieces;
}

}  // namespace velorim::figure
