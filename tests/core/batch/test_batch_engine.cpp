/*
 * Checks batch fitting: samples come in from files or vectors, fit_all puts them through one
 * model, and each sample then holds its parameters, labels and derived quantities or the reason it
 * has no fit. Curves computed from known parameters supply most of the expected numbers, and short
 * fixture files cover the import. fit_all can be called again on the same batch, and the tests
 * rely on the new outcome replacing the old one and on cycle averaging starting from the data as
 * added. An ExperimentalEngine is passed to the batch and is declared first, so it outlives it.
 */
#include "core/batch/batch_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include "support/samples.h"

using namespace velorim::batch;
using velorim::experimental::ExperimentalEngine;
using velorim::experimental::find_derived;

namespace {

const std::string kDir = VELORIM_FIXTURES_DIR "/exp3/batch/";

// A missing key and a value that isn't a number both give NaN. NaN fails EXPECT_EQ and EXPECT_NEAR
// alike, so neither case can pass for a result.
double derived_number(const SampleResult& s, const std::string& key) {
    const auto* v = find_derived(s.derived, key);
    return v && std::holds_alternative<double>(*v) ? std::get<double>(*v) : std::nan("");
}

using velorim::test_support::linspace;

// I(t) of the simple Shen model.
std::vector<double> shen(const std::vector<double>& t, double ip, double theta, double tc) {
    std::vector<double> y;
    for (const double ti : t) {
        // The lower bound on the time allows t = 0, where the tests start: the quotient becomes
        // huge, s becomes 1 and the curve starts at ip.
        const double s = 1.0 - theta / (1.0 + 2.0 * tc / std::max(ti, 1e-30));
        y.push_back(ip * s * s);
    }
    return y;
}

}  // namespace

TEST(BatchEngine, SamplesFromFilesTakeChannelFallbacksAndFileNameLabels) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    const SampleResult& a = batch.add_from_file(kDir + "sub/amostra_01.txt");
    EXPECT_EQ(a.label, "amostra_01");
    EXPECT_EQ(a.x, (std::vector<double>{1, 2, 3, 4}));  // sorted by x
    EXPECT_EQ(a.y, (std::vector<double>{10, 20, 30, 40}));
    // y position 5 on two channels: the last channel; x position 5: the first.
    EXPECT_EQ(batch.add_from_file(kDir + "a.b.csv", std::nullopt, 0, 5).y, (std::vector<double>{1.5, 2.5, 3.5}));
    const SampleResult& swapped = batch.add_from_file(kDir + "a.b.csv", "", 5, 0);
    // An empty label counts as none, and only the last extension is cut from the file name:
    // a.b.csv becomes a.b.
    EXPECT_EQ(swapped.label, "a.b");
    EXPECT_EQ(swapped.x, (std::vector<double>{0.5, 1.5, 2.5}));
    // Position 5 for x falls back to the first channel and position 0 for y is that same channel,
    // so both hold the same numbers.
    EXPECT_EQ(swapped.y, swapped.x);
    EXPECT_EQ(batch.add_from_file(kDir + "a.b.csv", "mistura 3").label, "mistura 3");
    EXPECT_EQ(batch.n(), 4u);
    try {
        batch.add_from_file(kDir + "vazio.txt");
        FAIL() << "no error";
    } catch (const velorim::Error& e) {
        EXPECT_STREQ(e.what(), "Falha na Extração de Dados: Arquivo sem dados (X,Y) extraíveis.");
    }
    // The failed import must leave no half-filled sample behind, so the count stays at the four
    // added before.
    EXPECT_EQ(batch.n(), 4u);
    batch.clear();
    EXPECT_EQ(batch.n(), 0u);
}

