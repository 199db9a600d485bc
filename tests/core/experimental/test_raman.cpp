#include "core/experimental/raman/raman.h"
#include "core/experimental/raman/raman_peaks.h"
#include "base/cancellation.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

using namespace velorim::experimental;

namespace {

struct Spectrum {
    std::vector<double> x, y;
};

struct Line {
    double amplitude, centre, hwhm;
};

Spectrum lorentzians(const std::vector<Line>& lines, double base, std::size_t n, double x0, double x1) {
    Spectrum s;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = x0 + (x1 - x0) * static_cast<double>(i) / static_cast<double>(n - 1);
        double y = base;
        for (const auto& l : lines) y += l.amplitude * l.hwhm * l.hwhm / ((x - l.centre) * (x - l.centre) + l.hwhm * l.hwhm);
        s.x.push_back(x);
        s.y.push_back(y);
    }
    return s;
}

std::string failure_of_limited(const Spectrum& s, const DeconvolutionLimits& limits) {
    try {
        raman_deconvolution(s.x, s.y, 5, "Pseudo-Voigt", limits);
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return "(sem erro)";
}

std::string failure_of(const Spectrum& s, double n, const std::string& type) {
    try {
        raman_deconvolution(s.x, s.y, n, type);
    } catch (const velorim::Error& e) {
        return e.what();
    }
    return "(sem erro)";
}

// A fluorescence background with noise and a few lines, where the bounded fit of five
// pseudo-Voigt peaks spends its whole budget and the unbounded one converges to peaks outside
// the spectrum (x₀ −1888 with data from 120, negative widths and amplitudes).
Spectrum wandering_spectrum() {
    std::ifstream in(VELORIM_FIXTURES_DIR "/experimental/raman_unbounded_wanders.csv");
    Spectrum s;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream row(line);
        double x = 0, y = 0;
        char comma = 0;
        row >> x >> comma >> y;
        s.x.push_back(x);
        s.y.push_back(y);
    }
    return s;
}

}  // namespace

TEST(RamanDeconvolution, RecoversThreeOverlappingLorentzians) {
    const std::vector<Line> truth = {{1000, 480, 15}, {600, 515, 12}, {800, 560, 20}};
    const Spectrum s = lorentzians(truth, 20.0, 1001, 400.0, 650.0);
    const DeconvolutionResult r = raman_deconvolution(s.x, s.y, 3, "Lorentziano");
    ASSERT_EQ(r.params.size(), 9u);
    ASSERT_EQ(r.components.size(), 3u);
    const double tolerance = 0.001 * (s.x.back() - s.x.front());
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(r.params[3 * j + 1], truth[j].centre, tolerance) << j;
    EXPECT_GT(r.r2, 0.999);
    for (std::size_t i = 0; i < s.x.size(); i += 97)
        EXPECT_NEAR(r.total[i], r.components[0][i] + r.components[1][i] + r.components[2][i], 1e-9);
}

TEST(RamanDeconvolution, PeakCountIsClampedToOneThroughEight) {
    const Spectrum s = lorentzians({{100, 40, 3}, {60, 70, 4}}, 0.0, 200, 0.0, 100.0);
    struct Case {
        double requested;
        std::size_t peaks;
    };
    for (const Case c : {Case{0, 1}, Case{-4, 1}, Case{2.9, 2}, Case{12, 8}}) {
        const DeconvolutionResult r = raman_deconvolution(s.x, s.y, c.requested, "Gaussiano");
        EXPECT_EQ(r.components.size(), c.peaks) << c.requested;
        EXPECT_EQ(r.params.size(), 3 * c.peaks);
        EXPECT_EQ(r.labels.size(), c.peaks);
    }
}

