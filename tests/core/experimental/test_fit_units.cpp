// A record in other units is the same record: every catalogue fit must give the same curve, the
// same parameters (converted by their physical units) and the same R².
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"
#include "numerics/r_squared.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include "support/samples.h"

namespace ve = velorim::experimental;

namespace {

using velorim::test_support::linspace;

using velorim::test_support::noise;

// The unit of each parameter, read off the model's formula: "y/x2" is y per x², "x" a length of x
// (a location or a width), "1/x" a rate, "1" a pure number, "lnx" a logarithm of x (shifts by
// ln of the x factor), "y/x^n" the power law's amplitude (n the next parameter), "xy" y times x.
struct UnitCase {
    const char* model;
    double x0, x1;
    std::vector<double> truth;
    double noise;
    std::vector<std::string> units;
};

const UnitCase kUnitCases[] = {
    {"Linear", 0, 10, {2, 1}, 0.05, {"y/x", "y"}},
    {"Quadrático", -5, 5, {0.5, -2, 1}, 0.05, {"y/x2", "y/x", "y"}},
    {"Cúbico", -3, 3, {0.1, -0.5, 1, 2}, 0.02, {"y/x3", "y/x2", "y/x", "y"}},
    {"Quártico", -3, 3, {0.05, -0.1, 0.2, 1, 3}, 0.02, {"y/x4", "y/x3", "y/x2", "y/x", "y"}},
    {"Exp. Decaimento", 0, 10, {5, 2, 0.5}, 0.02, {"y", "x", "y"}},
    {"Exp. Crescimento", 0, 10, {4, 2, 1}, 0.02, {"y", "x", "y"}},
    {"Duplo Exponencial", 0, 10, {3, 0.5, 2, 4}, 0.005, {"y", "x", "y", "x"}},
    {"Exp. Esticada (KWW)", 0, 10, {3, 2, 0.7}, 0.01, {"y", "x", "1"}},
    {"Gaussiano", -10, 10, {3, 1.2, 1.5}, 0.03, {"y", "x", "x"}},
    {"Duplo Gaussiano", -10, 10, {2, -1, 1.5, 1.2, 4, 1.5}, 0.01, {"y", "x", "x", "y", "x", "x"}},
    {"Log-Normal", 0.1, 10, {2, 0.5, 0.4}, 0.01, {"xy", "lnx", "1"}},
    {"Lorentziano", -10, 10, {2, 1, 0.8}, 0.02, {"y", "x", "x"}},
    {"Duplo Lorentziano", -10, 10, {2, -1, 1, 1.2, 4, 1.5}, 0.01, {"y", "x", "x", "y", "x", "x"}},
    {"Pseudo-Voigt", -10, 10, {2, 0.5, 1.2, 0.8, 0.4}, 0.005, {"y", "x", "x", "x", "1"}},
    {"Senoidal", 0, 10, {1.5, 0.7, 0.3, 0.5}, 0.02, {"y", "1/x", "1", "y"}},
    {"Oscilação Amortecida", 0, 10, {2, 4, 0.7, 0.2, 0.3}, 0.01, {"y", "x", "1/x", "1", "y"}},
    {"Lei de Potência", 0.5, 10, {2, 1.5, 1}, 0.05, {"y/x^n", "1", "y"}},
    {"Sigmoide", -10, 10, {3, 1, 1}, 0.02, {"y", "1/x", "x"}},
    {"Tangente Hiperbólica", -10, 10, {1.5, 0.5, 1, 2}, 0.02, {"y", "1/x", "x", "y"}},
    {"Função Erro (Erf)", -10, 10, {1.5, 0.5, 1, 2}, 0.02, {"y", "1/x", "x", "y"}},
    {"Fano", -10, 10, {1, 0.5, 1.5, 2}, 0.01, {"y", "x", "x", "1"}},
    {"Hill (Cooperatividade)", 0, 10, {3, 4, 2}, 0.01, {"y", "x", "1"}},
    {"Hipérbole (Michaelis)", 0, 10, {5, 3}, 0.01, {"y", "x"}},
    {"Lente Térmica (Shen)", 4e-4, 0.2, {1, 0.1, 0.002}, 0.001, {"y", "1", "x"}},
    {"Lente Térmica + Offset", 4e-4, 0.2, {1, 0.1, 0.002, 0.05}, 0.001, {"y", "1", "x", "y"}},
};

// A parameter fitted in units scaled by (fx, fy), brought back to the record's own units.
double in_record_units(const std::string& unit, double value, double next, double fx, double fy) {
    if (unit == "lnx") return value - std::log(fx);
    if (unit == "y/x^n") return value / fy * std::pow(fx, next);
    double factor = 1.0;
    if (unit.find('y') != std::string::npos) factor *= fy;
    if (unit == "xy") factor *= fx;
    if (unit == "x") factor *= fx;
    if (unit == "1/x") factor /= fx;
    if (const auto slash = unit.find("/x"); slash != std::string::npos && unit != "1/x") {
        const std::string power = unit.substr(slash + 2);
        factor /= std::pow(fx, power.empty() ? 1.0 : std::stod(power));
    }
    return value / factor;
}

}  // namespace

