// Tick choice and labels against the reference measurements of a 10 × 7 in figure at 100 dpi.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "figure/figure.h"
#include "figure/ticks.h"
#include "figure_reference.h"

using namespace velorim::figure;
using velorim::figure::testing::doubles;
using velorim::figure::testing::figure_reference;

namespace {

// Compares one axis with its reference entry. The ASSERT size checks guard the indexing below
// them; they return from this helper only, so the caller goes on to its next axis or case.
void expect_axis(const TickSet& got, const QJsonObject& want, const std::string& where) {
    const auto values = doubles(want["visible"]);
    ASSERT_EQ(got.values.size(), values.size()) << where;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The tolerance is absolute up to magnitude 1 and relative beyond it: a tick at 5e6 may
        // differ by 5e-3, one at 0.2 by 1e-9.
        EXPECT_NEAR(got.values[i], values[i], 1e-9 * std::max(1.0, std::abs(values[i]))) << where;
    }
    const QJsonArray labels = want["labels"].toArray();
    ASSERT_EQ(got.labels.size(), static_cast<std::size_t>(labels.size())) << where;
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(got.labels[i], labels[i].toString().toStdString()) << where;
    }
    EXPECT_EQ(got.offset_text, want["offset_text"].toString().toStdString()) << where;
}

}  // namespace

TEST(Ticks, ReferenceRangesOnTheDefaultAxes) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    QImage probe(1, 1, QImage::Format_RGB32);
    // 3937 dots per metre × 0.0254 is 100 dpi, matching the context's resolution, so text measured
    // against this one-pixel image gets the same scale.
    probe.setDotsPerMeterX(3937);
    probe.setDotsPerMeterY(3937);
    RenderContext ctx(nullptr, &probe, 100.0, 1000.0, 700.0);
    for (const auto& c : figure_reference()["ticks_2d"].toObject()["cases"].toArray()) {
        const QJsonObject cs = c.toObject();
        const auto lim = doubles(cs["lim"]);
        ax.set_xlim(lim[0], lim[1]);
        ax.set_ylim(lim[0], lim[1]);
        // Has to follow the new limits and come before the ticks are read, since the same axes
        // object is reused for each case.
        ax.layout(ctx);
        const std::string name = cs["name"].toString().toStdString();
        expect_axis(ax.xticks(ctx), cs["x"].toObject(), name + " x");
        expect_axis(ax.yticks(ctx), cs["y"].toObject(), name + " y");
    }
}

TEST(Ticks, BinCountFollowsAxisLengthAndLabelSize) {
    for (const auto& c : figure_reference()["ticks_2d"].toObject()["nbins_vs_axes_size"].toArray()) {
        const QJsonObject cs = c.toObject();
        const QJsonObject box = cs["axes_box_px"].toObject();
        const double size = cs["tick_label_size_pt"].toDouble();
        // Converts pixels at 100 dpi to points, 72 / 100 = 0.72: a box 500 px wide becomes 360 pt.
        const double w_pt = box["width"].toDouble() * 0.72;
        const double h_pt = box["height"].toDouble() * 0.72;
        EXPECT_EQ(tick_bins(w_pt, size, true), cs["x_nbins"].toInt()) << w_pt << " " << size;
        EXPECT_EQ(tick_bins(h_pt, size, false), cs["y_nbins"].toInt()) << h_pt << " " << size;
    }
}

TEST(Ticks, DegenerateAndHostileRangesStayFinite) {
    const struct {
        // Covers an empty range, one at zero, one near the bottom of the double range, one whose
        // width of 2e300 is still finite, and one only about five representable steps wide.
        double lo, hi;
    } cases[] = {{5.0, 5.0}, {0.0, 0.0}, {1e-300, 2e-300}, {-1e300, 1e300}, {1.0, 1.0 + 1e-15}};
    for (const auto& c : cases) {
        const TickSet t = make_ticks(c.lo, c.hi, 9);
        // Bounds the count well above the 9 bins asked for; the point is that a step too small to
        // advance the value cannot produce an endless list.
        EXPECT_LE(t.values.size(), 1000u);
        EXPECT_EQ(t.values.size(), t.labels.size());
        for (double v : t.values) EXPECT_TRUE(std::isfinite(v));
    }
    // A limit that is not finite gives no ticks at all instead of an error.
    EXPECT_TRUE(make_ticks(std::nan(""), 1.0, 9).values.empty());
    EXPECT_TRUE(make_ticks(0.0, INFINITY, 9).values.empty());
}