TEST(BatchEngine, GeneralFitsStoreLabelsAndDerivedQuantitiesOrTheirFailure) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    const auto x = linspace(-5, 5, 201);
    std::vector<double> gauss;
    for (const double v : x) gauss.push_back(3.0 * std::exp(-(v - 0.5) * (v - 0.5) / (2 * 0.8 * 0.8)));
    batch.add_sample("g", x, gauss);
    batch.add_sample("um ponto", std::vector<double>{1.0}, std::vector<double>{2.0});
    std::vector<double> with_nan = gauss;
    // Whether a fit gets past one NaN is left open: the check further down asks only that the
    // sample ends with a fit or with an error.
    with_nan[17] = std::nan("");
    batch.add_sample("com NaN", x, with_nan);
    batch.fit_all("Gaussiano");
    const SampleResult& g = batch.samples[0];
    ASSERT_TRUE(g.has_fit()) << g.error.value_or("");
    EXPECT_EQ(*g.model, "Gaussiano");
    EXPECT_EQ(*g.plabels, (std::vector<std::string>{"A", "μ", "σ"}));
    // A Gaussian's full width at half maximum is 2·√(2·ln 2) · σ ≈ 2.3548 · σ, here 1.8838 for σ =
    // 0.8.
    EXPECT_NEAR(derived_number(g, "FWHM"), 2.3548 * 0.8, 1e-6);
    EXPECT_NEAR(derived_number(g, "x0"), 0.5, 1e-6);
    // x_raw is filled even though nothing was averaged, so it can be read after either kind of
    // run.
    EXPECT_EQ(g.x_raw, x);
    EXPECT_FALSE(g.averaged);
    const SampleResult& one = batch.samples[1];
    EXPECT_FALSE(one.has_fit());
    ASSERT_TRUE(one.error.has_value());
    EXPECT_EQ(*one.error, "ajuste não convergiu");
    const SampleResult& holes = batch.samples[2];
    EXPECT_TRUE(holes.has_fit() || holes.error.has_value());

    // A fit type that fits nothing: every sample records the failure, and the earlier fit goes.
    batch.fit_all("Nenhum");
    for (const auto& s : batch.samples) {
        EXPECT_FALSE(s.has_fit());
        EXPECT_EQ(s.error.value_or(""), "ajuste não convergiu");
    }
}

TEST(BatchEngine, DerivedQuantitiesOfTheGeneralModels) {
    // One list serves for all the models: p[1] is read as the centre or the decay time and p[2] as
    // the width. The negative width shows that widths use its absolute value, |-0.5| · 2.3548 and
    // 2 · |-0.5| = 1, while the centre and tau keep the sign of p[1].
    const std::vector<double> p = {2.0, -3.0, -0.5, 0.25, 0.1};
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, double>> keys;
    };
    const std::vector<Case> cases = {
        {"Gaussiano", {{"FWHM", 2.3548 * 0.5}, {"x0", -3.0}}},
        {"Lorentziano", {{"FWHM", 1.0}, {"x0", -3.0}}},
        {"Pseudo-Voigt", {{"x0", -3.0}}},
        {"Exp. Decaimento", {{"tau", -3.0}}},
        {"Duplo Exponencial", {{"tau", -3.0}}},
        {"Exp. Esticada (KWW)", {{"tau", -3.0}}},
        {"Linear", {}},
    };
    for (const auto& c : cases) {
        const DerivedMap d = BatchEngine::_derive(c.name, p);
        ASSERT_EQ(d.size(), c.keys.size()) << c.name;
        for (std::size_t i = 0; i < d.size(); ++i) {
            // Compared by position, so the order of the derived quantities counts as well as their
            // names.
            EXPECT_EQ(d[i].first, c.keys[i].first);
            EXPECT_NEAR(std::get<double>(d[i].second), c.keys[i].second, 1e-12);
        }
    }
    // With a single parameter there is no p[1] to read, and the result is an empty map.
    EXPECT_TRUE(BatchEngine::_derive("Exp. Decaimento", std::vector<double>{1.0}).empty());
}

TEST(BatchEngine, ThermalLensFitsAddDiffusivityOnlyForANonZeroBeam) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    const auto t = linspace(0, 0.1, 400);
    batch.add_sample("tl", t, shen(t, 1.0, 0.1, 0.005));
    batch.fit_all("Lente Térmica (Shen)", 1e-4);
    const SampleResult& s = batch.samples[0];
    ASSERT_TRUE(s.has_fit()) << s.error.value_or("");
    EXPECT_EQ(*s.plabels, (std::vector<std::string>{"I_p", "θ", "tc"}));
    EXPECT_NEAR((*s.popt)[1], 0.1, 1e-4);
    // D = w² / (4·tc), with the beam radius w = 1e-4 passed to fit_all. For tc = 0.005 that is
    // 1e-8 / 0.02 = 5e-7.
    EXPECT_NEAR(derived_number(s, "D"), 1e-8 / (4.0 * (*s.popt)[2]), 1e-15);
    batch.fit_all("Lente Térmica (Shen)", 0.0);
    // The second run must also drop the D that the first one stored, not just skip computing it.
    EXPECT_EQ(find_derived(batch.samples[0].derived, "D"), nullptr);
}

