/*
 * Exercises the fitting entry point from its parts up to whole searches. The scripted tests drive
 * the priority order and the search loop without any numerical fitting, by handing the search a
 * table of R² values in place of real fits. The later tests send synthetic curves through
 * `apply_fit`, by model name or by one of the two search names, and check the R² reached and what
 * happens when no fit is possible. Model orders are compared as lists of names, with the registry
 * order as the reference.
 */
#include "core/experimental/fitting/fitting.h"
#include "core/experimental/fitting/models.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <vector>
#include "support/samples.h"

namespace ve = velorim::experimental;

namespace {

using velorim::test_support::linspace;

std::vector<std::string> names_of(const std::vector<ve::ModelId>& models) {
    std::vector<std::string> names;
    for (const ve::ModelId id : models) names.emplace_back(ve::model_name(id));
    return names;
}

std::vector<std::string> registry_names() { return names_of(ve::_all_models()); }

// The lookup result is dereferenced unchecked, so each name must be spelled as the catalogue has
// it, accents included.
std::vector<ve::ModelId> ids_of(const std::vector<std::string>& names) {
    std::vector<ve::ModelId> ids;
    for (const auto& name : names) ids.push_back(ve::model_by_name(name)->id());
    return ids;
}

// A fake trial fit that answers from a table of R² values and records what it was asked (from
// whichever thread asks).
struct ScriptedFits {
    // A model missing from the table counts as a failed fit; a NaN entry is a fit that succeeded
    // but has no usable R².
    std::map<std::string, double> r2;
    // Entries stand in the order the calls arrived, which can vary when several threads ask, so
    // only the count is worth asserting.
    std::vector<std::string> asked{};
    // Guards `asked` alone. The table is only read once the search is running, so it needs no
    // lock.
    std::mutex mutex{};
    // The returned function captures `this`, so the object must outlive each search that uses it.
    ve::TrialFit fn() {
        return [this](ve::ModelId id) -> std::optional<ve::ParamsAndR2> {
            const std::string name(ve::model_name(id));
            {
                const std::lock_guard lock(mutex);
                asked.push_back(name);
            }
            const auto it = r2.find(name);
            if (it == r2.end()) return std::nullopt;
            // The single parameter is a filler whatever the model, so a result from a scripted
            // search can be checked for name and R² but its curve must not be evaluated.
            return ve::ParamsAndR2{{1.0}, it->second};
        };
    }
};

}  // namespace

TEST(Fitting, RegistryHoldsTheTwentyFiveGeneralModels) {
    const auto names = registry_names();
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names.front(), "Linear");
    EXPECT_EQ(names.back(), "Lente Térmica + Offset");
}

TEST(Fitting, FormatResultIsExact) {
    EXPECT_EQ(ve::format_result("Linear", std::vector<double>{2, 1}, 0.99),
              "Modelo: Linear\nR² = 0.990000\n──────────────────────────────\n  a = 2.00000e+00\n  b = 1.00000e+00");
    // A name the catalogue does not know gets numbered labels p0, p1, and so on. Values are
    // rounded to five decimals of the mantissa: 12345.678 becomes 1.23457e+04.
    EXPECT_EQ(ve::format_result("Meu modelo", std::vector<double>{-1.5e-7, 3, 12345.678}, 1.0),
              "Modelo: Meu modelo\nR² = 1.000000\n──────────────────────────────\n"
              "  p0 = -1.50000e-07\n  p1 = 3.00000e+00\n  p2 = 1.23457e+04");
    // Labels and values of different lengths stop with the shorter list.
    EXPECT_EQ(ve::format_result("Gaussiano", std::vector<double>{1, 2}, 0.5),
              "Modelo: Gaussiano\nR² = 0.500000\n──────────────────────────────\n  A = 1.00000e+00\n  μ = 2.00000e+00");
    // Here there are more values than labels: the third value, 7, is dropped.
    EXPECT_EQ(ve::format_result("Linear", std::vector<double>{1e300, -1e-300, 7}, -12.25),
              "Modelo: Linear\nR² = -12.250000\n──────────────────────────────\n  a = 1.00000e+300\n  b = -1.00000e-300");
}

