// Long records are searched on a thinned copy; the full search over every sample is the peer the
// result must match: the same winner and the same R².
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "support/samples.h"

namespace ve = velorim::experimental;

namespace {

constexpr std::size_t kSamples = 30000;  // above the thinning threshold
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
constexpr double kTie = 1e-7;

using velorim::test_support::noise;

struct LongRecord {
    const char* model;
    double x0, x1;
    std::vector<double> truth;
    double noise;
    const char* fit_type;
};

const LongRecord kRecords[] = {
    {"Gaussiano", -10, 10, {3, 1.2, 1.5}, 0.3, ve::kSmartFit.data()},
    {"Exp. Decaimento", 0, 10, {5, 2, 0.5}, 0.2, ve::kSmartFit.data()},
    {"Tangente Hiperbólica", -10, 10, {1.5, 0.5, 1, 2}, 0.2, ve::kSmartFit.data()},
    {"Oscilação Amortecida", 0, 10, {2, 4, 0.7, 0.2, 0.3}, 0.2, ve::kSmartFit.data()},
    {"Lente Térmica (Shen)", 4e-4, 0.2, {1, 0.1, 0.002}, 0.01, ve::kSmartFit.data()},
    {"Lorentziano", -10, 10, {2, 1, 0.8}, 0.2, ve::kAutomaticFit.data()},
    {"Exp. Crescimento", 0, 10, {4, 2, 1}, 0.2, ve::kAutomaticFit.data()},
};

}  // namespace

TEST(SearchThinning, LongRecordsGetTheFullSearchsWinnerAndRSquared) {
    for (const auto& r : kRecords) {
        SCOPED_TRACE(std::string(r.fit_type) + " on " + r.model);
        std::vector<double> x(kSamples);
        for (std::size_t i = 0; i < kSamples; ++i) x[i] = r.x0 + (r.x1 - r.x0) * static_cast<double>(i) / (kSamples - 1);
        auto y = (*ve::model_by_name(r.model))(x, r.truth);
        for (std::size_t i = 0; i < y.size(); ++i) y[i] += r.noise * noise(i);
        const auto full = ve::apply_fit(x, y, r.fit_type, kNever);
        const auto thinned = ve::apply_fit(x, y, r.fit_type);
        ASSERT_TRUE(full && thinned);
        EXPECT_NEAR(thinned->r2, full->r2, 1e-4);
        // Models that fit equally well (an exponential and a broad tanh step) tie to within the
        // solver's own tolerance, and which of those wins is decided by rounding even in the full
        // search; any other winner must be the full search's.
        if (std::abs(thinned->r2 - full->r2) > kTie) EXPECT_EQ(thinned->name, full->name) << full->r2 << " " << thinned->r2;
        // R² of the result is that of its parameters on every sample.
        EXPECT_NEAR(thinned->r2, ve::_r2(y, thinned->func(x, thinned->popt)), 1e-12);
    }
}
