// Lines cut to the visible rectangle: the parts that show, with their crossing points, and a
// picture identical to that of the visible part alone.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "figure/export.h"
#include "figure/figure.h"
#include "figure/polyline_clip.h"

using namespace velorim::figure;

namespace {

using Polyline = std::vector<QPointF>;

void expect_parts(const std::vector<Polyline>& got, const std::vector<Polyline>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << "part " << i;
        for (std::size_t j = 0; j < got[i].size(); ++j) {
            EXPECT_NEAR(got[i][j].x(), want[i][j].x(), 1e-9) << "part " << i << " point " << j;
            EXPECT_NEAR(got[i][j].y(), want[i][j].y(), 1e-9) << "part " << i << " point " << j;
        }
    }
}

}  // namespace

TEST(PolylineClip, PartsInsideTheRectangle) {
    const QRectF r(0, 0, 10, 10);
    struct Case {
        const char* what;
        Polyline in;
        std::vector<Polyline> parts;
    };
    const std::vector<Case> cases = {
        {"inside", {{1, 1}, {2, 3}, {4, 4}}, {{{1, 1}, {2, 3}, {4, 4}}}},
        {"across", {{-10, 5}, {20, 5}}, {{{0, 5}, {10, 5}}}},
        {"outside", {{-5, -5}, {-1, -1}, {-1, 20}}, {}},
        {"out and back", {{5, 5}, {5, 20}, {6, 5}}, {{{5, 5}, {5, 10}}, {{5.0 + 2.0 / 3.0, 10}, {6, 5}}}},
        {"corner cut", {{-1, 5}, {5, -1}}, {{{0, 4}, {4, 0}}}},
        {"corner missed", {{-1, 0.5}, {0.5, -1}}, {}},
        {"far spike", {{5, -1e18}, {5, 1e18}}, {{{5, 0}, {5, 10}}}},
        {"on the edge", {{0, 0}, {10, 0}}, {{{0, 0}, {10, 0}}}},
        {"overflowing slope", {{5, -1e300}, {5 + 1e-300, 1e300}}, {{{5, 0}, {5, 10}}}},
        {"point inside", {{3, 3}}, {{{3, 3}}}},
        {"point outside", {{30, 3}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_parts(clip_polyline(c.in, r), c.parts);
    }
}

// Ends so far apart that their difference overflows: whatever parts come out lie inside the
// rectangle with finite coordinates (a dashed stroke of an infinite segment never ends).
TEST(PolylineClip, OverflowingSegmentsGiveFinitePointsInside) {
    const QRectF r(0, 0, 10, 10);
    const std::vector<Polyline> inputs = {
        {{-1, -1e308}, {11, 1e308}},
        {{-1e308, 5}, {1e308, 6}},
        {{-1e308, -1e308}, {1e308, 1e308}},
        {{5, -1e308}, {5, 1e308}, {-1e308, 5}, {1e308, 5}},
        {{5, 5}, {3.6e17, 5}},
        {{-1e300, 5}, {3.6e17, 5}, {5, 5}},  // the far end rounds the near one onto the edge
    };
    for (const Polyline& in : inputs) {
        // A box given with its corners swapped is the same box.
        for (const QRectF& box : {r, QRectF(10, 10, -10, -10)})
        for (const Polyline& part : clip_polyline(in, box)) {
            for (const QPointF& p : part) {
                EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && r.contains(p)) << p.x() << ", " << p.y();
            }
        }
    }
}

// A straight line drawn from far outside the window must look exactly like the same line drawn
// between two points just outside it: same slope, same pixels.
TEST(PolylineClip, AFarLineLooksLikeItsVisiblePart) {
    const auto draw = [](double x0, double x1) {
        Figure fig(4.0, 3.0, 100.0);
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.set_xlim(0, 10);
        ax.set_ylim(0, 10);
        LineProps p;
        p.color = "red";
        p.linewidth_pt = 2.0;
        ax.plot(std::vector<double>{x0, x1}, std::vector<double>{0.3 * x0 + 2, 0.3 * x1 + 2}, p);
        return render_image(fig, 100.0);
    };
    const QImage near = draw(-1, 11);
    const QImage far = draw(-1e12, 1e12);
    ASSERT_EQ(near.size(), far.size());
    int differing = 0;
    for (int y = 0; y < near.height(); ++y) {
        for (int x = 0; x < near.width(); ++x) {
            const QRgb a = near.pixel(x, y);
            const QRgb b = far.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}