TEST(Fitting, PriorityOrders) {
    const auto models = ve::_all_models();
    // A signature with no flag set must leave the registry order untouched.
    EXPECT_EQ(names_of(ve::_priority({}, models)), registry_names());

    // With both flags set, the two thermal-lens forms go ahead of the exponential family.
    ve::SignalSignature tl_exp;
    tl_exp.tl_like = tl_exp.exp_like = tl_exp.monotonic = true;
    const auto order = names_of(ve::_priority(tl_exp, models));
    ASSERT_EQ(order.size(), 25u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
              (std::vector<std::string>{"Lente Térmica (Shen)", "Lente Térmica + Offset", "Exp. Decaimento",
                                        "Exp. Crescimento", "Exp. Esticada (KWW)", "Duplo Exponencial"}));
    // A promoted model must be moved, not copied: a second entry would have it fitted twice in one
    // search.
    EXPECT_EQ(std::count(order.begin(), order.end(), "Exp. Decaimento"), 1);
    EXPECT_EQ(order[6], "Linear");

    // `set` raises flags on a fresh signature, and `head` holds just the start of the expected
    // order. Adding `heavy_tail` to a symmetric single peak, for example, moves Lorentziano to
    // first place and Gaussiano to fourth.
    struct Case { std::function<void(ve::SignalSignature&)> set; std::vector<std::string> head; };
    const Case cases[] = {
        {[](auto& s) { s.single_peak = s.symmetric = true; }, {"Gaussiano", "Pseudo-Voigt", "Lorentziano", "Linear"}},
        {[](auto& s) { s.single_peak = s.symmetric = s.heavy_tail = true; }, {"Lorentziano", "Pseudo-Voigt", "Fano", "Gaussiano"}},
        {[](auto& s) { s.single_peak = true; }, {"Gaussiano", "Lorentziano", "Quadrático", "Fano", "Linear"}},
        {[](auto& s) { s.oscillatory = s.multi_peak = true; },
         {"Senoidal", "Oscilação Amortecida", "Duplo Gaussiano", "Duplo Lorentziano", "Linear"}},
        {[](auto& s) { s.sigmoid_like = s.monotonic = true; },
         {"Sigmoide", "Tangente Hiperbólica", "Função Erro (Erf)", "Linear", "Lei de Potência", "Cúbico", "Quadrático"}},
        {[](auto& s) { s.all_positive = s.monotonic = true; },
         {"Linear", "Lei de Potência", "Cúbico", "Hill (Cooperatividade)", "Hipérbole (Michaelis)", "Log-Normal", "Quadrático"}},
    };
    for (const auto& c : cases) {
        ve::SignalSignature sig;
        c.set(sig);
        const auto got = names_of(ve::_priority(sig, models));
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(c.head.size())), c.head);
        // The tail is not pinned, but its length shows that reordering neither drops nor adds an
        // entry.
        EXPECT_EQ(got.size(), 25u);
    }
}

TEST(Fitting, SearchStopsEarlyAndKeepsTheFirstOfEqualBests) {
    const std::vector<ve::ModelId> order = ids_of({"Gaussiano", "Lorentziano", "Pseudo-Voigt", "Linear"});
    ScriptedFits early{{{"Gaussiano", 0.9985}, {"Lorentziano", 0.9999}}};
    // 0.9985 is already above the 0.998 threshold, so the search settles on the first model in the
    // order.
    auto best = ve::search_models(order, early.fn(), 0.998);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->name, "Gaussiano");  // a better Lorentziano later in the order does not count

    // A failed fit does not stop the search; 0.998 itself does not stop it.
    ScriptedFits later{{{"Lorentziano", 0.998}, {"Pseudo-Voigt", 0.99801}, {"Linear", 1.0}}};
    // Gaussiano is absent and fails, Lorentziano only equals the threshold, and Pseudo-Voigt at
    // 0.99801 passes it, so Linear's perfect 1.0 is never considered.
    best = ve::search_models(order, later.fn(), 0.998);
    EXPECT_EQ(best->name, "Pseudo-Voigt");

    // The NaN comes first on purpose: comparisons with NaN are false, so if it were kept as the
    // best so far, no later model could replace it. The tie at 0.5 then goes to the earlier model.
    ScriptedFits ties{{{"Gaussiano", std::nan("")}, {"Lorentziano", 0.5}, {"Pseudo-Voigt", 0.5}, {"Linear", 0.2}}};
    best = ve::search_models(order, ties.fn(), std::nullopt);
    EXPECT_EQ(best->name, "Lorentziano");
    // Without a threshold nothing ends the search early, so all four models must have been tried.
    EXPECT_EQ(ties.asked.size(), 4u);
    EXPECT_EQ(best->func.name(), "Lorentziano");

    ScriptedFits none{{}};
    EXPECT_FALSE(ve::search_models(order, none.fn(), 0.998));
    // A fit whose R² is NaN can never be the winner, even when it is the only one.
    ScriptedFits only_nan{{{"Linear", std::nan("")}}};
    EXPECT_FALSE(ve::search_models(order, only_nan.fn(), std::nullopt));
}