TEST(BatchEngine, FullGeometryReadsTheGeometryAndRejectsText) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    const auto t = linspace(0, 0.1, 300);
    batch.add_sample("tl", t, shen(t, 1.0, 0.1, 0.005));
    // The geometry entries decide the model: Linear is asked for, yet the full Shen model is
    // fitted. The entries are text, a blank M takes the value of m, and V, which isn't given,
    // becomes 1.
    batch.fit_all("Linear", std::nullopt, false, std::nullopt, ShenGeometryEntries{{"m", "2.5"}, {"M", " "}});
    const SampleResult& s = batch.samples[0];
    ASSERT_TRUE(s.has_fit()) << s.error.value_or("");
    EXPECT_EQ(*s.model, "Lente Térmica (Shen Completo)");
    EXPECT_EQ(*s.plabels, (std::vector<std::string>{"I₀", "θ", "tc"}));
    EXPECT_EQ(derived_number(s, "m"), 2.5);
    EXPECT_EQ(derived_number(s, "M"), 2.5);  // empty M takes m
    EXPECT_EQ(derived_number(s, "V"), 1.0);
    // A copy, so that the comparison at the end still has the old numbers if the batch changes its
    // own.
    const std::vector<double> before = *s.popt;
    EXPECT_THROW(batch.fit_all("Lente Térmica (Shen Completo)", std::nullopt, false, std::nullopt,
                               ShenGeometryEntries{{"V", "um"}}),
                 velorim::Error);
    EXPECT_EQ(*batch.samples[0].popt, before);  // untouched
}

TEST(BatchEngine, CycleAveragingReplacesTheDataOrRecordsWhyNot) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    // Six chopper periods: the lens forms over the first half and relaxes at once.
    std::vector<double> t, y;
    const std::size_t per = 400;
    for (std::size_t i = 0; i < 6 * per; ++i) {
        // A period is 400 samples of 1e-4, or 0.04. During the first 0.02 the lens decays from 1,
        // and for the rest of the period the signal is back at 1.
        const double phase = static_cast<double>(i % per) * 1e-4;
        t.push_back(static_cast<double>(i) * 1e-4);
        y.push_back(phase < 0.02 ? shen({phase}, 1.0, 0.1, 0.002)[0] : 1.0);
    }
    batch.add_sample("ciclos", t, y);
    // A straight ramp never repeats, so no period can be found in it.
    batch.add_sample("rampa", linspace(0, 1, 300), linspace(0, 1, 300));
    batch.fit_all("Lente Térmica (Shen)", std::nullopt, true, 4);
    const SampleResult& c = batch.samples[0];
    ASSERT_TRUE(c.averaged);
    // Six periods are recorded and four are asked for, so the count shows that the argument is
    // followed.
    EXPECT_EQ(c.n_cycles, 4u);
    EXPECT_NEAR(c.period, 0.04, 1e-12);
    EXPECT_EQ(c.x_raw, t);
    // There is one standard deviation for each point of the averaged curve.
    EXPECT_EQ(c.y.size(), c.y_std.size());
    // The averaged decay starts at the beginning of a period, where the curve is exactly ip = 1.
    EXPECT_DOUBLE_EQ(c.y[0], 1.0);
    EXPECT_EQ(batch.samples[1].error.value_or(""),
              "média das quedas falhou: Não foi possível detectar períodos no sinal.\n"
              "Verifique se o sinal possui ciclos repetitivos.");
    // A second run averages the data as added, not the decay of the first run.
    batch.fit_all("Lente Térmica (Shen)", std::nullopt, true, 4);
    EXPECT_TRUE(batch.samples[0].averaged);
    EXPECT_EQ(batch.samples[0].x_raw, t);
}

TEST(BatchEngine, DegenerateSamplesFailPerSampleInEveryFitPath) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    const double nan = std::nan("");
    batch.add_sample("vazia", std::vector<double>{}, std::vector<double>{});
    batch.add_sample("um ponto", std::vector<double>{0.5}, std::vector<double>{2.0});
    // Twenty values at one single time: the record has enough points, but no spread in x.
    batch.add_sample("tempo único", std::vector<double>(20, 1.0), linspace(1, 2, 20));
    batch.add_sample("só NaN", linspace(0, 1, 20), std::vector<double>(20, nan));
    for (const char* fit_type : {"Gaussiano", "Ajuste Inteligente (IA)", "Lente Térmica + Offset", "Lente Térmica (Shen Completo)"}) {
        for (const bool average : {false, true}) {
            // The same batch goes through all eight combinations, so an outcome left over from the
            // run before would show up as a fit together with an error.
            batch.fit_all(fit_type, 1e-4, average);
            // Either a fit with a number for R² or the reason there is none, never both or neither.
            for (const auto& s : batch.samples) {
                // Inequality of two truth values is an exclusive or.
                EXPECT_NE(s.has_fit(), s.error.has_value()) << fit_type << " / " << s.label;
                if (s.has_fit()) {
                    // A lone point has no spread in y, and the usual 1 - residual / total would
                    // divide by zero there, so a fit counts only with a finite R².
                    EXPECT_TRUE(s.r2 && std::isfinite(*s.r2)) << fit_type << " / " << s.label;
                }
            }
            // The empty sample and the one with nothing but NaN offer no usable point and must
            // fail in each run. The other two may end either way.
            EXPECT_TRUE(batch.samples[0].error.has_value()) << fit_type;
            EXPECT_TRUE(batch.samples[3].error.has_value()) << fit_type;
        }
    }
}