TEST(RamanDeconvolution, StartIndexesMergeDetectedPeaksWithAnEvenSpacing) {
    // One clear peak at index 85 of 101 samples, three peaks asked: interior spacing 25, 50, 75
    // merged with 85 keeps the three lowest, so the detected peak is not a start.
    const Spectrum high = lorentzians({{100, 85, 2}}, 0.0, 101, 0.0, 100.0);
    EXPECT_EQ(deconvolution_start_indexes(high.y, 3), (std::vector<std::size_t>{25, 50, 75}));
    // At a low index the detected peak survives the merge.
    const Spectrum low = lorentzians({{100, 10, 2}}, 0.0, 101, 0.0, 100.0);
    EXPECT_EQ(deconvolution_start_indexes(low.y, 3), (std::vector<std::size_t>{10, 25, 50}));
    // Enough peaks: the highest n, in index order; closer than N/(3n) samples, the lower one goes.
    const Spectrum three = lorentzians({{50, 20, 1}, {100, 50, 1}, {80, 80, 1}, {90, 54, 1}}, 0.0, 101, 0.0, 100.0);
    EXPECT_EQ(deconvolution_start_indexes(three.y, 2), (std::vector<std::size_t>{50, 80}));
    // Few samples: the spacing repeats indexes, and the start list comes out shorter.
    const std::vector<double> tiny = {1, 2, 1};
    EXPECT_EQ(deconvolution_start_indexes(tiny, 8), (std::vector<std::size_t>{0, 1}));
}

TEST(RamanDeconvolution, FlatSpectrumFitsWithZeroRSquared) {
    Spectrum s = lorentzians({}, 0.0, 64, 0.0, 10.0);
    const DeconvolutionResult r = raman_deconvolution(s.x, s.y, 2, "Lorentziano");
    EXPECT_EQ(r.r2, 0.0);
    EXPECT_NEAR(r.params[0], 0.0, 1e-6);  // started on its lower bound
    for (auto& v : s.y) v = 5.0;
    const std::string lifted = failure_of(s, 2, "Pseudo-Voigt");
    EXPECT_TRUE(lifted == "(sem erro)" || lifted.rfind("Deconvolução falhou: ", 0) == 0) << lifted;
    if (lifted == "(sem erro)") {
        EXPECT_EQ(raman_deconvolution(s.x, s.y, 2, "Pseudo-Voigt").r2, 0.0);
    }
}

TEST(RamanDeconvolution, LabelsWriteFourSignificantDigits) {
    const std::vector<double> lorentz = {12.5, 1001.3, 4};
    EXPECT_EQ(deconvolution_peak_label(0, "Lorentziano", lorentz), "Pico 1 [Lorentziano]\n  A=12.5  x₀=1001  γ=4");
    const std::vector<double> gauss = {0.000123456, -3.5, 1e7};
    EXPECT_EQ(deconvolution_peak_label(2, "Gaussiano", gauss), "Pico 3 [Gaussiano]\n  A=0.0001235  μ=-3.5  σ=1e+07");
    const std::vector<double> voigt = {1, 2, 3, 4, 0.25};
    EXPECT_EQ(deconvolution_peak_label(1, "Pseudo-Voigt", voigt), "Pico 2 [Pseudo-Voigt]\n  A=1  x₀=2  σ=3  γ=4  η=0.25");
}

TEST(RamanDeconvolution, UnknownShapeFitsLorentziansUnderItsOwnName) {
    const Spectrum s = lorentzians({{100, 40, 3}, {60, 70, 4}}, 0.0, 200, 0.0, 100.0);
    const DeconvolutionResult r = raman_deconvolution(s.x, s.y, 2, "Voigt");
    ASSERT_EQ(r.params.size(), 6u);
    EXPECT_EQ(r.labels[0], deconvolution_peak_label(0, "Voigt", std::span<const double>(r.params).first(3)));
    EXPECT_EQ(r.labels[0].rfind("Pico 1 [Voigt]\n  A=", 0), 0u);
    EXPECT_GT(r.r2, 0.9999);
}

TEST(RamanDeconvolution, BadInputFailsWithTheDeconvolutionMessage) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Spectrum with_nan = lorentzians({{100, 40, 3}}, 0.0, 50, 0.0, 100.0);
    with_nan.y[7] = nan;
    const std::vector<Spectrum> cases = {
        {{1.0}, {2.0}},
        {{}, {}},
        with_nan,
    };
    for (const auto& s : cases)
        EXPECT_EQ(failure_of(s, 2, "Lorentziano").rfind("Deconvolução falhou: ", 0), 0u) << s.x.size();
    // All x equal: no bounds can hold; the unbounded fit decides, and nothing crashes.
    const Spectrum flat_x{std::vector<double>(20, 3.0), lorentzians({{100, 40, 3}}, 0.0, 20, 0.0, 100.0).y};
    const std::string outcome = failure_of(flat_x, 2, "Gaussiano");
    EXPECT_TRUE(outcome == "(sem erro)" || outcome.rfind("Deconvolução falhou: ", 0) == 0) << outcome;
}

