/*
 * Turns data coordinates into fractions of the axes box as seen from a fixed distance. The
 * constructor derives the box size, the eye position and three perpendicular unit axes (right, up
 * and towards the eye) once; project then scales a point into the box, measures it from the eye
 * along those axes and fits the result to the window.
 */
#include "figure/projection3d.h"

#include <cmath>
#include <numbers>

namespace velorim::figure {
namespace {

// The box's diagonal in world units, and the eye's distance from its centre.
constexpr double kBoxDiagonal = 1.82946407216204;
constexpr double kEyeDistance = 10.0;
// The projected plane window that fills the axes box, on both axes.
constexpr double kWindowLow = -0.095;
constexpr double kWindowHigh = 0.09;

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }

// Keeps a collapsed or non-finite range from dividing by zero or spreading NaN. A negative span is
// kept, so reversed limits flip the axis: with limits 5 to 0, 5 maps to 0 and 0 to the far side.
double span_or_one(double lo, double hi) {
    const double s = hi - lo;
    return (std::isfinite(s) && s != 0.0) ? s : 1.0;
}

}  // namespace

Projection3D::Projection3D(const View3D& view, const Limits3D& limits) : lim_(limits), perspective_(view.perspective) {
    const Vec3& a = view.box_aspect;
    const double an = norm(a) > 0.0 ? norm(a) : 1.0;
    // Only the ratios of the aspect matter: 4, 4, 3 has norm 6.403 and gives a box of about 1.143
    // × 1.143 × 0.857.
    box_ = {a[0] / an * kBoxDiagonal, a[1] / an * kBoxDiagonal, a[2] / an * kBoxDiagonal};

    const double deg = std::numbers::pi / 180.0;
    // Elevation folded into (-180, 180]; beyond ±90 the camera is upside down.
    double elev = std::fmod(std::isfinite(view.elev) ? view.elev : 0.0, 360.0);
    // An elevation of 270 becomes -90, and -200 becomes 160 by the next line; the upside-down test
    // below depends on this range.
    if (elev > 180.0) elev -= 360.0;
    if (elev <= -180.0) elev += 360.0;
    const double azim = std::isfinite(view.azim) ? view.azim : 0.0;
    const double e = elev * deg, az = azim * deg;
    d_ = {std::cos(e) * std::cos(az), std::cos(e) * std::sin(az), std::sin(e)};
    const Vec3 centre{box_[0] / 2, box_[1] / 2, box_[2] / 2};
    eye_ = {centre[0] + kEyeDistance * d_[0], centre[1] + kEyeDistance * d_[1], centre[2] + kEyeDistance * d_[2]};
    const Vec3 up{0.0, 0.0, std::abs(elev) > 90.0 ? -1.0 : 1.0};
    Vec3 side = cross(up, d_);
    double sn = norm(side);
    if (sn < 1e-12) {
        // Looking straight down or up: the limit of the side vector as the elevation nears ±90.
        side = {-std::sin(az) * up[2], std::cos(az) * up[2], 0.0};
        sn = 1.0;
    }
    u_ = {side[0] / sn, side[1] / sn, side[2] / sn};
    // Both factors are perpendicular unit vectors, so the product needs no normalising.
    v_ = cross(d_, u_);
}

Vec3 Projection3D::to_world(double x, double y, double z) const {
    return {(x - lim_.xmin) / span_or_one(lim_.xmin, lim_.xmax) * box_[0],
            (y - lim_.ymin) / span_or_one(lim_.ymin, lim_.ymax) * box_[1],
            (z - lim_.zmin) / span_or_one(lim_.zmin, lim_.zmax) * box_[2]};
}

Projected Projection3D::project(double x, double y, double z) const {
    const Vec3 p = to_world(x, y, z);
    const Vec3 q{p[0] - eye_[0], p[1] - eye_[1], p[2] - eye_[2]};
    const double X = dot(q, u_), Y = dot(q, v_), Z = dot(q, d_);
    double px, py;
    if (perspective_) {
        // Z is negative in front of the eye, so -Z is the viewing distance. Points level with or
        // behind the eye get a tiny positive divisor instead of a zero or a change of sign.
        const double w = Z < 0.0 ? -Z : 1e-9;
        px = X / w;
        py = Y / w;
    } else {
        // Dividing by the eye distance gives both modes the same scale at the box centre, where -Z
        // is 10.
        px = X / kEyeDistance;
        py = Y / kEyeDistance;
    }
    const double width = kWindowHigh - kWindowLow;
    // The window is 0.185 wide, so the box centre, projected to 0, lands at 0.095 / 0.185, about
    // 0.514. Points outside the window give fractions below 0 or above 1.
    return Projected{(px - kWindowLow) / width, (py - kWindowLow) / width, Z};
}

}  // namespace velorim::figure
