/*
 * Checks how a data range and a requested count become contour levels, and how a list of levels
 * becomes label texts. The levels and labels are compared with stored reference cases, and small
 * tables written here cover ranges without extent, non-finite ends and very small or large
 * numbers. Labels are made from the whole list at once, because the decimals and the power of ten
 * are shared by all its levels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figure/contour_levels.h"
#include "figure_reference.h"

namespace velorim::figure {
namespace {

TEST(ContourLevels, MatchTheReferenceForATableOfRanges) {
    const auto cases = testing::figure_reference()["contour"].toObject()["cases"].toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const auto& c : cases) {
        const auto o = c.toObject();
        for (int n : {20, 50}) {
            const auto ref = o[QString("contour_%1").arg(n)].toObject();
            const auto want = testing::doubles(ref["levels"]);
            const auto got = contour_levels(o["zmin"].toDouble(), o["zmax"].toDouble(), n);
            const double step = ref["step"].toDouble();
            ASSERT_EQ(got.size(), want.size()) << o["name"].toString().toStdString() << " n=" << n;
            // The tolerance scales with the step, so tiny and huge ranges are held to the same
            // relative precision.
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_NEAR(got[k], want[k], 1e-6 * step) << o["name"].toString().toStdString() << " n=" << n;
        }
    }
}

TEST(ContourLevels, DegenerateRanges) {
    // No extent gives the value itself as the one level; a NaN or infinite end gives none; swapped
    // ends give the same levels as sorted ones.
    EXPECT_EQ(contour_levels(2.5, 2.5, 20), std::vector<double>{2.5});
    EXPECT_TRUE(contour_levels(NAN, 1.0, 20).empty());
    EXPECT_TRUE(contour_levels(0.0, INFINITY, 20).empty());
    EXPECT_EQ(contour_levels(1.0, -1.0, 20), contour_levels(-1.0, 1.0, 20));
    // The range is far narrower than its values but still millions of times the spacing of doubles
    // near 1, so separate levels can exist.
    const auto tiny = contour_levels(1.0, 1.0 + 1e-9, 5);
    EXPECT_GE(tiny.size(), 2u);
}

TEST(ContourLevels, LabelsShareTheirDecimalsLikeTheReference) {
    const auto cases = testing::figure_reference()["contour"].toObject()["cases"].toArray();
    for (const auto& c : cases) {
        const auto o = c.toObject();
        const std::string name = o["name"].toString().toStdString();
        // Levels below 1e-4 get a visible power of ten here; the reference drops it.
        if (name == "1e-9_5e-9" || name == "-3e-5_7e-5") continue;
        const auto levels = testing::doubles(o["contour_20"].toObject()["levels"]);
        const auto labels = level_labels(levels);
        // The reference lists the labels it drew (long enough lines only): each must be ours.
        for (const auto& want : o["clabel_20_texts"].toArray())
            EXPECT_NE(std::find(labels.begin(), labels.end(), want.toString().toStdString()), labels.end())
                << name << " " << want.toString().toStdString();
    }
}

// Zero takes the power of its neighbours, so it reads 0.0e−5 between ∓2.5e−5. Beside 0.5, a level
// of −1e-12 rounds to zero and must lose its minus sign. The minus is U+2212, not the ASCII
// hyphen.
TEST(ContourLevels, TinyAndHugeLevelsCarryTheirPowerOfTen) {
    const struct {
        std::vector<double> levels;
        std::vector<std::string> want;
    } cases[] = {
        {{1.2e-9, 1.4e-9, 1.6e-9}, {"1.2e\u22129", "1.4e\u22129", "1.6e\u22129"}},
        {{-2.5e-5, 0.0, 2.5e-5}, {"\u22122.5e\u22125", "0.0e\u22125", "2.5e\u22125"}},
        {{2e6, 4e6}, {"2e6", "4e6"}},
        {{-1e-12, 0.5}, {"0.0", "0.5"}},
    };
    for (const auto& c : cases) EXPECT_EQ(level_labels(c.levels), c.want);
}

}  // namespace
}  // namespace velorim::figure
