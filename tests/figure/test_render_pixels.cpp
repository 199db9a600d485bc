// Rendered pixels: lines land where their data say, clipping holds, bad input draws sanely.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <cmath>
#include <limits>

#include "figure/export.h"
#include "figure/figure.h"
#include "figure/legend.h"
#include "base/error.h"
#include "support/gallery_output.h"

using namespace velorim::figure;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Accepts nearly solid red and turns down antialiased fringe. Over white, a red pixel with
// coverage c has green 255 × (1 − c), so green < 80 needs about 69 % coverage; a half-covered edge
// pixel (255, 128, 128) does not count.
bool reddish(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

// A 4 × 3 in figure at 100 dpi with one axes over 0..10 × 0..10 and a red horizontal line.
struct RedLine {
    Figure fig{4.0, 3.0, 100.0};
    // References a subplot made from fig, so fig must stay declared above it: members initialise
    // in declaration order. A copy of this struct would still refer to the axes of the original.
    Axes& ax = fig.add_subplot(1, 1, 0);
    explicit RedLine(std::vector<double> x, std::vector<double> y) {
        // Fixed limits keep the projection independent of the data, so tests can pass points far
        // outside 0..10 and still know where each coordinate lands.
        ax.set_xlim(0, 10);
        ax.set_ylim(0, 10);
        LineProps p;
        p.color = "red";
        // 3 pt at 100 dpi is about 4.2 px, wide enough that the pixel nearest the line's centre is
        // fully covered.
        p.linewidth_pt = 3.0;
        ax.plot(x, y, p);
    }
};

}  // namespace

TEST(Pixels, RedLineWhereItShouldBeAndNothingOutsideTheClip) {
    // The data run from −100 to 100 on a 0..10 axis, so without clipping the stroke would cross
    // the whole image width.
    RedLine f({-100, 100}, {5, 5});
    const QImage img = render_image(f.fig, 100.0);
    ASSERT_EQ(img.size(), QSize(400, 300));
    const QPointF mid = f.ax.project(5, 5);
    const QRectF box = f.ax.device_box();
    EXPECT_TRUE(reddish(img.pixel(mid.toPoint())));
    EXPECT_TRUE(reddish(img.pixel(QPoint(static_cast<int>(box.left()) + 3, static_cast<int>(mid.y())))));
    // The stroke reaches about 2.1 px either side of its centre, so 8 px lower must be clear of
    // it.
    EXPECT_FALSE(reddish(img.pixel(mid.toPoint() + QPoint(0, 8))));
    // Outside the axes box on both sides the row stays free of red.
    for (int x : {2, static_cast<int>(box.left()) - 6, static_cast<int>(box.right()) + 6, 397}) {
        EXPECT_FALSE(reddish(img.pixel(x, static_cast<int>(mid.y())))) << x;
    }
}

TEST(Pixels, NaNMakesAGapAndFarPointsStayClipped) {
    // Samples at x = 4, 5 and 6 are missing, which also removes the segments 3–4 and 6–7. The gap
    // therefore spans 3 to 7, and the probe at 4.5 falls inside it while 2 and 8 lie on the two
    // remaining pieces.
    RedLine f({1, 2, 3, 4, 5, 6, 7, 8, 9}, {5, 5, 5, kNaN, kNaN, kNaN, 5, 5, 5});
    // Ends at ±1e300 are finite but far beyond any pixel coordinate, so they must be cut to the
    // axes before the stroke is rasterised.
    f.ax.plot(std::vector<double>{5, 5}, std::vector<double>{-1e300, 1e300},
              [] { LineProps p; p.color = "#00ff00"; return p; }());
    const QImage img = render_image(f.fig, 100.0);
    EXPECT_TRUE(reddish(img.pixel(f.ax.project(2, 5).toPoint())));
    EXPECT_TRUE(reddish(img.pixel(f.ax.project(8, 5).toPoint())));
    EXPECT_FALSE(reddish(img.pixel(f.ax.project(4.5, 5).toPoint())));
    const QRectF box = f.ax.device_box();
    const int x = static_cast<int>(f.ax.project(5, 0).x());
    EXPECT_EQ(qGreen(img.pixel(x, static_cast<int>(box.center().y()))), 255);
    EXPECT_EQ(img.pixel(x, 2), qRgb(255, 255, 255));  // above the axes: clipped
}

