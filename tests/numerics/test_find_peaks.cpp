/*
 * Tests peak search on small hand-made series and on a noisy series with stored results. The
 * results are sample indices in ascending order, compared exactly; prominences are compared with a
 * tolerance. Plain local maxima are covered first, then the height, distance and prominence
 * criteria that narrow them down.
 */
#include "numerics/find_peaks.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using velorim::numerics::find_peaks;
using velorim::numerics::local_maxima;
using velorim::numerics::peak_prominences;
using velorim::numerics::PeakCriteria;

namespace {

nlohmann::json reference() {
    // The path is joined by literal concatenation, so the macro must expand to a string literal.
    std::ifstream in(VELORIM_FIXTURES_DIR "/exp3/peaks_reference.json");
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(LocalMaxima, EndsPlateausAndShortSeries) {
    struct Case {
        std::vector<double> y;
        std::vector<std::size_t> peaks;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{1, 2}, {}},
        {{3, 1, 3}, {}},                  // ends are never peaks
        {{0, 2, 2, 2, 2, 0}, {2}},        // plateau of four: middle rounded down
        {{0, 2, 2, 2, 0}, {2}},
        {{0, 2, 2, 3, 0}, {3}},           // a plateau climbing on is no peak
        {{0, 2, 2, 2}, {}},               // a plateau reaching the end is no peak
        {{0, 1, 0, 1, 0, 1, 0}, {1, 3, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(local_maxima(c.y), c.peaks);
}

TEST(FindPeaks, MatchesReferenceOnNoisySeries) {
    const auto ref = reference();
    const std::vector<double> y = ref["y"].get<std::vector<double>>();
    for (const auto& c : ref["cases"]) {
        PeakCriteria criteria;
        const auto& k = c["criteria"];
        // Criteria absent from a case keep their defaults, so each case applies just the filters
        // it names.
        if (k.contains("height")) criteria.min_height = k["height"].get<double>();
        if (k.contains("distance")) criteria.min_distance = k["distance"].get<std::size_t>();
        if (k.contains("prominence")) criteria.min_prominence = k["prominence"].get<double>();
        EXPECT_EQ(find_peaks(y, criteria), c["peaks"].get<std::vector<std::size_t>>()) << c["name"];
    }
    // The stored prominences belong to the unfiltered maxima, in the same order.
    const auto peaks = local_maxima(y);
    const auto prom = peak_prominences(y, peaks);
    const auto expected = ref["prominences"].get<std::vector<double>>();
    ASSERT_EQ(prom.size(), expected.size());
    for (std::size_t i = 0; i < prom.size(); ++i) EXPECT_NEAR(prom[i], expected[i], 1e-12) << i;
}

TEST(FindPeaks, DistanceKeepsTheHigherOfTwoCloseNeighbours) {
    const std::vector<double> y = {0, 5, 0, 7, 0, 0, 0, 0, 4, 0};
    PeakCriteria criteria;
    // Candidates are at 1, 3 and 8 with heights 5, 7 and 4. Indices 1 and 3 are only 2 apart, so
    // the lower one goes; 8 is 5 away from 3 and stays despite being the lowest.
    criteria.min_distance = 3;
    EXPECT_EQ(find_peaks(y, criteria), (std::vector<std::size_t>{3, 8}));
}

TEST(FindPeaks, NanSamplesNeitherArePeaksNorMakeTheirNeighboursPeaks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Index 6 exceeds its right neighbour, but its left one is NaN, so it does not qualify; only
    // the 2 at index 3 has two lower numbers beside it.
    const std::vector<double> y = {0, nan, 0, 2, 0, nan, 1, 0};
    EXPECT_EQ(local_maxima(y), (std::vector<std::size_t>{3}));
}
