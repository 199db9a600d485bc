#pragma once
// The camera of 3D axes: elevation and azimuth in degrees around the centre of the data box,
// perspective with a 90° field of view from a distance of 10 box units (matplotlib's camera),
// so that azimuth 250 and elevation 30 give the familiar tilted view from the front left.
#include <array>

namespace velorim::figure {

struct Limits3D {
    double xmin = 0.0, xmax = 1.0;
    double ymin = 0.0, ymax = 1.0;
    double zmin = 0.0, zmax = 1.0;
};

struct View3D {
    double elev = 30.0;
    double azim = -60.0;
    bool perspective = true;
    std::array<double, 3> box_aspect{4.0, 4.0, 3.0};
};

struct Projected {
    double fx = 0.0, fy = 0.0;  // fractions of the square axes box, origin at its lower left
    double depth = 0.0;         // signed distance along the line of sight; larger is nearer the eye
};

using Vec3 = std::array<double, 3>;

class Projection3D {
public:
    Projection3D(const View3D& view, const Limits3D& limits);

    Projected project(double x, double y, double z) const;
    // Unit vector from the box centre towards the eye, in box units.
    const Vec3& eye_direction() const { return d_; }
    // The box in world units: [0, a] × [0, b] × [0, c].
    const Vec3& world_box() const { return box_; }
    Vec3 to_world(double x, double y, double z) const;

private:
    Limits3D lim_;
    bool perspective_;
    Vec3 box_{}, d_{}, eye_{}, u_{}, v_{};
};

}  // namespace velorim::figure