TEST(RamanPeaks, GuardsOfTheCatalogueShapes) {
    const std::vector<double> x = {-3.0, -0.4, 0.1, 0.9, 2.5};
    std::vector<double> a(x.size()), b(x.size());
    // η beyond [0, 1] acts as its clipped value; a negative width as its magnitude.
    evaluate_peak(PeakShape::pseudo_voigt, std::vector<double>{1, 0, 1, 2, 1.4}, x, a);
    evaluate_peak(PeakShape::lorentzian, std::vector<double>{1, 0, -2}, x, b);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(a[i], b[i]);
    evaluate_peak(PeakShape::pseudo_voigt, std::vector<double>{1, 0, -1, 2, -1}, x, a);
    evaluate_peak(PeakShape::gaussian, std::vector<double>{1, 0, 1}, x, b);
    for (std::size_t i = 0; i < x.size(); ++i) EXPECT_DOUBLE_EQ(a[i], b[i]);
    // A zero width is a width of 1e-15: the peak sits on one abscissa only.
    evaluate_peak(PeakShape::lorentzian, std::vector<double>{3, 0.1, 0}, x, a);
    EXPECT_EQ(a[2], 3.0);
    for (const std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_LT(a[i], 1e-28);
    EXPECT_EQ(peak_shape_for("Voigt").n_params, 3u);
    EXPECT_EQ(peak_shape_for("Pseudo-Voigt").label_names, (std::vector<std::string>{"A", "x₀", "σ", "γ", "η"}));
}

TEST(RamanDeconvolution, AnUnboundedFitOutsideTheSpectrumNeverReplacesTheBoundedOne) {
    const Spectrum s = wandering_spectrum();
    ASSERT_EQ(s.x.size(), 241u);
    const double x_span = s.x.back() - s.x.front();
    DeconvolutionLimits unhurried;
    unhurried.clock_limit_s = std::numeric_limits<double>::infinity();  // the machine's load must not decide
    const DeconvolutionResult r = raman_deconvolution(s.x, s.y, 5, "Pseudo-Voigt", unhurried);
    for (std::size_t j = 0; j < 5; ++j) {
        SCOPED_TRACE(r.labels[j]);
        const double* p = &r.params[5 * j];
        EXPECT_GE(p[0], 0.0);
        EXPECT_GE(p[1], s.x.front());
        EXPECT_LE(p[1], s.x.back());
        for (const double width : {p[2], p[3]}) {
            EXPECT_GE(width, 1e-6 * x_span);
            EXPECT_LE(width, x_span);
        }
        EXPECT_GE(p[4], 0.0);
        EXPECT_LE(p[4], 1.0);
    }
    EXPECT_GT(r.r2, 0.8);
}

TEST(RamanDeconvolution, TheClockAndACancelReachIntoTheSolver) {
    const Spectrum s = wandering_spectrum();  // its bounded fit runs for seconds
    DeconvolutionLimits brief;
    brief.clock_limit_s = 0.05;
    EXPECT_EQ(failure_of_limited(s, brief), "Deconvolução falhou: o ajuste não terminou em 0.05 s.");

    velorim::numerics::CancelScope caller(nullptr);
    caller.cancel();
    const velorim::numerics::CancelScopeGuard guard(&caller);
    EXPECT_EQ(failure_of_limited(s, {}), "Deconvolução falhou: o ajuste foi cancelado.");
}

// Work of an evaluation: samples + parameters; a bounded one also pays for its Jacobian
// (parameters + 1 in all), an unbounded one sums every peak.
TEST(RamanDeconvolution, TheWorkBudgetSetsEachSolversEvaluations) {
    struct Case {
        double budget;
        std::size_t samples, peaks, params;
        int bounded, unbounded;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2e8, 4000, 8, 40, 1207, 6188},    // 2e8 / (41·4040) = 1207.4; 2e8 / (8·4040) = 6188.1
        {2e8, 241, 5, 25, 28918, 60000},   // 2e8 / (26·266) = 28918.4; the unbounded one is capped
        {2e8, 40, 8, 40, 60000, 60000},    // both capped at the deconvolution's evaluation budget
        {inf, 1000000, 8, 40, 60000, 60000},
        {2e6, 1000, 1, 3, 498, 1994},      // 2e6 / (4·1003) = 498.5; 2e6 / 1003 = 1994.0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.budget << " for " << c.samples << " samples, " << c.params << " parameters");
        const auto budgets = deconvolution_budgets(c.budget, c.samples, c.peaks, c.params);
        ASSERT_TRUE(budgets.has_value());
        EXPECT_EQ(budgets->bounded_evaluations, c.bounded);
        EXPECT_EQ(budgets->unbounded_evaluations, c.unbounded);
    }
    // Twenty bounded evaluations are the least a fit is tried with: 20·41·(243862 + 40) = 2e8.
    EXPECT_TRUE(deconvolution_budgets(2e8, 243862, 8, 40).has_value());
    EXPECT_FALSE(deconvolution_budgets(2e8, 243863, 8, 40).has_value());
    for (const double refused : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(deconvolution_budgets(refused, 100, 1, 3).has_value()) << refused;
}

// A descent that stops sooner cannot fit better: with work for only the 20 bounded evaluations of
// 5 pseudo-Voigt peaks on 241 samples (20·26·266), the fit of the wandering spectrum ends short of
// where the default budget takes it.
TEST(RamanDeconvolution, TheWorkBudgetReachesTheSolvers) {
    const Spectrum s = wandering_spectrum();
    DeconvolutionLimits unhurried;
    unhurried.clock_limit_s = std::numeric_limits<double>::infinity();
    DeconvolutionLimits brief = unhurried;
    brief.work_budget = 20.0 * 26 * 266;
    const double r2_brief = raman_deconvolution(s.x, s.y, 5, "Pseudo-Voigt", brief).r2;
    const double r2_default = raman_deconvolution(s.x, s.y, 5, "Pseudo-Voigt", unhurried).r2;
    EXPECT_LT(r2_brief, r2_default);
}

// 300 000 samples: eight pseudo-Voigt peaks could not take 20 iterations within the work budget,
// one Lorentzian can and finds the line.
TEST(RamanDeconvolution, ASpectrumTooLargeForTheWorkBudgetIsRefused) {
    const Spectrum s = lorentzians({{1000, 520.7, 3}}, 0.0, 300000, 400.0, 650.0);
    EXPECT_EQ(failure_of(s, 8, "Pseudo-Voigt"),
              "Deconvolução falhou: o espectro é grande demais para o ajuste (300000 pontos, 40 parâmetros); recorte a "
              "faixa ou use menos picos.");
    const DeconvolutionResult r = raman_deconvolution(s.x, s.y, 1, "Lorentziano");
    EXPECT_NEAR(r.params[1], 520.7, 1e-6);
    EXPECT_NEAR(r.params[2], 3.0, 1e-6);

    DeconvolutionLimits meagre;
    meagre.work_budget = 1e6;
    try {
        raman_deconvolution(s.x, s.y, 1, "Lorentziano", meagre);
        ADD_FAILURE() << "a budget below 20 evaluations fitted";
    } catch (const velorim::Error& e) {
        EXPECT_NE(std::string(e.what()).find("grande demais"), std::string::npos) << e.what();
    }
}

TEST(RamanDeconvolution, TheSameSpectrumInOtherUnitsGivesTheSamePeaks) {
    const std::vector<Line> truth = {{1000, 480, 15}, {600, 515, 12}, {800, 560, 20}};
    const Spectrum base = lorentzians(truth, 0.0, 1001, 400.0, 650.0);
    struct Case {
        double x_unit, y_unit;
    };
    for (const Case c : {Case{1, 1}, Case{1e-9, 1}, Case{1e-6, 1}, Case{1e6, 1}, Case{1, 1e-9}, Case{1, 1e9},
                         Case{1e-7, 1e12}}) {
        SCOPED_TRACE(testing::Message() << "x × " << c.x_unit << ", y × " << c.y_unit);
        Spectrum s = base;
        for (auto& v : s.x) v *= c.x_unit;
        for (auto& v : s.y) v *= c.y_unit;
        const DeconvolutionResult r = raman_deconvolution(s.x, s.y, 3, "Lorentziano");
        EXPECT_GT(r.r2, 0.999);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_NEAR(r.params[3 * j + 1] / c.x_unit, truth[j].centre, 1e-6) << j;
            EXPECT_NEAR(r.params[3 * j + 2] / c.x_unit, truth[j].hwhm, 1e-6) << j;
        }
    }
}