TEST(Pixels, AMillionPointsLookLikeTheirEnvelope) {
    // Thinning per pixel column must keep the extremes: a spike of one sample still shows.
    const int n = 1000000;
    std::vector<double> x(n), y(n, 2.0);
    // Dividing by n − 1 puts the last sample exactly on 10. The product is taken in double, so the
    // large index cannot overflow an int.
    for (int i = 0; i < n; ++i) x[i] = 10.0 * i / (n - 1);
    // One sample near x = 5 rises from 2 to 9. With the axes 310 px wide, a pixel column holds
    // over 3000 samples, so plain decimation would most likely drop it.
    y[n / 2] = 9.0;
    RedLine f(x, y);
    const QImage img = render_image(f.fig, 100.0);
    // Probes the spike's flank at 8, below its tip at 9. The two checks at x = 1 show that the
    // flat line survives and that the thinning does not smear the spike's height over other
    // columns.
    EXPECT_TRUE(reddish(img.pixel(f.ax.project(5.0, 8.0).toPoint())));
    EXPECT_TRUE(reddish(img.pixel(f.ax.project(1.0, 2.0).toPoint())));
    EXPECT_FALSE(reddish(img.pixel(f.ax.project(1.0, 8.0).toPoint())));
}

// Many markers are stamped from one painted marker: each must still sit on its point, with the
// size of a marker painted on its own (a disc of diameter 8 pt plus its 1 pt edge at 100 dpi).
TEST(Pixels, ManyMarkersEachSitOnTheirPointAtTheirSize) {
    // Both counts are held to the same ink per marker, so a size that changed with the number of
    // markers would show up.
    for (const int count : {10, 400}) {
        Figure fig{8.0, 6.0, 100.0};
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.set_xlim(0, 21);
        ax.set_ylim(0, 21);
        std::vector<double> x, y;
        for (int i = 0; i < count; ++i) {
            // Fills a grid of 20 per row: i = 25 gives x = 1 + 5 = 6 and, by integer division, y =
            // 1 + 1 = 2. Coordinates stay within 1..20 on axes of 0..21, which keeps the discs
            // away from the clip edge.
            x.push_back(1 + i % 20);
            y.push_back(1 + i / 20);
        }
        LineProps p;
        p.color = "red";
        p.linestyle = "";
        p.marker = "o";
        p.markersize_pt = 8.0;
        ax.plot(x, y, p);
        const QImage img = render_image(fig, 100.0);
        // Ink is summed over the whole image and later divided by the count, which is a fair size
        // per marker only while neighbouring discs do not overlap.
        long inked = 0;
        for (int row = 0; row < img.height(); ++row) {
            for (int col = 0; col < img.width(); ++col) inked += reddish(img.pixel(col, row)) ? 1 : 0;
        }
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(reddish(img.pixel(ax.project(x[i], y[i]).toPoint()))) << count << " markers, #" << i;
        }
        // The edge is centred on the outline and adds half its width on each side: 9 pt × 100 / 72
        // = 12.5 px. The disc then covers about 122.7 px, and 15 % tolerance accepts roughly 104
        // to 141, leaving room for rim pixels that fail the red threshold.
        const double diameter_px = (8.0 + 1.0) * 100.0 / 72.0;
        const double disc = M_PI * 0.25 * diameter_px * diameter_px;
        EXPECT_NEAR(static_cast<double>(inked) / count, disc, 0.15 * disc) << count << " markers";
    }
}

TEST(Pixels, HostileInputDrawsSomethingSane) {
    {   // zero-size figure
        Figure fig(0.0, 0.0, 100.0);
        fig.add_subplot(1, 1, 0).plot(std::vector<double>{0, 1}, std::vector<double>{0, 1});
        // A figure without area still has to give a valid image, here clamped to one pixel.
        EXPECT_EQ(render_image(fig, 100.0).size(), QSize(1, 1));
    }
    {   // huge fonts, many labels, empty data, many legend entries
        Figure fig(4.0, 3.0, 100.0);
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.set_title("enorme", 1e6);
        ax.xaxis().label_size_pt = 1e9;
        ax.plot(std::vector<double>{}, std::vector<double>{});
        std::vector<double> ticks(1000000);
        std::vector<std::string> labels(ticks.size(), "r");
        // Puts a million tick positions between 0 and 0.999999, each with its own label, far more
        // than 300 rows of pixels can show.
        for (std::size_t i = 0; i < ticks.size(); ++i) ticks[i] = i * 1e-6;
        ax.yaxis().fixed_ticks = ticks;
        ax.yaxis().fixed_labels = labels;
        for (int i = 0; i < 2000; ++i) {
            LineProps p;
            p.label = "curva " + std::to_string(i);
            ax.plot(std::vector<double>{0, 1}, std::vector<double>{0.0 + i, 1.0 + i}, p);
        }
        ax.legend(LegendOptions{});
        std::vector<double> mx(200000), my(200000);
        for (std::size_t i = 0; i < mx.size(); ++i) {
            // Multiples of a fraction taken modulo the range scatter the points without a random
            // generator, so each run draws the same picture: i = 2 gives 1.236068, which wraps to
            // 0.236068.
            mx[i] = std::fmod(i * 0.618034, 1.0);
            my[i] = std::fmod(i * 0.414214, 2000.0);
        }
        std::vector<double> dx(1000000), dy(1000000);
        for (std::size_t i = 0; i < dx.size(); ++i) {
            dx[i] = i * 1e-6;
            // The phase moves 0.37 rad per sample, so the dashed curve swings between 500 and 1500
            // many times within each pixel column.
            dy[i] = 1000.0 + 500.0 * std::sin(i * 0.37);
        }
        LineProps dashed;
        dashed.linestyle = "--";
        ax.plot(dx, dy, dashed);
        LineProps dots;
        dots.linestyle = "";
        dots.marker = "o";
        ax.plot(mx, my, dots);
        const QImage img = render_image(fig, 100.0);
        // Neither the oversized text nor the long legend may enlarge the image: 4 × 3 in at 100
        // dpi stays 400 × 300.
        EXPECT_EQ(img.size(), QSize(400, 300));
        EXPECT_TRUE(std::isfinite(fig.tight_bbox(100.0).width()));
    }
}

