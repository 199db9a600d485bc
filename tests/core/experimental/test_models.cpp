/*
 * Pins down the fitting models: the catalogue's order, names and labels, their values at known
 * points, their behaviour at guards and limits, and their Jacobians. Most tests go from a
 * catalogue name through model_by_name to a ModelFunction, which is then evaluated on x and a
 * parameter vector; the guard tests call the m_ functions directly. Jacobians are compared with
 * central differences of the same model's values, so they are only as right as the values checked
 * elsewhere here. The last test repeats evaluation and differentiation on several threads and
 * demands results identical to a serial run.
 */
#include "core/experimental/fitting/models.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace ve = velorim::experimental;

namespace {

// Tests pick results by position: indexes 0 to 2 are negative, 3 is zero, and 4 to 7 are 0.5, 1,
// 2.5 and 7. Reordering or inserting values breaks those checks.
const std::vector<double> kX = {-3.0, -1.0, -0.2, 0.0, 0.5, 1.0, 2.5, 7.0};

// The tolerance is absolute near zero and relative for large values: at b = 99 it is 100·tol.
void expect_same(const std::vector<double>& a, const std::vector<double>& b, double tol = 1e-14) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], tol * (1 + std::abs(b[i]))) << "at " << i;
}

}  // namespace

TEST(Models, CatalogueOrderNamesAndLabels) {
    const auto& cat = ve::catalogue();
    // Positions are checked as well as names, so a model inserted before the last ones fails here
    // even if the count is updated.
    ASSERT_EQ(cat.size(), 26u);
    EXPECT_EQ(cat.front().name, "Linear");
    EXPECT_EQ(cat[8].name, "Gaussiano");
    EXPECT_EQ(cat[23].name, "Lente Térmica (Shen)");
    EXPECT_EQ(cat[24].name, "Lente Térmica + Offset");
    EXPECT_EQ(cat[25].name, "Lente Térmica (Shen Completo)");
    for (const auto& entry : cat) {
        const auto f = ve::model_by_name(entry.name);
        ASSERT_TRUE(f) << entry.name;
        EXPECT_EQ(f->id(), entry.id);
        EXPECT_EQ(f->param_count(), entry.labels.size()) << entry.name;
        // Asking for exactly as many labels as the model has must return the catalogue's own list,
        // with nothing numbered.
        EXPECT_EQ(ve::parameter_labels(entry.name, entry.labels.size()), entry.labels);
        EXPECT_EQ(f->name(), entry.name);
    }
    EXPECT_EQ(ve::parameter_labels("Pseudo-Voigt", 5), (std::vector<std::string>{"A", "x0", "σ", "γ", "η"}));
    EXPECT_EQ(ve::parameter_labels("Lente Térmica (Shen Completo)", 3), (std::vector<std::string>{"I₀", "θ", "tc"}));
    // Past a model's last parameter, and for names outside the catalogue, the labels are numbered.
    EXPECT_EQ(ve::parameter_labels("Linear", 3), (std::vector<std::string>{"a", "b", "p2"}));
    EXPECT_EQ(ve::parameter_labels("Meu modelo", 2), (std::vector<std::string>{"p0", "p1"}));
    EXPECT_EQ(ve::model_name(ve::ModelId::thermal_lens), "Lente Térmica (Shen)");
    EXPECT_EQ(ve::model_name(ve::ModelId::thermal_lens_offset), "Lente Térmica + Offset");
    EXPECT_FALSE(ve::model_by_name("Nenhum"));
}

TEST(Models, JacobianOfAModelWithoutOneIsAnError) {
    const std::vector<double> x = {1.0, 2.0};
    Eigen::MatrixXd jac(2, 3);
    const ve::ModelFunction sigmoid(ve::ModelId::sigmoid);
    ASSERT_FALSE(sigmoid.has_jacobian());
    EXPECT_THROW(sigmoid.jacobian(x, std::vector<double>{1, 1, 0}, jac), velorim::Error);
    const ve::ModelFunction gaussian(ve::ModelId::gaussian);
    // A separate cause of failure: the Gaussian takes three parameters and receives two, although
    // the matrix has three columns.
    EXPECT_THROW(gaussian.jacobian(x, std::vector<double>{1, 1}, jac), velorim::Error);
}