TEST(Fitting, FitTypesThatFitNothing) {
    // The data are a perfect straight line, so an empty result can only come from the fit type.
    const auto x = linspace(0, 1, 20);
    for (const char* type : {"Nenhum", "Lente Térmica (Shen Completo)", "──── Modelos ────", ""}) {
        EXPECT_FALSE(ve::apply_fit(x, x, type)) << type;
    }
}

// With constant y the total sum of squares is zero and 1 − SS_res/SS_tot is undefined; the
// convention checked here is exactly 0, even for a perfect fit.
TEST(Fitting, ConstantSignalGivesZeroR2) {
    const auto x = linspace(1, 5, 30);
    const std::vector<double> y(30, 2.5);
    for (const char* type : {"Linear", "Gaussiano", "Automático (Melhor Ajuste)"}) {
        const auto fit = ve::apply_fit(x, y, type);
        ASSERT_TRUE(fit) << type;
        EXPECT_EQ(fit->r2, 0.0) << type;
    }
    // With every R² at 0 the models tie, and the first of equals is Linear, which heads the
    // registry.
    EXPECT_EQ(ve::apply_fit(x, y, "Automático (Melhor Ajuste)")->name, "Linear");
}

TEST(Fitting, FailedFitsGiveAllAbsent) {
    // Non-finite samples and too few samples make every fit fail.
    auto x = linspace(0, 1, 30);
    auto y = linspace(0, 1, 30);
    y[7] = std::nan("");
    for (const char* type : {"Gaussiano", "Automático (Melhor Ajuste)", "Ajuste Inteligente (IA)"}) {
        EXPECT_FALSE(ve::apply_fit(x, y, type)) << type;
    }
    const std::vector<double> two = {1.0, 2.0};
    // Two samples cannot fix three parameters, but they do fix the two of a line, here with slope
    // 1.
    EXPECT_FALSE(ve::apply_fit(two, two, "Quadrático"));
    const auto linear = ve::apply_fit(two, two, "Linear");
    ASSERT_TRUE(linear);
    EXPECT_NEAR(linear->popt[0], 1.0, 1e-9);
    // The smart fit cannot read a signature from one sample: the error reaches the caller.
    const std::vector<double> one = {1.0};
    // Callers of the smart fit must therefore be ready for an exception as well as an empty
    // result.
    EXPECT_THROW(ve::apply_fit(one, one, "Ajuste Inteligente (IA)"), velorim::Error);
}

// Two evaluations cannot even take one difference Jacobian: every model then fails, whether
// fitted alone, searched, or searched on a thinned copy (6001 samples, thinned from 0 up).
TEST(Fitting, EveryModelFitsWithinTheEvaluationsGiven) {
    const auto x = linspace(-5, 5, 6001);
    std::vector<double> y;
    // A Gaussian of height 3 at 0.5 with width 1.2 and no noise, so R² can come within 1e-9 of 1
    // even when the search ran on a thinned copy.
    for (const double v : x) y.push_back(3.0 * std::exp(-(v - 0.5) * (v - 0.5) / (2 * 1.2 * 1.2)));
    for (const char* type : {"Gaussiano", "Automático (Melhor Ajuste)"}) {
        for (const std::size_t thin_above : {ve::kThinAbove, std::size_t{0}}) {
            SCOPED_TRACE(testing::Message() << type << ", thinned above " << thin_above);
            const auto fit = ve::apply_fit(x, y, type, thin_above);
            ASSERT_TRUE(fit);
            EXPECT_GT(fit->r2, 1 - 1e-9);
            EXPECT_FALSE(ve::apply_fit(x, y, type, thin_above, 2));
        }
    }
}

