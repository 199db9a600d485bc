#include <gtest/gtest.h>

#include <cmath>

#include "figure/projection3d.h"
#include "figure_reference.h"

namespace velorim::figure {
namespace {

TEST(Projection3D, BoxCornersMatchTheReferenceViews) {
    const auto p3 = testing::figure_reference()["proj3d"].toObject();
    const auto lim = p3["limits"].toObject();
    const Limits3D limits{lim["x"][0].toDouble(), lim["x"][1].toDouble(), lim["y"][0].toDouble(),
                          lim["y"][1].toDouble(), lim["z"][0].toDouble(), lim["z"][1].toDouble()};
    const auto views = p3["views"].toArray();
    ASSERT_GE(views.size(), 4);
    for (const auto& vv : views) {
        const auto view = vv.toObject();
        for (const char* kind : {"persp", "ortho"}) {
            View3D v;
            v.elev = view["elev"].toDouble();
            v.azim = view["azim"].toDouble();
            v.perspective = std::string(kind) == "persp";
            const Projection3D proj(v, limits);
            for (const auto& pt : view[kind].toObject()["points"].toArray()) {
                const auto o = pt.toObject();
                const auto xyz = testing::doubles(o["xyz"]);
                const auto want = testing::doubles(o["axes_frac"]);
                const Projected got = proj.project(xyz[0], xyz[1], xyz[2]);
                EXPECT_NEAR(got.fx, want[0], 1e-9) << kind << " elev " << v.elev << " azim " << v.azim;
                EXPECT_NEAR(got.fy, want[1], 1e-9) << kind << " elev " << v.elev << " azim " << v.azim;
            }
        }
    }
}

TEST(Projection3D, HandComputedSideView) {
    // Looking from +x (elev 0, azim 0): screen right is +y, up is +z. The box is
    // (8, 8, 6)/sqrt(41) * 1.8295 / 2 half-widths: 0.5714 and 0.4286. The corner (xmax, ymax,
    // zmax) sits 10 - 0.5714 in front of the eye, so perspective gives 0.5714 / 9.4286 and
    // 0.4286 / 9.4286; orthographic divides by 10. Fractions: (p + 0.095) / 0.185.
    const Limits3D lim{-1, 1, -1, 1, -1, 1};
    const double hx = 4.0 / std::sqrt(41.0) * 1.82946407216204 / 2, hz = 3.0 / std::sqrt(41.0) * 1.82946407216204 / 2;
    const struct {
        bool persp;
        double fx, fy;
    } cases[] = {{true, (hx / (10 - hx) + 0.095) / 0.185, (hz / (10 - hx) + 0.095) / 0.185},
                 {false, (hx / 10 + 0.095) / 0.185, (hz / 10 + 0.095) / 0.185}};
    for (const auto& c : cases) {
        View3D v;
        v.elev = 0;
        v.azim = 0;
        v.perspective = c.persp;
        const Projected p = Projection3D(v, lim).project(1, 1, 1);
        EXPECT_NEAR(p.fx, c.fx, 1e-12);
        EXPECT_NEAR(p.fy, c.fy, 1e-12);
        // The centre of the box is always the same spot, whatever the view.
        const Projected centre = Projection3D(v, lim).project(0, 0, 0);
        EXPECT_NEAR(centre.fx, 0.095 / 0.185, 1e-12);
    }
}

TEST(Projection3D, PolesAndAnyAzimuthStayFinite) {
    const Limits3D lim{-10, 10, -10, 10, -1, 1};
    for (double elev : {90.0, -90.0, 89.999, 180.0, 450.0, std::nan("")})
        for (double azim : {0.0, 45.0, 250.0, -720.0, 1e6, HUGE_VAL}) {
            View3D v;
            v.elev = elev;
            v.azim = azim;
            const Projected p = Projection3D(v, lim).project(10, -10, 1);
            EXPECT_TRUE(std::isfinite(p.fx) && std::isfinite(p.fy)) << elev << " " << azim;
        }
    // Seen from straight above, the x-y square keeps its shape: the four top corners are as far
    // from the centre as each other.
    View3D top;
    top.elev = 90;
    top.azim = 30;
    const Projection3D proj(top, lim);
    const Projected c = proj.project(0, 0, 1);
    const double r0 = std::hypot(proj.project(10, 10, 1).fx - c.fx, proj.project(10, 10, 1).fy - c.fy);
    const double r1 = std::hypot(proj.project(-10, 10, 1).fx - c.fx, proj.project(-10, 10, 1).fy - c.fy);
    EXPECT_NEAR(r0, r1, 1e-12);
}

}  // namespace
}  // namespace velorim::figure