TEST(Models, FormulasAtKnownPoints) {
    const std::vector<double> x = {2.0};
    struct Case { const char* name; std::vector<double> p; double expected; };
    // Values at x = 2 that can be checked by hand. Lorentzian: 2·1/((2 − 1)² + 1) = 1. Hill:
    // 2·2³/(2³ + 2³) = 1. Power law: 1·2² + 1 = 5. The sigmoid sits at its midpoint, giving 4/2 =
    // 2. The thermal lens gives (1 − 0.25)² = 0.5625, and the offset adds 0.25 to that.
    const Case cases[] = {
        {"Linear", {2, 1}, 5.0},
        {"Quártico", {1, 0, 0, 0, 1}, 17.0},
        {"Gaussiano", {3, 2, 1}, 3.0},
        {"Lorentziano", {2, 1, 1}, 1.0},
        {"Sigmoide", {4, 1, 2}, 2.0},
        {"Fano", {1, 2, 1, 3}, 9.0},
        {"Hipérbole (Michaelis)", {3, 2}, 1.5},
        {"Hill (Cooperatividade)", {2, 2, 3}, 1.0},
        {"Lei de Potência", {1, 2, 1}, 5.0},
        {"Lente Térmica (Shen)", {1, 0.5, 1}, 0.5625},
        {"Lente Térmica + Offset", {1, 0.5, 1, 0.25}, 0.8125},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR((*ve::model_by_name(c.name))(x, c.p)[0], c.expected, 1e-12) << c.name;
    }
}