TEST(Fitting, SmartFitPicksTheGeneratingModel) {
    // Ranges chosen so that the signature leads to the model: a positive monotonic signal reads as
    // a thermal-lens transient, whose offset form then fits it above 0.998 first.
    struct Case { const char* model; double x0, x1; std::vector<double> params; };
    const Case cases[] = {
        {"Gaussiano", 0.1, 10, {3, 5, 0.8}},
        {"Lorentziano", 0.1, 10, {2, 5, 0.4}},
        {"Linear", -5, 5, {-0.7, 1}},
        {"Exp. Decaimento", 0, 10, {4, 1.5, 0.02}},
        {"Duplo Gaussiano", 0.1, 10, {2, 2, 1, 1.2, 6.5, 1}},
        {"Senoidal", 0, 10, {1.2, 0.6, 0.4, 0.1}},
        {"Tangente Hiperbólica", -10, 10, {1.5, 1.2, 0, -0.5}},
        {"Lente Térmica (Shen)", 4e-4, 0.2, {1, 0.1, 0.002}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const auto x = linspace(c.x0, c.x1, 300);
        const auto func = *ve::model_by_name(c.model);
        auto y = func(x, c.params);
        // The ripple is deterministic, so each run sees the same data, and small enough to leave
        // R² above 0.998.
        for (std::size_t i = 0; i < y.size(); ++i) y[i] += 1e-3 * std::sin(37.0 * static_cast<double>(i));
        const auto smart = ve::apply_fit(x, y, "Ajuste Inteligente (IA)");
        ASSERT_TRUE(smart);
        // The score of the generating curve itself against the rippled data. Another model may be
        // picked, provided its R² lies within 1e-4 of this one.
        const double truth_r2 = ve::_r2(y, func(x, c.params));
        if (smart->name != c.model) EXPECT_NEAR(smart->r2, truth_r2, 1e-4) << "picked " << smart->name;
        EXPECT_GT(smart->r2, 0.998);
    }
}

TEST(Fitting, AutomaticFitKeepsTheBestOfAll) {
    const auto x = linspace(0, 20, 500);
    std::vector<double> y;
    // The 0.3 offset is something the three-parameter Gaussiano cannot represent, so the obvious
    // model is not a perfect answer.
    for (const double v : x) y.push_back(4 * std::exp(-(v - 9) * (v - 9) / (2 * 1.8 * 1.8)) + 0.3);
    const auto best = ve::apply_fit(x, y, "Automático (Melhor Ajuste)");
    ASSERT_TRUE(best);
    for (const std::string& name : registry_names()) {
        const auto single = ve::apply_fit(x, y, name);
        // Models that fail alone or score NaN are skipped, since a comparison with NaN would fail.
        // There is no tolerance: the search may not score below any single fit.
        if (single && !std::isnan(single->r2)) EXPECT_LE(single->r2, best->r2) << name;
    }
}

TEST(Fitting, TrySignalsFailureWithAnError) {
    const std::vector<double> x = {1, 2, 3};
    // Five parameters on three samples. `_try` throws where `apply_fit` returns an empty result.
    EXPECT_THROW(ve::_try(*ve::model_by_name("Quártico"), x, x, std::vector<double>{0, 0, 0, 1, 0}), velorim::Error);
    const auto [popt, r2] = ve::_try(*ve::model_by_name("Linear"), x, x, std::vector<double>{0, 0});
    EXPECT_NEAR(r2, 1.0, 1e-12);
    EXPECT_EQ(ve::_r2(x, x), 1.0);
    // Constant data again: the residuals are 1 and −1, yet R² is 0 by convention and not minus
    // infinity.
    EXPECT_EQ(ve::_r2(std::vector<double>{2, 2}, std::vector<double>{1, 3}), 0.0);
}

TEST(Fitting, AwkwardDataGiveAResultOrNothing) {
    const auto x = linspace(0, 1, 40);
    std::vector<double> dup_x = x;
    // Each odd sample takes the x of the one before it, leaving 20 distinct positions, each with
    // two different y values.
    for (std::size_t i = 1; i < dup_x.size(); i += 2) dup_x[i] = dup_x[i - 1];
    std::vector<double> inf_y = linspace(1, 2, 40);
    inf_y[5] = INFINITY;
    // In the last case the squares of values near 1e300 overflow a double, so sums of squares
    // taken without scaling become infinite.
    struct Case { const char* what; std::vector<double> x, y; };
    const Case cases[] = {
        {"duplicate x", dup_x, linspace(3, 1, 40)},
        {"two samples", {1, 2}, {3, 1}},
        {"x all equal", std::vector<double>(40, 2.0), linspace(0, 1, 40)},
        {"infinite sample", x, inf_y},
        {"1e-300 to 1e300", linspace(1e-300, 1e300, 40), linspace(1e300, 1e-300, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* type : {"Ajuste Inteligente (IA)", "Automático (Melhor Ajuste)", "Gaussiano", "Lente Térmica + Offset"}) {
            const auto fit = ve::apply_fit(c.x, c.y, type);
            // Either outcome is accepted, but an exception fails the test, and a result must carry
            // exactly as many parameters as its model takes.
            if (fit) EXPECT_EQ(fit->popt.size(), fit->func.param_count());
        }
    }
}
