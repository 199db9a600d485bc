/*
 * Turns numbers into colours in two steps and checks each: Normalize takes a data value to a
 * fraction between its bounds, and a Colormap looked up by name takes the fraction to a colour.
 * The level colours test runs both steps together against stored reference colours. The bounds of
 * a Normalize can be shared between holders, so the first data to set them decides for all of
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <QColor>

#include "figure/colormap.h"
#include "figure/contour_levels.h"
#include "figure_reference.h"
#include "base/error.h"

namespace velorim::figure {
namespace {

TEST(Colormap, CatalogueHoldsTheTwentyMapsOfTheStyleTab) {
    const auto& names = colormap_names();
    EXPECT_EQ(names.size(), 20u);
    for (const char* name : {"viridis", "plasma", "inferno", "magma", "cividis", "coolwarm", "RdBu", "seismic", "jet",
                             "rainbow", "turbo", "hot", "hsv", "twilight", "Spectral", "YlOrRd", "Blues", "Greens",
                             "gnuplot2", "cubehelix"})
        EXPECT_NO_THROW(colormap(name)) << name;
}

TEST(Colormap, InterpolatesLinearlyBetweenSamplesAndClampsTheEnds) {
    const Colormap& m = colormap("plasma");
    const auto& e = m.entries();
    // With samples 1/255 apart, 10.5/255 falls halfway between entries 10 and 11, so each channel
    // must be their mean.
    const Rgb mid = m.at((10.5) / 255.0);
    EXPECT_NEAR(mid.r, 0.5 * (e[10].r + e[11].r), 1e-12);
    EXPECT_NEAR(mid.b, 0.5 * (e[10].b + e[11].b), 1e-12);
    EXPECT_DOUBLE_EQ(m.at(-3.0).g, e.front().g);
    EXPECT_DOUBLE_EQ(m.at(7.0).g, e.back().g);
    // NaN passes no ordinary range comparison, so it needs a rule of its own: it takes the first
    // colour.
    EXPECT_DOUBLE_EQ(m.at(std::nan("")).r, e.front().r);
}

TEST(Colormap, UnknownNameIsAClearError) {
    try {
        colormap("viridiss");
        FAIL() << "no error";
    } catch (const velorim::Error& err) {
        EXPECT_EQ(std::string(err.what()), "Mapa de cores desconhecido: 'viridiss'");
    }
}

TEST(Colormap, LevelColoursOfXTimesYMatchTheReference) {
    const auto ref = testing::figure_reference()["contour"].toObject()["clabel_x_times_y"].toObject();
    const auto levels = testing::doubles(ref["levels"]);
    const auto hex = ref["line_colors_hex"].toArray();
    ASSERT_EQ(static_cast<size_t>(hex.size()), levels.size());
    // The outermost levels are the bounds, so the first level gets the fraction 0 and the last one
    // 1.
    const Normalize norm(levels.front(), levels.back());
    const Colormap& viridis = colormap("viridis");
    for (size_t k = 0; k < levels.size(); ++k) {
        const QColor want(hex[static_cast<int>(k)].toString());
        const QColor got = QColor::fromRgba(viridis.rgba(norm(levels[k])));
        EXPECT_NEAR(got.red(), want.red(), 3) << k;
        EXPECT_NEAR(got.green(), want.green(), 3) << k;
        EXPECT_NEAR(got.blue(), want.blue(), 3) << k;
    }
}

TEST(Normalize, SharedBoundsMapAlikeAndIgnoreMissingValues) {
    auto shared = std::make_shared<Normalize>();
    const std::vector<double> data{std::nan(""), -2.0, INFINITY, 6.0};
    // NaN and infinity are skipped, which leaves the bounds −2 and 6; the value 2 then maps to (2
    // + 2) / 8 = 0.5.
    shared->autoscale_if_unset(data);
    const SharedNormalize other = shared;
    other->autoscale_if_unset(std::vector<double>{100.0});  // already set: kept
    EXPECT_DOUBLE_EQ((*shared)(2.0), 0.5);
    EXPECT_DOUBLE_EQ((*other)(-2.0), 0.0);
    // Equal bounds would give 0 / 0; the result is 0 instead.
    EXPECT_DOUBLE_EQ(Normalize(3.0, 3.0)(3.0), 0.0);
}

}  // namespace
}  // namespace velorim::figure
