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
// Bends (pixels off the chord) closer than this count as equally flat, so that straight lines
// choose by position rather than by rounding noise.
constexpr double kFlatnessStepPx = 0.1;
// Among stretches as flat as each other, the one whose surroundings, this many label widths
// long, are flattest: the middle of a straight run rather than its end.
constexpr double kSurroundings = 3.0;

double distance_to_segment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = p - (a + t * ab);
    return std::hypot(d.x(), d.y());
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

// How far the line strays from its chord between arc lengths a and b, in pixels, counted in
// steps of kFlatnessStepPx.
double bend(const DevicePath& line, double a, double b) {
    const QPointF from = line.point_at(a), to = line.point_at(b);
    double most = 0.0;
    for_each_vertex(line, a, b, [&](QPointF p) { most = std::max(most, distance_to_segment(p, from, to)); });
    return std::floor(most / kFlatnessStepPx);
}

struct Candidate {
    LabelSpot spot;
    double bend;
    double surroundings_bend;
    double preference;  // smaller first among equally flat stretches
};

std::vector<Candidate> candidates(const DevicePath& line, double width) {
    const double total = line.length();
    const double half = 0.5 * width;
    const double step = kCandidateStep * width;
    std::vector<double> centres;
    if (line.closed) {
        const size_t n = std::max<size_t>(1, static_cast<size_t>(total / step));
        for (size_t i = 0; i < n; ++i) centres.push_back(total * static_cast<double>(i) / static_cast<double>(n));
    } else {
        // Outwards from the middle, as far as the label stays on the line.
        centres.push_back(0.5 * total);
        for (double off = step; off <= 0.5 * (total - width); off += step) {
            centres.push_back(0.5 * total - off);
            centres.push_back(0.5 * total + off);
        }
    }
    std::vector<Candidate> out;
    out.reserve(centres.size());
    for (size_t i = 0; i < centres.size(); ++i) {
        const double c = centres[i];
        const QPointF a = line.point_at(c - half), b = line.point_at(c + half);
        const double reach = 0.5 * kSurroundings * width;
        const double from = line.closed ? c - reach : std::max(0.0, c - reach);
        const double to = line.closed ? c + reach : std::min(total, c + reach);
        // Open lines mostly end on the axes' edges: prefer their middle; loops keep their order.
        const double preference = line.closed ? static_cast<double>(i) : std::abs(c - 0.5 * total);
        out.push_back({{line.point_at(c), upright_degrees(a, b), c}, bend(line, c - half, c + half),
                       bend(line, from, to), preference});
    }
    std::stable_sort(out.begin(), out.end(), [](const Candidate& l, const Candidate& r) {
        if (l.bend != r.bend) return l.bend < r.bend;
        if (l.surroundings_bend != r.surroundings_bend) return l.surroundings_bend < r.surroundings_bend;
        return l.preference < r.preference;
    });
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
    const double radius = 0.5 * std::hypot(label.width(), label.height());
    for (const Placed& q : placed_) {
        const double d = std::hypot(centre.x() - q.centre.x(), centre.y() - q.centre.y());
        if (d < radius + q.radius) return true;
        if (strict && d < kSpacingFactor * std::max(label.width(), q.width)) return true;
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
    if (line.pts.size() < 2 || line.length() <= 0.0 || label.width() <= 0.0 || !long_enough(line, label.width()))
        return std::nullopt;
    const std::vector<Candidate> list = candidates(line, label.width());
    // First keep the usual spacing from other labels; failing that, only avoid overlapping them.
    for (const bool strict : {true, false})
        for (const Candidate& cand : list) {
            if (!inside(cand.spot.centre, label, cand.spot.angle_deg) || crowds(cand.spot.centre, label, strict))
                continue;
            placed_.push_back({cand.spot.centre, label.width(), 0.5 * std::hypot(label.width(), label.height())});
            return cand.spot;
        }
    return std::nullopt;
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