TEST(Models, GuardEdges) {
    // τ = 0 acts as 10⁻¹⁵: only C is left for x > 0; a negative τ grows unguarded.
    const auto decay0 = ve::m_exp_decay(kX, 2.0, 0.0, 0.5);
    // Exact equality holds because exp(−0.5/10⁻¹⁵) underflows to 0; at x = 0 the exponential is 1,
    // leaving 2 + 0.5.
    EXPECT_EQ(decay0[4], 0.5);
    EXPECT_EQ(decay0[3], 2.5);
    EXPECT_NEAR(ve::m_exp_decay(kX, 1.0, -2.0, 0.0)[7], std::exp(3.5), 1e-9);
    // η is clipped to [0, 1].
    expect_same(ve::m_pseudo_voigt(kX, 2.0, 0.5, 1.0, 0.7, 1.4), ve::m_lorentzian(kX, 2.0, 0.5, 0.7));
    // η weights the Lorentzian: clipped to 1 it leaves only the γ shape, clipped to 0 only the σ
    // shape.
    expect_same(ve::m_pseudo_voigt(kX, 2.0, 0.5, 1.0, 0.7, -1.0), ve::m_gaussian(kX, 2.0, 0.5, 1.0));
    // β is clipped to [0.1, 3].
    expect_same(ve::m_stretched_exp(kX, 1.5, 2.0, 5.0), ve::m_stretched_exp(kX, 1.5, 2.0, 3.0));
    expect_same(ve::m_stretched_exp(kX, 1.5, 2.0, 0.0), ve::m_stretched_exp(kX, 1.5, 2.0, 0.1));
    // At x = −3 the decay uses |x|/τ = 1.5, so the curve falls on both sides of zero.
    EXPECT_NEAR(ve::m_stretched_exp(kX, 1.5, 2.0, 1.0)[0], 1.5 * std::exp(-1.5), 1e-14);
    // Widths act by their absolute value.
    expect_same(ve::m_gaussian(kX, 1.0, 0.3, -2.0), ve::m_gaussian(kX, 1.0, 0.3, 2.0));
    expect_same(ve::m_double_lorentzian(kX, 1, 0, -1, 2, 1, -0.5), ve::m_double_lorentzian(kX, 1, 0, 1, 2, 1, 0.5));
    // At the centre with zero width, an unguarded exponent would be 0/0; the guard leaves the
    // amplitude.
    EXPECT_EQ(ve::m_gaussian(kX, 1.0, 0.0, 0.0)[3], 1.0);
    // Hill is 0 for negative x; power law returns C at x = 0.
    const auto hill = ve::m_hill(kX, 2.0, 1.0, 1.5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(hill[i], 0.0);
    EXPECT_EQ(ve::m_power_law(kX, 3.0, 2.0, 0.7)[3], 0.7);
    // A negative exponent at x = 0 would give infinity, so C must come back whatever the
    // exponent's sign.
    EXPECT_EQ(ve::m_power_law(kX, 3.0, -400.0, 0.7)[3], 0.7);
    // The power is taken of |x| and the sign of x restored: at x = −1 this gives −(3·1²) = −3,
    // where a plain square would give +3.
    EXPECT_NEAR(ve::m_power_law(kX, 3.0, 2.0, 0.0)[1], -3.0, 1e-12);
    // Log-normal replaces x ≤ 0 by 10⁻¹⁵ and stays finite there.
    EXPECT_TRUE(std::isfinite(ve::m_lognormal(kX, 1.0, 0.0, 1.0)[0]));
    // At x = 1, ln x = 0 equals the centre, so the result is the amplitude.
    EXPECT_NEAR(ve::m_lognormal(kX, 1.0, 0.0, 1.0)[5], 1.0, 1e-14);
    // B = 0 in the hyperbola becomes 10⁻¹⁵.
    EXPECT_NEAR(ve::m_hyperbola(kX, 2.0, 0.0)[6], 2.0, 1e-12);
}

TEST(Models, ThermalLensLimits) {
    // The first three times count as t = 0, on either side of it, and must give the starting
    // signal. The last is 10¹¹ time constants, which stands for t → ∞.
    const std::vector<double> t = {0.0, 1e-31, -1e-31, 1e9};
    const auto simple = ve::m_thermal_lens(t, 1.3, 0.2, 0.01);
    const auto offset = ve::m_thermal_lens_offset(t, 1.3, 0.2, 0.01, 0.1);
    const auto full = ve::m_thermal_lens_shen_full(t, 1.3, 0.2, 0.01, 1.0, 1.0, 1.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(simple[i], 1.3, 1e-12);
        EXPECT_NEAR(offset[i], 1.4, 1e-12);
        EXPECT_NEAR(full[i], 1.3, 1e-12);
    }
    // The simple model settles at I₀·(1 − θ)², here 1.3·0.8².
    EXPECT_NEAR(simple[3], 1.3 * 0.8 * 0.8, 1e-9);
    // m = M = V = 1: a = 2, b = 10, c = 4, so t → ∞ gives I0·(1 − θ/2·atan(1/2))².
    EXPECT_NEAR(full[3], 1.3 * std::pow(1 - 0.1 * std::atan(0.5), 2), 1e-9);
}

TEST(Models, ShenGeometryBinding) {
    // Given m = 2 alone, the geometry comes out as m = 2, M = 2, V = 1.
    const auto bound = ve::make_shen_full(2.0);
    ASSERT_TRUE(bound.geometry());
    EXPECT_EQ(*bound.geometry(), (ve::ShenGeometry{2.0, 2.0, 1.0}));
    EXPECT_EQ(*ve::make_shen_full(1.5, 3.0, 0.5).geometry(), (ve::ShenGeometry{1.5, 3.0, 0.5}));
    const std::vector<double> t = {0.001, 0.01, 0.1};
    expect_same(bound(t, std::vector<double>{1.0, 0.3, 0.02}), ve::m_thermal_lens_shen_full(t, 1.0, 0.3, 0.02, 2, 2, 1));
    // Equality takes the geometry into account: two full Shen models with different geometries are
    // different functions.
    EXPECT_NE(bound, ve::make_shen_full(1.0));
}

namespace {

// Compares each column with (f(p + h) − f(p − h))/2h, moving one parameter at a time. The step is
// 10⁻⁶ for parameters up to 1 in size and grows with larger ones, 4·10⁻⁶ for a value of 4. Points
// must stay off kinks, since a step across one would average two slopes. The caller's matrix has
// one row per sample and one column per parameter.
void expect_jacobian_matches_differences(const ve::ModelFunction& f, const std::vector<double>& x,
                                         const std::vector<double>& p) {
    Eigen::MatrixXd jac(static_cast<Eigen::Index>(x.size()), static_cast<Eigen::Index>(p.size()));
    f.jacobian(x, p, jac);
    for (std::size_t j = 0; j < p.size(); ++j) {
        auto up = p, down = p;
        const double h = 1e-6 * std::max(1.0, std::abs(p[j]));
        up[j] += h;
        down[j] -= h;
        const auto fu = f(x, up), fd = f(x, down);
        for (std::size_t i = 0; i < x.size(); ++i) {
            const double analytic = jac(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
            EXPECT_NEAR(analytic, (fu[i] - fd[i]) / (2 * h), 1e-6 * (1 + std::abs(analytic)))
                << f.name() << " param " << j << " x " << x[i];
        }
    }
}

}  // namespace

TEST(Models, AnalyticJacobiansMatchDifferences) {
    // Times run from well below to well above the time constants of 0.004 to 0.01, covering the
    // start, the bend and the plateau.
    const std::vector<double> t = {0.0005, 0.003, 0.02, 0.07, 0.2};
    const std::pair<ve::ModelFunction, std::vector<double>> cases[] = {
        {ve::ModelFunction(ve::ModelId::thermal_lens), {1.1, -0.3, 0.004}},
        {ve::ModelFunction(ve::ModelId::thermal_lens_offset), {0.9, 0.2, 0.01, 0.05}},
        {ve::make_shen_full(1.3, 4.0, 2.0), {1.0, 0.4, 0.006}},
    };
    for (const auto& [f, p] : cases) {
        ASSERT_TRUE(f.has_jacobian());
        expect_jacobian_matches_differences(f, t, p);
    }
}


// Every catalogue model that brings its own Jacobian, at a smooth point away from its guards, and
// then where guards, signs or clipping shape the model.
TEST(Models, CatalogueJacobiansMatchDifferences) {
    const std::vector<double> x = {0.15, 0.6, 1.2, 1.9, 2.7};
    for (const auto& entry : ve::catalogue()) {
        const auto f = *ve::model_by_name(entry.name);
        if (!f.has_jacobian()) continue;
        std::vector<double> p(f.param_count());
        // Each parameter gets its own positive value, 0.6, 0.97, 1.34 and so on, so columns for
        // two amplitudes or two widths do not coincide by symmetry.
        for (std::size_t j = 0; j < p.size(); ++j) p[j] = 0.6 + 0.37 * static_cast<double>(j);
        expect_jacobian_matches_differences(f, x, p);
    }
    struct Case { const char* name; std::vector<double> p; std::vector<double> x; };
    // Negative widths check that the derivative carries the sign lost in the absolute value; x ≤ 0
    // reaches the replaced or zeroed branches of the log-normal, power-law and Hill models.
    const Case cases[] = {
        {"Pseudo-Voigt", {1.5, 0.4, 0.8, -0.6, 0.3}, {-2.0, -0.3, 0.4, 1.1, 3.0}},
        {"Log-Normal", {2.0, 0.3, -0.5}, {-1.0, 0.0, 0.4, 1.3, 4.0}},
        {"Lei de Potência", {1.7, 1.4, -0.3}, {-2.0, -0.4, 0.0, 0.5, 3.0}},
        {"Lei de Potência", {-0.8, -0.6, 0.2}, {-3.0, -1.0, 0.0, 0.8, 2.0}},
        {"Hill (Cooperatividade)", {2.5, -1.5, 2.2}, {-1.0, 0.0, 0.7, 1.5, 4.0}},
        {"Hill (Cooperatividade)", {1.2, 0.8, 0.6}, {-2.0, 0.3, 1.0, 2.0, 9.0}},
        {"Senoidal", {-1.3, 4.0, -2.5, 0.4}, {-3.0, -0.5, 0.0, 1.7, 6.0}},
        {"Oscilação Amortecida", {1.4, -3.0, 2.5, 0.7, -0.2}, {-2.0, 0.0, 0.9, 2.2, 5.0}},
        {"Oscilação Amortecida", {0.9, 0.05, 6.0, -1.0, 0.1}, {0.0, 0.01, 0.05, 0.2, 1.0}},
    };
    for (const auto& c : cases) {
        const auto f = *ve::model_by_name(c.name);
        ASSERT_TRUE(f.has_jacobian()) << c.name;
        expect_jacobian_matches_differences(f, c.x, c.p);
    }
}

// A time constant near 0 leaves the exponential at 0 past x = 0 and the Jacobian finite.
TEST(Models, ExponentialJacobiansWithAVanishingTime) {
    // With τ = 10⁻³⁰⁰, τ² underflows to 0, so a derivative formed plainly as exp(−x/τ)·x/τ² would
    // be 0·∞, a NaN. The points take in x = 0, where the exponential is still 1, and a very large
    // x.
    const std::vector<double> x = {0.0, 0.02, 1.0, 1e10};
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"Exp. Decaimento", {2.0, 1e-300, 0.5}},
        {"Exp. Crescimento", {2.0, 1e-300, 0.5}},
        {"Duplo Exponencial", {2.0, 1e-300, 1.0, 1e-250}},
        {"Oscilação Amortecida", {2.0, 1e-300, 0.3, 0.05, 1.1}},
    };
    for (const auto& [name, p] : cases) {
        const auto f = *ve::model_by_name(name);
        Eigen::MatrixXd jac(static_cast<Eigen::Index>(x.size()), static_cast<Eigen::Index>(p.size()));
        f.jacobian(x, p, jac);
        EXPECT_TRUE(jac.allFinite()) << name;
        // Row 1 is x = 0.02 and column 1 is the vanishing time constant in all four models; the
        // exponential has died out there, so its slope must be exactly 0.
        EXPECT_EQ(jac(1, 1), 0.0) << name;
    }
}

