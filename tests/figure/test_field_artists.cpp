/*
 * Draws gridded data as images, contours, filled bands, arrows, stream lines and 3D surfaces, and
 * checks the pixels or the geometry that the drawing leaves behind. In most tests an artist is
 * added to an axes and the figure is rendered. Only then are results such as drawn labels, arrow
 * outlines, extents and device boxes read, since they depend on the layout. Levels, band colours
 * and colour bar boxes are compared with stored reference values.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "figure/colorbar.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/image.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"
#include "figure_reference.h"
#include "fields_samples.h"

namespace velorim::figure {
namespace {

using testing::sample_field;
using testing::sample_grid;

TEST(ImageArtist, PixelsShowTheColourMapWithTheFirstRowAtTheBottom) {
    Figure fig(4, 3, 100);
    Axes& ax = fig.add_subplot(1, 1, 0);
    // 2 rows × 3 columns; the missing sample stays transparent (white face shows).
    const std::vector<double> z{0.0, 1.0, 2.0, 3.0, 4.0, NAN};
    ImageProps props;
    props.cmap = "plasma";
    // The values run row by row, and the 2 × 3 cells fill x from 0 to 3 and y from 0 to 2. Each
    // cell is thus one unit wide and high, with its centre at (j + 0.5, i + 0.5).
    auto im = imshow(ax, z, 2, 3, 0.0, 3.0, 0.0, 2.0, props);
    const QImage img = render_image(fig, 100.0);
    const Colormap& plasma = colormap("plasma");
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 3; ++j) {
            const QPointF centre = ax.project(j + 0.5, i + 0.5);
            const QColor got = img.pixelColor(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
            // The missing sample takes no part in the colour range, which runs from 0 to 4: the
            // value 2 in the first row gets the colour at 0.5.
            const double v = z[i * 3 + j];
            const QColor want = std::isfinite(v) ? QColor::fromRgba(plasma.rgba(v / 4.0)) : QColor(Qt::white);
            EXPECT_NEAR(got.red(), want.red(), 1) << i << "," << j;
            EXPECT_NEAR(got.green(), want.green(), 1) << i << "," << j;
            EXPECT_NEAR(got.blue(), want.blue(), 1) << i << "," << j;
        }
    EXPECT_EQ(ax.xlim(), std::make_pair(0.0, 3.0));  // no margin around an image
}

TEST(ContourSet, XTimesYIsLabelledOncePerBranchOfEveryInnerLevel) {
    const auto ref = testing::figure_reference()["contour"].toObject()["clabel_x_times_y"].toObject();
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ContourProps props;
    props.n_levels = 20;
    auto cs = contour(ax, sample_grid(200, -10, 10, [](double x, double y) { return x * y; }), props);
    cs->clabel(9);
    EXPECT_EQ(cs->levels(), testing::doubles(ref["levels"]));
    // drawn_labels() is filled by drawing, so the render has to come first.
    render_image(fig, 100.0);
    std::map<std::string, int> drawn;
    for (const ContourLabel& l : cs->drawn_labels()) ++drawn[l.text];
    std::map<std::string, int> want;
    for (const auto& [text, count] : ref["labels_per_string"].toObject().toVariantMap().toStdMap())
        want[text.toStdString()] = count.toInt();
    // Comparing whole maps also catches a text that only one side has, not just a wrong count.
    EXPECT_EQ(drawn, want);
    // Each label sits on its line: the level's value there.
    for (const ContourLabel& l : cs->drawn_labels()) {
        const auto data = ax.device_to_data(l.position);
        ASSERT_TRUE(data);
        // On this surface the level at a point is simply x · y, so the label's position can be
        // checked without the reference.
        EXPECT_NEAR(data->x() * data->y(), cs->levels()[l.level], 1.5) << l.text;
    }
}

TEST(FilledContourSet, BandsAndColoursFollowTheReference) {
    const auto ref = testing::figure_reference()["contour"].toObject()["contourf_sin_cos_50"].toObject();
    ContourfProps props;
    props.n_levels = 50;
    // Built without any axes: levels and band colours follow from the grid and the properties
    // alone.
    const FilledContourSet cf(sample_grid(200, -10, 10, [](double x, double y) { return std::sin(x) * std::cos(y); }),
                              props);
    const auto levels = testing::doubles(ref["levels"]);
    ASSERT_EQ(cf.levels().size(), levels.size());
    const auto hex = ref["band_colors_hex"].toArray();
    // A band lies between two neighbouring levels, so there is one band fewer than levels.
    for (size_t b = 0; b + 1 < levels.size(); ++b) {
        const QColor want(hex[static_cast<int>(b)].toString());
        const QColor got = cf.band_color(b);
        EXPECT_NEAR(got.red(), want.red(), 3) << b;
        EXPECT_NEAR(got.green(), want.green(), 3) << b;
        EXPECT_NEAR(got.blue(), want.blue(), 3) << b;
    }
}

TEST(FilledContourSet, PixelPaintingMatchesThePolygons) {
    // Without smoothing the bands are painted pixel by pixel; smoothed, they are filled polygons.
    const GridData g = sample_grid(40, -3, 3, [](double x, double y) { return std::sin(x) * std::cos(y); });
    QImage images[2];
    std::shared_ptr<FilledContourSet> sets[2];
    // The first round only keeps its image; the second has both and compares them. Both figures
    // have the same size and limits, so the second one's axes find the same point in either image.
    for (int k = 0; k < 2; ++k) {
        Figure fig(4, 3, 100);
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourfProps props;
        props.n_levels = 10;
        props.antialiased = k == 1;
        sets[k] = contourf(ax, g, props);
        images[k] = render_image(fig, 100.0);
        const auto levels = sets[k]->levels();
        const double step = levels[1] - levels[0];
        if (k == 0) continue;
        for (double x = -2.9; x < 3; x += 0.23)
            for (double y = -2.9; y < 3; y += 0.19) {
                const double z = std::sin(x) * std::cos(y);
                double gap = INFINITY;
                for (double l : levels) gap = std::min(gap, std::abs(z - l));
                // With levels 0.2 apart, a point whose value is within 0.06 of a level would be
                // skipped. The remaining points lie well inside a band and must match exactly.
                if (gap < 0.3 * step) continue;  // the two may differ by a pixel along band edges
                const QPoint at = ax.project(x, y).toPoint();
                EXPECT_EQ(images[0].pixel(at), images[1].pixel(at)) << x << "," << y;
            }
    }
}

TEST(Colorbar, GeometryAndTicksMatchTheReference) {
    const auto ref = testing::figure_reference()["colorbar"].toObject();
    const auto box_of = [](const QJsonValue& v) {
        const auto o = v.toObject();
        return Box{o["x0"].toDouble(), o["y0"].toDouble(), o["width"].toDouble(), o["height"].toDouble()};
    };
    // Boxes are fractions of the figure, so the tolerance of 1e-9 is far below a pixel.
    const auto expect_box = [](const Box& got, const Box& want, const char* what) {
        EXPECT_NEAR(got.x0, want.x0, 1e-9) << what;
        EXPECT_NEAR(got.y0, want.y0, 1e-9) << what;
        EXPECT_NEAR(got.width, want.width, 1e-9) << what;
        EXPECT_NEAR(got.height, want.height, 1e-9) << what;
    };
    {
        Figure fig;
        Axes& ax = fig.add_subplot(1, 1, 0);
        ContourfProps props;
        props.n_levels = 50;
        auto cf = contourf(ax, sample_grid(200, -10, 10, [](double x, double y) { return std::sin(x) * std::cos(y); }),
                           props);
        ColorbarAxes& cb = add_colorbar(fig, ax, *cf);
        const QJsonObject r = ref["contourf_sin_cos_50"].toObject();
        // Read after add_colorbar, because the reference gives the parent's box as it is with the
        // bar beside it.
        expect_box(ax.position(), box_of(r["parent_axes_fraction"]), "parent");
        expect_box(cb.position(), box_of(r["cbar_axes_fraction"]), "bar");
        const auto ticks = testing::doubles(r["ticks"]);
        const auto got = level_ticks(cf->levels());
        ASSERT_EQ(got.size(), ticks.size());
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], ticks[k], 1e-12);
    }
    {
        Figure fig;
        auto& ax = fig.add_subplot<Axes3D>(1, 1, 0);
        auto surf = plot_surface(ax, sample_grid(50, -10, 10, [](double x, double y) { return std::sin(std::hypot(x, y)); }));
        ColorbarOptions opt;
        opt.shrink = 0.5;
        ColorbarAxes& cb = add_colorbar(fig, ax, *surf, opt);
        const QJsonObject r = ref["surface3d_shrink_0.5"].toObject();
        expect_box(cb.position(), box_of(r["cbar_axes_fraction"]), "shrunk bar");
        // The square 3D box moves next to the bar.
        const QImage img = render_image(fig, 100.0);
        // Dividing by the image's width turns device pixels into a fraction of the figure. The
        // tolerance is wider than for the bar because this box is taken from the drawn layout and
        // not from position().
        EXPECT_NEAR(ax.device_box().left() / img.width(), r["parent_axes_fraction"].toObject()["x0"].toDouble(), 2e-3);
    }
}

TEST(Quiver, CommonLengthPivotsOnTheMiddleAndZeroVectorsVanish) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    // Unit directions of the rotation (y, −x), the origin left as a zero vector.
    auto f = sample_field(5, -2, 2, [](double x, double y) {
        const double s = std::hypot(x, y);
        // Dividing by the length gives unit vectors; at the origin that would be 0 / 0, so the
        // zero vector is written out.
        return s == 0 ? std::pair{0.0, 0.0} : std::pair{y / s, -x / s};
    });
    QuiverProps props;
    props.cmap = "plasma";
    props.alpha = 0.85;
    std::vector<double> distance;
    // The colour follows the distance from the origin, since the vectors' own lengths are equal
    // and would give one colour.
    for (size_t i = 0; i < f.px.size(); ++i) distance.push_back(std::hypot(f.px[i], f.py[i]));
    auto q = quiver(ax, f.px, f.py, f.u, f.v, distance, props);
    render_image(fig, 100.0);
    const auto& len = q->drawn_lengths();
    // The middle of the 5 × 5 grid: 2 · 5 + 2 = 12.
    const size_t origin = 12;
    EXPECT_EQ(len[origin], 0.0);
    EXPECT_TRUE(q->drawn_outlines()[origin].isEmpty());
    for (size_t i = 0; i < len.size(); ++i) {
        // The outline of the zero vector is empty, so indexing its points would run past the end.
        if (i == origin) continue;
        EXPECT_NEAR(len[i], len[0], 1e-9);
        const QPolygonF& o = q->drawn_outlines()[i];
        // Points 0 and 6 are the two corners of the tail and point 3 is the tip. An arrow pivoting
        // on its tail would put this midpoint half a length away from the sample.
        const QPointF mid = 0.5 * (0.5 * (o[0] + o[6]) + o[3]);  // halfway from the tail to the tip
        const QPointF at = ax.project(f.px[i], f.py[i]);
        EXPECT_NEAR(std::hypot(mid.x() - at.x(), mid.y() - at.y()), 0.0, 0.5) << i;
    }
    // Arrow 0 lies at distance √8 ≈ 2.83 and arrow 7 at distance 1, so the colour map must tell
    // them apart.
    EXPECT_NE(q->arrow_color(0), q->arrow_color(7));  // corner (far) against an inner point
    // The tolerance leaves room for alpha stored in 8 bits, whose steps are about 0.004.
    EXPECT_NEAR(q->arrow_color(0).alphaF(), 0.85, 0.01);
}

TEST(FieldArtists, DrawnExtentsCoverWhatWasDrawn) {
    // The tight crop of an export is the union of these boxes.
    Figure fig;
    Axes& ax = fig.add_subplot(2, 2, 0);
    const GridData g = sample_grid(30, -1, 1, [](double x, double y) { return x * x + y * y; });
    auto cs = contour(ax, g);
    Axes& ax2 = fig.add_subplot(2, 2, 1);
    auto cf = contourf(ax2, g);
    Axes& ax3 = fig.add_subplot(2, 2, 2);
    const auto f = sample_field(15, -1, 1, [](double x, double y) { return std::pair{y, -x}; });
    auto sp = streamplot(ax3, f.x, f.y, f.u, f.v);
    auto& ax4 = fig.add_subplot<Axes3D>(2, 2, 3);
    auto surf = plot_surface(ax4, g);
    auto floor = contourf_on_plane(ax4, g, -1.0);
    // Nothing else draws this figure, so the extents read below come from this call.
    fig.tight_bbox(100.0);
    const struct {
        const char* name;
        const Artist* artist;
        const Axes* axes;
        double fraction;  // of the axes box it must at least cover, in each direction
    } cases[] = {{"contour", cs.get(), &ax, 0.8}, {"contourf", cf.get(), &ax2, 0.99},
                 {"streamplot", sp.get(), &ax3, 0.8}, {"surface", surf.get(), &ax4, 0.5},
                 {"floor", floor.get(), &ax4, 0.5}};
    for (const auto& c : cases) {
        const QRectF e = c.artist->extent(), box = c.axes->device_box();
        EXPECT_GE(e.width(), c.fraction * box.width()) << c.name;
        // The 3D artists need only half the height: their projected box is flatter than the axes,
        // so 0.5 · 0.5 = a quarter of the box height is enough.
        EXPECT_GE(e.height(), c.fraction * box.height() * (c.axes == &ax4 ? 0.5 : 1.0)) << c.name;
    }
}

// Each grid goes through every kind of artist in one figure. An exception while the artists are
// being added fails the test as well, though only the render has an explicit check.
TEST(FieldArtists, BadGridsDrawWithoutFailing) {
    const struct {
        const char* name;
        GridData grid;
    } cases[] = {
        {"all NaN", sample_grid(20, 0, 1, [](double, double) { return NAN; })},
        {"infinite", sample_grid(20, 0, 1, [](double x, double) { return x < 0.5 ? INFINITY : -INFINITY; })},
        {"constant", sample_grid(20, 0, 1, [](double, double) { return 3.0; })},
        {"one sample", GridData{{0.0}, {0.0}, {1.0}}},
    };
    for (const auto& c : cases) {
        Figure fig;
        Axes& ax = fig.add_subplot(2, 2, 0);
        imshow(ax, c.grid.z, c.grid.rows(), c.grid.cols(), 0, 1, 0, 1);
        Axes& ax2 = fig.add_subplot(2, 2, 1);
        auto cs = contour(ax2, c.grid);
        // Asks for labels even where a grid may have no line to carry one.
        cs->clabel();
        Axes& ax3 = fig.add_subplot(2, 2, 2);
        auto cf = contourf(ax3, c.grid);
        add_colorbar(fig, ax3, *cf);
        auto& ax4 = fig.add_subplot<Axes3D>(2, 2, 3);
        auto surf = plot_surface(ax4, c.grid);
        contourf_on_plane(ax4, c.grid, 0.0);
        add_colorbar(fig, ax4, *surf);
        Axes& ax5 = fig.add_axes(Box{0, 0, 0.2, 0.2});
        // The samples serve as both components and as the colour, so bad values reach the
        // direction, the length and the colour scale together.
        streamplot(ax5, c.grid.x, c.grid.y, c.grid.z, c.grid.z, c.grid.z);
        quiver(ax5, c.grid.x, c.grid.x, c.grid.z, c.grid.z, c.grid.z);
        EXPECT_NO_THROW(render_image(fig, 50.0)) << c.name;
    }
    // An image placed at a non-finite rectangle is left out, not a crash inside the painter.
    for (const double bad : {NAN, INFINITY}) {
        Figure fig(3, 2, 100);
        Axes& ax = fig.add_subplot(1, 1, 0);
        // The limits are fixed beforehand, so the axes stay finite and only the image's own
        // rectangle is bad.
        ax.set_xlim(0, 1);
        ax.set_ylim(0, 1);
        // The bad value is the right edge. The grid is the constant one, whose samples are all
        // finite, so nothing else can upset the painter.
        imshow(ax, cases[2].grid.z, cases[2].grid.rows(), cases[2].grid.cols(), 0, bad, 0, 1);
        EXPECT_NO_THROW(render_image(fig, 50.0));
    }
    // A constant grid is one level, and its filled map one band covering the grid.
    const ContourfProps props;
    const FilledContourSet flat(cases[2].grid, props);
    // Counting bands as gaps between levels would give none here, and the map would stay blank; a
    // single level still makes one band.
    ASSERT_EQ(flat.bands().size(), 1u);
    // The band must also have an outline, or it would exist without painting anything.
    EXPECT_GT(flat.bands()[0].ring_count(), 0u);
}

}  // namespace
}  // namespace velorim::figure