TEST(Export, FormatsByExtensionAndClearErrors) {
    RedLine f({0, 10}, {0, 10});
    f.ax.set_title("Exportação");
    const std::string out = velorim::test_support::output_path("export_out/a");
    const auto q = [&](const char* suffix) { return QString::fromStdString(out + suffix); };
    save_figure(f.fig, out + ".png", {300.0, true, 0.1});
    const QImage png(q(".png"));
    ASSERT_FALSE(png.isNull());
    // Recomputes the crop with the same dpi and padding as the save above, so the file's width can
    // be checked against the layout, rounded up to whole pixels.
    const QRectF tight = f.fig.tight_bbox(300.0, 0.1);
    EXPECT_EQ(png.width(), static_cast<int>(std::ceil(tight.width())));
    // The uncropped figure is 4 × 300 = 1200 px wide; 0.1 in of padding on both sides adds 2 × 30
    // = 60 px.
    EXPECT_LT(png.width(), 1200 + 60);
    save_figure(f.fig, out + ".pdf");
    save_figure(f.fig, out + ".svg");
    EXPECT_GT(QFileInfo(q(".pdf")).size(), 500);
    {   // Vector PDF: an embedded font for the text, no raster image for the line.
        QFile pdf(q(".pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // PDF stores an embedded TrueType font program under this key; without one, the text would
        // depend on fonts installed where the file is opened.
        EXPECT_TRUE(bytes.contains("/FontFile2"));
        EXPECT_TRUE(bytes.contains("DejaVuSans"));
        EXPECT_FALSE(bytes.contains("/Subtype /Image"));
    }
    EXPECT_GT(QFileInfo(q(".svg")).size(), 500);
    EXPECT_THROW(save_figure(f.fig, out + ".bmpx"), velorim::Error);
    save_figure(f.fig, out + ".jpg", {100.0, false, 0.0});
    // With cropping off, the size is the plain figure size times the dpi.
    EXPECT_EQ(QImage(q(".jpg")).size(), QSize(400, 300));
    EXPECT_THROW(save_figure(f.fig, "/nonexistent-dir/x.png"), velorim::Error);
    // Exporting at 300 dpi leaves the 100 dpi layout for hit tests intact.
    EXPECT_NEAR(f.ax.device_box().width(), 0.775 * 400.0, 1e-6);
}

TEST(Pixels, DenseDashedLinesKeepTheirGaps) {
    // "--" is 3.7 on, 1.6 off (in line widths): about 70 % of the row is painted, however many
    // points the line has.
    for (const int n : {2, 200, 5000}) {
        std::vector<double> x(n), y(n, 5.0);
        // At n = 5000 there are about 16 points per pixel, so a dash pattern that restarted at
        // each point would never reach its first gap and the row would come out solid.
        for (int i = 0; i < n; ++i) x[i] = 10.0 * i / (n - 1);
        Figure fig{4.0, 3.0, 100.0};
        Axes& ax = fig.add_subplot(1, 1, 0);
        ax.set_xlim(0, 10);
        ax.set_ylim(0, 10);
        LineProps p;
        p.color = "red";
        // 2 pt is about 2.8 px, so one dash is about 10.3 px and one gap 4.4 px, which gives some
        // 20 periods across the axes.
        p.linewidth_pt = 2.0;
        p.linestyle = "--";
        ax.plot(x, y, p);
        const QImage img = render_image(fig, 100.0);
        const QRectF box = ax.device_box();
        const int row = static_cast<int>(std::lround(ax.project(5, 5).y()));
        int painted = 0, total = 0;
        // Starts and stops 2 px inside the box so that its border does not enter the count.
        for (int px = static_cast<int>(box.left()) + 2; px < static_cast<int>(box.right()) - 2; ++px, ++total) {
            if (reddish(img.pixel(px, row))) ++painted;
        }
        const double on = static_cast<double>(painted) / total;
        // 3.7 / 5.3 is about 0.70, so the accepted share is 0.62 to 0.78; a solid line would give
        // 1. The margin covers the partial period at the end and blurred dash ends.
        EXPECT_NEAR(on, 3.7 / 5.3, 0.08) << n << " points";
    }
}