TEST(FitUnits, EveryModelGivesTheSameFitInAnyUnits) {
    const double factors[] = {1e-12, 1e-6, 1.0, 1e6, 1e12};
    for (const auto& c : kUnitCases) {
        SCOPED_TRACE(c.model);
        const auto x = linspace(c.x0, c.x1, 400);
        auto y = (*ve::model_by_name(c.model))(x, c.truth);
        for (std::size_t i = 0; i < y.size(); ++i) y[i] += c.noise * noise(i);
        const auto base = ve::apply_fit(x, y, c.model);
        ASSERT_TRUE(base);
        ASSERT_EQ(base->popt.size(), c.units.size());
        for (const double fx : factors) {
            for (const double fy : factors) {
                SCOPED_TRACE("x × " + std::to_string(fx) + ", y × " + std::to_string(fy));
                std::vector<double> xs = x, ys = y;
                for (double& v : xs) v *= fx;
                for (double& v : ys) v *= fy;
                const auto fit = ve::apply_fit(xs, ys, c.model);
                ASSERT_TRUE(fit);
                EXPECT_NEAR(fit->r2, base->r2, 1e-9);
                for (std::size_t j = 0; j < c.units.size(); ++j) {
                    const double next = j + 1 < fit->popt.size() ? fit->popt[j + 1] : 0.0;
                    const double back = in_record_units(c.units[j], fit->popt[j], next, fx, fy);
                    EXPECT_NEAR(back, base->popt[j], 1e-6 * std::max(std::abs(base->popt[j]), 1.0)) << "parameter " << j;
                }
            }
        }
    }
}

TEST(FitUnits, RecordsInExtremeUnitsFitAsInOrdinaryOnes) {
    // The record of a straight line and of a Gaussian peak, in units where the values reach
    // 1e-200 or 1e155 and where x is in metres rather than nanometres.
    const auto x = linspace(500, 600, 300);
    std::vector<double> line, peak;
    for (std::size_t i = 0; i < x.size(); ++i) {
        line.push_back(3.0 * x[i] - 20.0 + 0.5 * noise(i));
        peak.push_back(800.0 * std::exp(-std::pow((x[i] - 550.0) / 7.0, 2) / 2.0) + 4.0 * noise(i));
    }
    struct Extreme {
        const char* model;
        const std::vector<double>* y;
        double fx, fy;
    };
    const Extreme cases[] = {
        {"Linear", &line, 1.0, 1e10},     {"Cúbico", &line, 1.0, 1e12},   {"Linear", &line, 1e-9, 1.0},
        {"Linear", &line, 1.0, 1e-200},   {"Linear", &line, 1.0, 1e154},  {"Gaussiano", &peak, 1e-9, 1.0},
        {"Gaussiano", &peak, 1.0, 1e155}, {"Lorentziano", &peak, 1e-9, 1e-200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " x × " + std::to_string(c.fx) + ", y × " + std::to_string(c.fy));
        const auto base = ve::apply_fit(x, *c.y, c.model);
        ASSERT_TRUE(base);
        std::vector<double> xs = x, ys = *c.y;
        for (double& v : xs) v *= c.fx;
        for (double& v : ys) v *= c.fy;
        const auto fit = ve::apply_fit(xs, ys, c.model);
        ASSERT_TRUE(fit);
        EXPECT_NEAR(fit->r2, base->r2, 1e-9);
        // The fitted curve, read back in the record's units, is the same curve.
        const auto curve = fit->func(xs, fit->popt);
        const auto base_curve = base->func(x, base->popt);
        for (std::size_t i = 0; i < x.size(); i += 29) EXPECT_NEAR(curve[i] / c.fy, base_curve[i], 1e-6 * 800.0) << x[i];
    }
    // The automatic search picks the same model with the same R² at the extremes.
    const auto automatic = ve::apply_fit(x, peak, ve::kAutomaticFit);
    ASSERT_TRUE(automatic);
    for (const double fy : {1e-200, 1e155}) {
        std::vector<double> ys = peak;
        for (double& v : ys) v *= fy;
        const auto fit = ve::apply_fit(x, ys, ve::kAutomaticFit);
        ASSERT_TRUE(fit) << fy;
        EXPECT_EQ(fit->name, automatic->name) << fy;
        EXPECT_NEAR(fit->r2, automatic->r2, 1e-9) << fy;
    }
}

TEST(FitUnits, RSquaredDoesNotDependOnTheUnitsOfY) {
    // 1 − SS_res/SS_tot for y = 0, 1, 2, 3 against 0, 1, 2, 4: SS_res = 1, SS_tot = 5, R² = 0.8.
    for (const double unit : {1e-300, 1e-200, 1.0, 1e154, 1e300}) {
        const std::vector<double> y = {0.0, unit, 2.0 * unit, 3.0 * unit};
        const std::vector<double> model = {0.0, unit, 2.0 * unit, 4.0 * unit};
        EXPECT_NEAR(velorim::numerics::r_squared(y, model), 0.8, 1e-15) << unit;
    }
}