TEST(Models, AnyParametersGiveAValue) {
    const std::vector<double> extreme = {0.0, -1e300, 1e300, std::nan(""), 1e-300};
    for (const auto& entry : ve::catalogue()) {
        const auto f = *ve::model_by_name(entry.name);
        // The parameter count modulo 5 selects one extreme for the whole vector: two parameters
        // are both 10³⁰⁰, three are all NaN. Only the absence of an exception is checked; the
        // values may be NaN or infinite.
        const std::vector<double> p(f.param_count(), extreme[f.param_count() % extreme.size()]);
        EXPECT_NO_THROW(f(kX, p)) << entry.name;
    }
}

// Fits run on several threads at once: every model, evaluated and differentiated on arrays of
// other lengths by each thread, gives each thread exactly what it gives alone.
TEST(Models, ConcurrentEvaluationsMatchSerialOnes) {
    // One thread's input and results. Each thread writes only to its own element, so no lock is
    // needed.
    struct Work {
        std::vector<double> x;
        std::vector<std::vector<double>> values, columns;
    };
    auto params_of = [](const ve::ModelFunction& f) {
        std::vector<double> p(f.param_count());
        for (std::size_t j = 0; j < p.size(); ++j) p[j] = 0.8 + 0.29 * static_cast<double>(j);
        return p;
    };
    auto run = [&](Work& w) {
        // Results are cleared first because the same Work is run many times; otherwise they would
        // pile up and never equal the single serial pass.
        w.values.clear();
        w.columns.clear();
        for (const auto& entry : ve::catalogue()) {
            const auto f = *ve::model_by_name(entry.name);
            const auto p = params_of(f);
            w.values.push_back(f(w.x, p));
            if (!f.has_jacobian()) continue;
            Eigen::MatrixXd jac(static_cast<Eigen::Index>(w.x.size()), static_cast<Eigen::Index>(p.size()));
            f.jacobian(w.x, p, jac);
            // Eigen stores the matrix column by column in one block, so this copies the whole
            // Jacobian into a vector that compares with ==.
            w.columns.emplace_back(jac.data(), jac.data() + jac.size());
        }
    };
    constexpr int kThreads = 4;
    std::vector<Work> serial(kThreads), parallel(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // Lengths are 301, 418, 535 and 652, so working storage shared between threads would be
        // resized or overwritten by a neighbour and show up as a mismatch.
        const std::size_t n = 301 + 117 * static_cast<std::size_t>(t);
        for (std::size_t i = 0; i < n; ++i) serial[t].x.push_back(-1.0 + 6.0 * static_cast<double>(i) / n);
        parallel[t].x = serial[t].x;
        // The reference is computed before any thread starts, so nothing runs beside it.
        run(serial[t]);
    }
    std::vector<std::thread> threads;
    // Plain ints, as the packed bits of a vector<bool> would make threads write to the same byte.
    std::vector<int> mismatches(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                run(parallel[t]);
                // The comparison is exact, without tolerance. A NaN would also count as a
                // mismatch, since it never equals itself.
                if (parallel[t].values != serial[t].values || parallel[t].columns != serial[t].columns) ++mismatches[t];
            }
        });
    }
    // Joining comes before the counts are read, which makes the threads' writes visible here and
    // keeps the assertions on the main thread.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}
