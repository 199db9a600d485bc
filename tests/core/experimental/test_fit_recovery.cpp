// Named fits of noisy synthetic data of every catalogue model, from the initial-guess table.
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>
#include "support/samples.h"

namespace ve = velorim::experimental;

namespace {

using velorim::test_support::linspace;

// Deterministic noise in [−1, 1].
using velorim::test_support::noise;

struct RecoveryCase {
    const char* model;
    double x0, x1;
    std::vector<double> truth;
    double noise;      // absolute amplitude
    double tolerance;  // relative to max(|truth|, 1) per parameter
};

// Models whose initial guess lies in the basin of the true parameters.
const RecoveryCase kCases[] = {
    {"Linear", 0, 10, {2, 1}, 0.05, 1e-2},
    {"Quadrático", -5, 5, {0.5, -2, 1}, 0.05, 1e-2},
    {"Cúbico", -3, 3, {0.1, -0.5, 1, 2}, 0.02, 1e-2},
    {"Quártico", -3, 3, {0.05, -0.1, 0.2, 1, 3}, 0.02, 1e-2},
    {"Exp. Decaimento", 0, 10, {5, 2, 0.5}, 0.02, 1e-2},
    {"Exp. Crescimento", 0, 10, {4, 2, 1}, 0.02, 1e-2},
    {"Duplo Exponencial", 0, 10, {3, 0.5, 2, 4}, 0.005, 2e-2},
    {"Exp. Esticada (KWW)", 0, 10, {3, 2, 0.7}, 0.01, 1e-2},
    {"Gaussiano", -10, 10, {3, 1.2, 1.5}, 0.03, 1e-2},
    {"Log-Normal", 0.1, 10, {2, 0.5, 0.4}, 0.01, 1e-2},
    {"Lorentziano", -10, 10, {2, 1, 0.8}, 0.02, 1e-2},
    {"Senoidal", 0, 10, {1.5, 0.7, 0.3, 0.5}, 0.02, 1e-2},
    {"Oscilação Amortecida", 0, 10, {2, 4, 0.7, 0.2, 0.3}, 0.01, 1e-2},
    {"Lei de Potência", 0.5, 10, {2, 1.5, 1}, 0.05, 1e-2},
    {"Fano", -10, 10, {1, 0.5, 1.5, 2}, 0.01, 1e-2},
    {"Hill (Cooperatividade)", 0, 10, {3, 4, 2}, 0.01, 1e-2},
    {"Hipérbole (Michaelis)", 0, 10, {5, 3}, 0.01, 1e-2},
    // Bounded mixing and widths keep the pseudo-Voigt in its meaning; the steps move their centre
    // from the start x̄ = 0 (a rounding residue) once the difference step has a floor.
    {"Pseudo-Voigt", -10, 10, {2, 0.5, 1.2, 0.8, 0.4}, 0.005, 5e-2},
    {"Sigmoide", -10, 10, {3, 1, 1}, 0.02, 1e-2},
    {"Tangente Hiperbólica", -10, 10, {1.5, 0.5, 1, 2}, 0.02, 1e-2},
    {"Função Erro (Erf)", -10, 10, {1.5, 0.5, 1, 2}, 0.02, 1e-2},
};

// Models whose initial guess lies in another basin. The double peaks start both peaks around the
// first maximum, one x-deviation apart, and settle on peaks of opposite signs (R² 0.85 and 0.72
// here); the plain thermal-lens fit starts tc at half the record and stops on a shallow
// plateau (R² 0.39), which is why the smart search hands it to the multi-start fit. Started near
// the truth, they recover it.
const RecoveryCase kHardStarts[] = {
    {"Duplo Gaussiano", -10, 10, {2, -1, 1.5, 1.2, 4, 1.5}, 0.01, 2e-2},
    {"Duplo Lorentziano", -10, 10, {2, -1, 1, 1.2, 4, 1.5}, 0.01, 2e-2},
    {"Lente Térmica (Shen)", 4e-4, 0.2, {1, 0.1, 0.002}, 0.001, 2e-2},
};

std::vector<double> noisy(const RecoveryCase& c, const std::vector<double>& x) {
    auto y = (*ve::model_by_name(c.model))(x, c.truth);
    for (std::size_t i = 0; i < y.size(); ++i) y[i] += c.noise * noise(i);
    return y;
}

void expect_recovered(const RecoveryCase& c, const std::vector<double>& popt) {
    ASSERT_EQ(popt.size(), c.truth.size());
    for (std::size_t j = 0; j < c.truth.size(); ++j) {
        EXPECT_NEAR(popt[j], c.truth[j], c.tolerance * std::max(std::abs(c.truth[j]), 1.0)) << "parameter " << j;
    }
}

}  // namespace

TEST(FitRecovery, NamedFitsRecoverTheirParameters) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.model);
        const auto x = linspace(c.x0, c.x1, 400);
        const auto fit = ve::apply_fit(x, noisy(c, x), c.model);
        ASSERT_TRUE(fit);
        EXPECT_EQ(fit->name, c.model);
        expect_recovered(c, fit->popt);
    }
}

TEST(FitRecovery, HardStartsRecoverFromNearTheTruth) {
    for (const auto& c : kHardStarts) {
        SCOPED_TRACE(c.model);
        const auto x = linspace(c.x0, c.x1, 400);
        const auto y = noisy(c, x);
        const auto func = *ve::model_by_name(c.model);
        const auto from_table = ve::apply_fit(x, y, c.model);
        const auto truth_r2 = ve::_r2(y, func(x, c.truth));
        if (from_table) EXPECT_LT(from_table->r2, truth_r2);
        auto near = c.truth;
        for (std::size_t j = 0; j < near.size(); ++j) near[j] *= j % 2 ? 0.93 : 1.08;
        const auto [popt, r2] = ve::_try(func, x, y, near);
        EXPECT_GE(r2, truth_r2 - 1e-6);
        expect_recovered(c, popt);
    }
}
