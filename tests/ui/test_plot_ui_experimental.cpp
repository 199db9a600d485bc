// The experimental drawing through the real panel and workspace: processing steps, the data line
// and its colour rules, every fit overlay, the derived curves, overlay accumulation and the
// failure table. Expected numbers come from closed forms, not from the engines.
#include "test_experimental_support.h"

#include <QSignalSpy>
#include <algorithm>
#include <numeric>

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;
using testing::linspace;
using testing::map;

// Each test loads x and y vectors into a fresh environment, sets the panel's controls by name,
// draws, and inspects the lines, texts and dialogs that result. Fits and derived curves are looked
// up by their labels, while `data_line` finds the measured data by its drawing order. Loops over
// cases mostly build a new environment each time so that no setting or figure carries over. The
// tests that redraw in one environment do so on purpose, to check what a second draw keeps or
// replaces.
class ExperimentalDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

void expect_values(const std::vector<double>& got, const std::vector<double>& want, double tol, const std::string& what) {
    // Sizes are checked first because the loop indexes both vectors. A mismatch ends this helper
    // only; the calling test goes on.
    ASSERT_EQ(got.size(), want.size()) << what;
    // A tolerance of 0 asks for exact equality, and a NaN fails at any tolerance.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " at " << i;
}

figure::Line2D* data_line(const ExperimentalEnv& env) {
    for (auto* l : env.lines()) {
        // Data lines are drawn at z-order 3 and fits at 6, so this tells them apart whatever their
        // labels. With overlay on there can be several, and the first is returned.
        if (l->zorder() == 3.0) return l;
    }
    return nullptr;
}

TEST_F(ExperimentalDrawing, EachNormalisationAndItsGuard) {
    struct Case {
        const char* norm;
        std::vector<double> y;
        // Peak divides by the largest magnitude and keeps signs: for 1, -4, 2, 0, 3 the divisor is
        // 4, giving 0.25, -1, 0.5, 0, 0.75. Area divides by the signed integral, so -1 over -12
        // becomes +1/12. Where the divisor would be zero (all zeros, zero area, constant data) the
        // values come back unchanged.
        std::vector<double> want;
    };
    // x = 0, 1, 2, 3, 4: Simpson's area of y = 1 + x is 12, of y = x − 2 it is 0.
    const std::vector<Case> cases = {
        {"Pico  (÷ Máximo)", {1, -4, 2, 0, 3}, {0.25, -1, 0.5, 0, 0.75}},
        {"Pico  (÷ Máximo)", {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"Área  (÷ Integral)", {1, 2, 3, 4, 5}, {1.0 / 12, 2.0 / 12, 3.0 / 12, 4.0 / 12, 5.0 / 12}},
        {"Área  (÷ Integral)", {-1, -2, -3, -4, -5}, {1.0 / 12, 2.0 / 12, 3.0 / 12, 4.0 / 12, 5.0 / 12}},
        {"Área  (÷ Integral)", {-2, -1, 0, 1, 2}, {-2, -1, 0, 1, 2}},
        {"Min-Max  ([0, 1])", {3, 1, 5, 2, 4}, {0.5, 0, 1, 0.25, 0.75}},
        {"Min-Max  ([0, 1])", {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
        // mean 3, population σ √2
        {"Z-Score  (μ=0, σ=1)", {1, 2, 3, 4, 5}, {-2 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0), 2 / std::sqrt(2.0)}},
        {"Z-Score  (μ=0, σ=1)", {7, 7, 7, 7, 7}, {7, 7, 7, 7, 7}},
        {"Nenhuma", {3, 1, 5, 2, 4}, {3, 1, 5, 2, 4}},
    };
    for (const Case& c : cases) {
        ExperimentalEnv env;
        env.load_xy({0, 1, 2, 3, 4}, c.y);
        env.set("norm_type", QString::fromUtf8(c.norm));
        env.draw();
        ASSERT_EQ(env.axes().size(), 1u) << c.norm;
        // For 3, 1, 5, 2, 4 Min-Max subtracts 1 and divides by 4, so the first value becomes 0.5.
        expect_values(data_line(env)->ydata(), c.want, 1e-12, c.norm);
    }
}

TEST_F(ExperimentalDrawing, EachBaselineRemovesTheBackgroundItIsMadeFor) {
    const auto x = linspace(0, 10, 101);
    struct Case {
        const char* method;
        std::function<double(double)> background;
        // Set per method: the straight line through the end points is nearly exact, while the
        // polynomial and ALS results carry the error of a numerical solution.
        double tol;
    };
    const std::vector<Case> cases = {
        {"Linear  (ponto a ponto)", [](double v) { return 3 + 0.5 * v; }, 1e-12},
        {"Polinomial Grau 3", [](double v) { return 2 - v + 0.3 * v * v - 0.02 * v * v * v; }, 1e-9},
        // Second differences of a straight line vanish: the smoothness penalty costs nothing.
        {"ALS  (Asymmetric Least Squares)", [](double v) { return 4 - 0.2 * v; }, 1e-6},
        {"Mínimo Local", [](double) { return 5.0; }, 1e-9},
    };
    for (const Case& c : cases) {
        ExperimentalEnv env;
        // The record is background and nothing else, so a correct baseline leaves zero at every
        // point.
        env.load_xy(x, map(x, c.background));
        env.tick("apply_baseline");
        env.set("baseline_method", QString::fromUtf8(c.method));
        env.draw();
        expect_values(data_line(env)->ydata(), std::vector<double>(x.size(), 0.0), c.tol, c.method);
    }
}

TEST_F(ExperimentalDrawing, BaselineWithAnUnreadableLambdaIsSkippedSilently) {
    ExperimentalEnv env;
    const auto x = linspace(0, 10, 21);
    // A straight line is what ALS would reduce to about zero, so falling back to some default
    // lambda would be noticed.
    const auto y = map(x, [](double v) { return 1 + v; });
    env.load_xy(x, y);
    env.tick("apply_baseline");
    env.set("baseline_method", "ALS  (Asymmetric Least Squares)");
    env.set("baseline_lambda", "muito");
    env.draw();
    // Tolerance 0: the skipped step must not touch the values at all.
    expect_values(data_line(env)->ydata(), y, 0, "raw data");
    EXPECT_TRUE(env.dialogs.errors.empty());
    EXPECT_TRUE(env.dialogs.warnings.empty());
}

TEST_F(ExperimentalDrawing, SmoothingKeepsACubicAndSpreadsASpikeBySavitzkyGolayWeights) {
    {
        ExperimentalEnv env;
        const auto x = linspace(-2, 2, 41);
        const auto cubic = map(x, [](double v) { return v * v * v - v + 1; });
        env.load_xy(x, cubic);
        env.tick("apply_smooth");
        env.draw();
        expect_values(data_line(env)->ydata(), cubic, 1e-10, "order-3 filter keeps a cubic");
    }
    ExperimentalEnv env;
    const auto x = linspace(0, 20, 21);
    std::vector<double> spike(21, 0.0);
    // The height equals the weights' common denominator, so the filtered values are the whole
    // numbers -3, 12, 17, 12, -3.
    spike[10] = 35.0;
    env.load_xy(x, spike);
    env.tick("apply_smooth");
    // Sets the window explicitly, because the expected weights hold for 5 points only.
    env.control<controls::Slider>("smooth_window").set(5);
    env.draw();
    // The 5-point cubic weights are (−3, 12, 17, 12, −3)/35.
    std::vector<double> want(21, 0.0);
    // The window reaches two points to each side of the spike at 10, so the response runs from
    // index 8 to 12.
    want[8] = -3;
    want[9] = 12;
    want[10] = 17;
    want[11] = 12;
    want[12] = -3;
    expect_values(data_line(env)->ydata(), want, 1e-9, "spike");
}

TEST_F(ExperimentalDrawing, ClipKeepsBothEndsAndAnEmptyRangeWarnsAndDrawsNothing) {
    ExperimentalEnv env;
    const auto x = linspace(0, 10, 11);
    env.load_xy(x, map(x, [](double v) { return 2 * v; }));
    env.tick("apply_limits_exp");
    env.set("xmin", "2");
    env.set("xmax", "5");
    env.set("fit_type", "Linear");
    env.draw();
    // The bounds are inclusive: of the 11 points, those at 2, 3, 4 and 5 remain.
    expect_values(data_line(env)->xdata(), {2, 3, 4, 5}, 0, "kept x");
    const auto* fit = env.line("Fit: Linear");
    ASSERT_NE(fit, nullptr);
    // The fit is drawn on its own grid of 2000 points spanning the clipped range, not the whole
    // record.
    EXPECT_EQ(fit->xdata().size(), 2000u);
    EXPECT_EQ(fit->xdata().front(), 2.0);
    EXPECT_EQ(fit->xdata().back(), 5.0);

    // The range lies wholly beyond the data, which ends at 10.
    env.set("xmin", "20");
    env.set("xmax", "30");
    env.draw();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
    EXPECT_EQ(env.dialogs.warnings[0].text, "Nenhum ponto no intervalo escolhido.");
    // The check for points has to come before the old figure is cleared, or this line would be
    // gone.
    EXPECT_NE(env.line("Fit: Linear"), nullptr) << "the previous figure stays";

    // The upper bound still holds 30, so only the lower one is unreadable.
    env.set("xmin", "dois");
    env.draw();
    EXPECT_EQ(data_line(env)->xdata().size(), 11u) << "a bound that is no number skips the clip";
    // Still the one warning from the empty range; the unreadable bound added none.
    EXPECT_EQ(env.dialogs.warnings.size(), 1u);
}

TEST_F(ExperimentalDrawing, DataLineStyleAndTheRedRule) {
    struct Case {
        const char* typed;
        const char* drawn;
    };
    // Reds, whether named or in hex, are drawn in blue, which keeps the data apart from the red
    // fit curve. A nearby orange is kept, and " navy " is trimmed and resolved to its hex value.
    for (const Case c : {Case{"red", "#2980b9"}, Case{"#ff0000", "#2980b9"}, Case{"#e74c3c", "#2980b9"},
                         Case{"#e67e22", "#e67e22"}, Case{" navy ", "#000080"}}) {
        ExperimentalEnv env;
        env.load_xy({0, 1, 2}, {1, 2, 3});
        env.set("exp_color_entry", c.typed);
        env.draw();
        EXPECT_EQ(data_line(env)->color().name(), c.drawn) << c.typed;
    }
    ExperimentalEnv env;
    env.load_xy({0, 1, 2}, {1, 2, 3});
    // With neither line nor marker nothing would be visible, so the marker is expected to fall
    // back to "o".
    env.set("exp_line_style", "Sem linha (pontos)");
    env.set("exp_marker", "Nenhum");
    env.set("legend_label", "Amostra A");
    env.draw();
    const auto* line = data_line(env);
    EXPECT_EQ(line->linestyle(), "");
    EXPECT_EQ(line->marker(), "o");
    EXPECT_EQ(line->label(), "Amostra A");
    EXPECT_TRUE(line->pickable());
    EXPECT_EQ(line->pick_radius_pt(), 8.0);
    // Redraws in the same environment: with a line style and a marker both chosen, neither is
    // overridden.
    env.set("exp_line_style", "Tracejada  ─ ─ ─");
    env.set("exp_marker", "Diamante ◆");
    env.draw();
    EXPECT_EQ(data_line(env)->linestyle(), "--");
    EXPECT_EQ(data_line(env)->marker(), "D");
}

TEST_F(ExperimentalDrawing, UncolouredDataLinesFollowTheCycleWithoutItsRed) {
    ExperimentalEnv env;
    env.load_xy({0, 1, 2}, {1, 2, 3});
    env.tick("overlay_mode");
    // Each overlay draw adds one data line, which takes the next colour of the cycle. The fourth
    // would be red, so it gets the fifth colour and the last one gets the sixth.
    for (int i = 0; i < 5; ++i) env.draw();
    std::vector<std::string> colours;
    for (auto* l : env.lines()) colours.push_back(l->color().name().toStdString());
    // The default cycle is #1f77b4, #ff7f0e, #2ca02c, #d62728 (red), #9467bd, #8c564b, ...
    EXPECT_EQ(colours, (std::vector<std::string>{"#1f77b4", "#ff7f0e", "#2ca02c", "#9467bd", "#8c564b"}));
    EXPECT_EQ(env.axes().size(), 1u) << "overlay accumulates on one axes";
}

TEST_F(ExperimentalDrawing, WithoutOverlayEachDrawReplacesTheFigure) {
    ExperimentalEnv env;
    env.load_xy({0, 1, 2}, {1, 2, 3});
    env.set("fit_type", "Linear");
    env.draw();
    env.draw();
    EXPECT_EQ(env.axes().size(), 1u);
    // One data line and one fit: the second draw replaced the first.
    EXPECT_EQ(env.lines().size(), 2u);
    env.tick("overlay_mode");
    // Adds a data line and a fit to the two lines left by the previous draw.
    env.draw();
    EXPECT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(env.lines().size(), 4u) << "both data lines and both fits";
}

TEST_F(ExperimentalDrawing, TheResidualPanelSitsUnderTheFitInTheDataColour) {
    ExperimentalEnv env;
    const auto x = linspace(0, 10, 201);
    // An exact Gaussian: the fit leaves nothing, so every residual is zero.
    env.load_xy(x, map(x, [](double v) { return 3.0 * std::exp(-(v - 5.0) * (v - 5.0) / (2 * 1.2 * 1.2)); }));
    env.set("fit_type", "Gaussiano");
    env.set("exp_color_entry", "#2ca02c");
    env.tick("show_residuals");
    env.draw();
    ASSERT_EQ(env.axes().size(), 2u);
    figure::Axes& top = *env.axes()[0];
    figure::Axes& below = *env.axes()[1];
    EXPECT_EQ(below.yaxis().label, "Resíduo");
    EXPECT_FALSE(top.xaxis().labels_visible) << "the shared x is labelled once, under the residuals";
    EXPECT_TRUE(below.xaxis().labels_visible);
    EXPECT_EQ(top.xlim(), below.xlim());
    // Picks lines by their point count, 201 like the data, which leaves out the zero line. It
    // reads `below` afresh at each call and so can be used again after the overlay draw, but not
    // after the last draw, which replaces the figure and its axes.
    const auto residual_lines = [&] {
        std::vector<figure::Line2D*> found;
        for (auto* l : below.artists_of<figure::Line2D>()) {
            if (l->xdata().size() == x.size()) found.push_back(l);
        }
        return found;
    };
    ASSERT_EQ(residual_lines().size(), 1u);
    const figure::Line2D& r = *residual_lines()[0];
    EXPECT_EQ(r.color().name(), "#2ca02c");
    expect_values(r.xdata(), x, 0.0, "residual x");
    expect_values(r.ydata(), std::vector<double>(x.size(), 0.0), 1e-6, "residuals of an exact fit");
    // Here all of the panel's lines are wanted, the zero line included.
    const auto panel_lines = below.artists_of<figure::Line2D>();
    EXPECT_TRUE(std::any_of(panel_lines.begin(), panel_lines.end(), [](figure::Line2D* l) {
        return l->color().name() == "#e74c3c" && l->linestyle() == "--";
    })) << "the zero line in the fit's red";

    // Drawn over, the residuals join the panel; a fresh drawing without the box has none.
    env.tick("overlay_mode");
    env.draw();
    EXPECT_EQ(env.axes().size(), 2u);
    // One set of residuals from each of the two draws, in the same lower panel.
    EXPECT_EQ(residual_lines().size(), 2u);
    env.tick("overlay_mode", false);
    env.tick("show_residuals", false);
    // Both boxes are cleared first: overlay so that the figure is rebuilt, residuals so that the
    // new one has a single axes.
    env.draw();
    EXPECT_EQ(env.axes().size(), 1u);
}

TEST_F(ExperimentalDrawing, CatalogueFitIsADashedRedCurveAboveTheDataWithItsResultBox) {
    ExperimentalEnv env;
    const auto x = linspace(0, 10, 201);
    env.load_xy(x, map(x, [](double v) { return 3.0 * std::exp(-(v - 5.0) * (v - 5.0) / (2 * 1.2 * 1.2)); }));
    env.set("fit_type", "Gaussiano");
    env.draw();
    const auto* fit = env.line("Fit: Gaussiano");
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->color().name(), "#e74c3c");
    EXPECT_EQ(fit->linestyle(), "--");
    EXPECT_EQ(fit->linewidth_pt(), 2.0);
    EXPECT_EQ(fit->zorder(), 6.0);
    ASSERT_EQ(fit->xdata().size(), 2000u);
    // Index 999 lies near the middle of the curve. The expected value is computed at the curve's
    // own x, so no grid spacing is assumed; 2 · 1.44 is 2σ² for σ = 1.2.
    EXPECT_NEAR(fit->ydata()[999], 3.0 * std::exp(-std::pow(fit->xdata()[999] - 5.0, 2) / (2 * 1.44)), 1e-6);
    const auto texts = env.texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string box = texts[0]->text();
    // Only the first line of the box is compared; the parameters come on later lines.
    EXPECT_EQ(box.substr(0, box.find('\n')), "Modelo: Gaussiano");
    // Parameters are printed with five decimals in scientific form, so an error far below 1e-5 in
    // the fit does not change the text.
    EXPECT_NE(box.find("μ = 5.00000e+00"), std::string::npos) << box;
    EXPECT_NE(box.find("σ = 1.20000e+00"), std::string::npos) << box;
    auto& props = texts[0]->props();
    // Placed in fractions of the axes, so 0.02 and 0.98 keep the box at the top left whatever the
    // data range.
    EXPECT_EQ(props.coords, figure::Coords::AxesFraction);
    EXPECT_EQ(texts[0]->x(), 0.02);
    EXPECT_EQ(texts[0]->y(), 0.98);
    EXPECT_EQ(props.font.family, "monospace");
    EXPECT_EQ(props.font.size_pt, 9.0);
    EXPECT_EQ(props.box.edgecolor, "gray");
    EXPECT_EQ(props.box.alpha, 0.88);
    // A catalogue fit such as this leaves the data line at its normal width, unlike the thermal
    // lens models.
    EXPECT_EQ(data_line(env)->linewidth_pt(), 2.0);
}

TEST_F(ExperimentalDrawing, BothSearchesDrawTheWinnerLabelledWithItsModel) {
    for (const char* search : {"Automático (Melhor Ajuste)", "Ajuste Inteligente (IA)"}) {
        ExperimentalEnv env;
        const auto x = linspace(0, 10, 201);
        const auto peak = [](double v) { return 3.0 * std::exp(-(v - 5.0) * (v - 5.0) / (2 * 1.2 * 1.2)); };
        // An exact Gaussian: the Gaussian is the first model of the catalogue to reproduce it.
        env.load_xy(x, map(x, peak));
        env.set("fit_type", QString::fromUtf8(search));
        env.draw();
        // The label names the winning model, not the search that was selected.
        const auto* fit = env.line("Fit: Gaussiano");
        ASSERT_NE(fit, nullptr) << search;
        EXPECT_NEAR(fit->ydata()[1000], peak(fit->xdata()[1000]), 1e-6) << search;
        ASSERT_EQ(env.texts().size(), 1u);
        // The 18 characters include the line break, so a longer model name that merely starts with
        // "Gaussiano" would not pass.
        EXPECT_EQ(env.texts()[0]->text().substr(0, 18), "Modelo: Gaussiano\n") << search;
    }
}

TEST_F(ExperimentalDrawing, NoFitForSeparatorsNoneAndAFitThatYieldsNothing) {
    // The last entry is a name outside the catalogue. All three must draw the data alone, with no
    // result box and no error.
    for (const char* choice : {"Nenhum", "── Gaussianas ───────────", "Modelo Inventado"}) {
        ExperimentalEnv env;
        env.load_xy({0, 1, 2, 3}, {1, 2, 3, 4});
        env.set("fit_type", QString::fromUtf8(choice));
        env.draw();
        EXPECT_EQ(env.lines().size(), 1u) << choice;
        EXPECT_TRUE(env.texts().empty()) << choice;
        EXPECT_TRUE(env.dialogs.errors.empty()) << choice;
    }
}

// The full model written out independently of the engine, so the fit is checked against a separate
// calculation.
double shen_full(double t, double I0, double theta, double tc, double m, double M, double V) {
    // At t = 0 the term tc/(2t) is infinite, arg is 0 and the result is I0. With m = 1, M = 1, V =
    // 1.5 and theta = 0.3, arg rises towards 3/5.25 ≈ 0.571 at long times, and the signal falls to
    // about 0.85·I0.
    const double arg = 2 * m * V / (((1 + 2 * M) * (1 + 2 * M) + V * V) * (tc / (2 * t)) + 1 + 2 * m + V * V);
    const double f = 1 - theta / 2 * std::atan(arg);
    return I0 * f * f;
}

TEST_F(ExperimentalDrawing, ShenFullUsesDefaultGeometryAndDrawsItsEquationBox) {
    ExperimentalEnv env;
    const auto t = linspace(0.0005, 0.2, 400);
    env.load_xy(t, map(t, [](double v) { return shen_full(v, 1.0, 0.3, 0.003, 1.0, 1.0, 1.5); }));
    env.set("fit_type", "Lente Térmica (Shen Completo)");
    env.set("batch_geo_m", "");
    env.set("batch_geo_M", "");
    env.set("batch_geo_V", "");
    env.control<controls::Slider>("linewidth_slider").set(2.0);
    env.draw();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    // With the slider at 2.0 the data line is widened to 3.2, while the fit below keeps 2.0.
    EXPECT_NEAR(data_line(env)->linewidth_pt(), 3.2, 1e-12);
    // The label includes R² with four decimals, so finding the line already proves that the fit
    // reproduces the record closely.
    const auto* fit = env.line("Shen (R²=1.0000)");
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->linestyle(), "-");
    EXPECT_EQ(fit->linewidth_pt(), 2.0);
    EXPECT_EQ(fit->color().name(), "#e74c3c");
    // Checked at the curve's own x against the parameters that generated the record.
    EXPECT_NEAR(fit->ydata()[1000], shen_full(fit->xdata()[1000], 1.0, 0.3, 0.003, 1.0, 1.0, 1.5), 1e-6);
    const auto texts = env.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->props().box.edgecolor, "#2980b9");
    EXPECT_EQ(texts[0]->props().font.size_pt, 8.5);
    EXPECT_NE(texts[0]->text().find("m=1  M=1  V=1.5"), std::string::npos) << texts[0]->text();
}

TEST_F(ExperimentalDrawing, ThermalLensModelsWidenTheDataLineAndDashTheFit) {
    ExperimentalEnv env;
    const auto t = linspace(0.0005, 0.2, 300);
    // Shen's simple form with θ = 0.2, tc = 2 ms.
    env.load_xy(t, map(t, [](double v) {
        // At t = 0.004 the ratio 2·tc/t is 1, so f = 0.9 and the signal is 0.81.
        const double f = 1 - 0.2 / (1 + 2 * 0.002 / v);
        return f * f;
    }));
    env.set("fit_type", "Lente Térmica (Shen)");
    env.control<controls::Slider>("linewidth_slider").set(2.0);
    env.draw();
    EXPECT_NEAR(data_line(env)->linewidth_pt(), 3.2, 1e-12);
    const auto* fit = env.line("Fit: Lente Térmica (Shen)");
    ASSERT_NE(fit, nullptr);
    // The simple model keeps the dashed style and "Fit:" label of the catalogue fits; the full one
    // is drawn solid with its own label.
    EXPECT_EQ(fit->linestyle(), "--");
    EXPECT_EQ(fit->linewidth_pt(), 2.0);
}

TEST_F(ExperimentalDrawing, DerivativeAndRunningIntegralOnTheSameAxes) {
    ExperimentalEnv env;
    const auto x = linspace(0, 2, 5);  // h = 0.5
    env.load_xy(x, map(x, [](double v) { return v * v; }));
    env.tick("show_derivative");
    env.tick("show_integral");
    env.draw();
    // At x = 1 the central difference is (2.25 − 0.25)/1 = 2. At the ends only one neighbour
    // exists: (0.25 − 0)/0.5 = 0.5 on the left and (4 − 2.25)/0.5 = 3.5 on the right.
    const auto* d = env.line("d/dx");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->linestyle(), ":");
    EXPECT_EQ(d->color().name(), QColor("purple").name());
    // Interior: 2x exactly for a parabola; ends: one-sided differences 2x₀ + h and 2x₄ − h.
    expect_values(d->ydata(), {0.5, 1, 2, 3, 3.5}, 1e-12, "d/dx");
    // The curve starts at 0 and so has as many points as the data. The first step adds 0.5·(0 +
    // 0.25)/2 = 0.0625, and the total of 2.75 lies slightly above the exact 8/3, as trapezoids do
    // on a convex curve.
    const auto* s = env.line("∫y dx");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->linestyle(), "-.");
    EXPECT_EQ(s->color().name(), QColor("green").name());
    // Trapezoids of x² with h = 0.5 add 0.0625, 0.3125, 0.8125 and 1.5625.
    expect_values(s->ydata(), {0, 0.0625, 0.375, 1.1875, 2.75}, 1e-12, "running integral");
}

TEST_F(ExperimentalDrawing, FailureTable) {
    {
        ExperimentalEnv env;
        // Nothing has been loaded yet, which is reported before any column choice is looked at.
        env.draw();
        ASSERT_EQ(env.dialogs.warnings.size(), 1u);
        EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
        EXPECT_EQ(env.dialogs.warnings[0].text, "Carregue um arquivo de dados primeiro.");
        EXPECT_TRUE(env.axes().empty());
    }
    ExperimentalEnv env;
    env.load_xy({0, 1, 2, 3}, {1, 2, 3, 4});
    struct Case {
        const char* col_x;
        const char* col_y;
        const char* title;
        const char* text;
    };
    // A column left unselected is a warning, and "--" counts as unselected. A column that is
    // selected but does not exist is a plotting error.
    for (const Case c : {Case{"--", "Canal 2", "Aviso", "Selecione as colunas X e Y."},
                         Case{"", "Canal 2", "Aviso", "Selecione as colunas X e Y."},
                         Case{"Canal 1", "", "Aviso", "Selecione as colunas X e Y."},
                         Case{"Canal 1", "Canal 9", "Erro na Plotagem", "Colunas inválidas ou arquivo não carregado."}}) {
        // Clears the recorded dialogs, so the count of one below belongs to this case alone.
        env.dialogs = {};
        env.set("col_x_selector", c.col_x);
        env.set("col_y_selector", c.col_y);
        env.draw();
        // Picks the list that the title implies; a message sent to the other one leaves this list
        // empty and fails the size check.
        const auto& shown = std::string(c.title) == "Aviso" ? env.dialogs.warnings : env.dialogs.errors;
        ASSERT_EQ(shown.size(), 1u) << c.col_x << "/" << c.col_y;
        EXPECT_EQ(shown[0].title, c.title);
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.text));
    }
    env.dialogs = {};
    // Valid columns are restored first, so that the geometry value is the only thing left to fail.
    env.set("col_x_selector", "Canal 1");
    env.set("col_y_selector", "Canal 2");
    env.set("fit_type", "Lente Térmica (Shen Completo)");
    env.set("batch_geo_M", "dois");
    env.draw();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro na Plotagem");
    // The message names the field and quotes the text as typed.
    EXPECT_EQ(env.dialogs.errors[0].text, "Valor inválido para M: \"dois\".");
}

TEST_F(ExperimentalDrawing, AShenFullFitsResidualsCoverTheSamplesItUsed) {
    // Before the beam opens (t < 0) the record is flat and the fit leaves it out; so does the
    // residual panel. The rest is the model itself, so its residuals vanish.
    ExperimentalEnv env;
    // The step is 0.22/440 = 0.0005, which puts about 40 samples before zero.
    const auto t = linspace(-0.02, 0.2, 441);
    // The branch keeps negative times out of the model and holds the record at 1, the model's own
    // value at t = 0.
    env.load_xy(t, map(t, [](double v) { return v < 0 ? 1.0 : shen_full(v, 1.0, 0.3, 0.003, 1.0, 1.0, 1.5); }));
    env.set("fit_type", "Lente Térmica (Shen Completo)");
    env.set("batch_geo_m", "");
    env.set("batch_geo_M", "");
    env.set("batch_geo_V", "");
    env.tick("show_residuals");
    env.draw();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    ASSERT_EQ(env.axes().size(), 2u);
    std::vector<double> used;
    for (const double v : t) {
        // The exact complement of the `v < 0` branch above, so each sample is either in the flat
        // part or expected in the residual panel.
        if (v >= 0) used.push_back(v);
    }
    const figure::Line2D* residuals = nullptr;
    for (auto* l : env.axes()[1]->artists_of<figure::Line2D>()) {
        // Passes over lines of one or two points, so the zero line is not taken for the residuals.
        if (l->xdata().size() > 2) residuals = l;
    }
    ASSERT_NE(residuals, nullptr);
    // Tolerance 0: the panel must reuse the sample times themselves, not a resampled grid.
    expect_values(residuals->xdata(), used, 0.0, "residual x");
    expect_values(residuals->ydata(), std::vector<double>(used.size(), 0.0), 1e-6, "residuals of an exact fit");
}

TEST_F(ExperimentalDrawing, AShenFullFitThatFailsIsReportedAndTheRestIsStillDrawn) {
    ExperimentalEnv env;
    // An overflowing reading (1e999 reads as infinity) leaves no start that converges.
    const auto t = linspace(0.01, 1, 50);
    auto y = linspace(1, 0.8, 50);
    // One infinite reading is enough to spoil the sums over the whole record.
    y[3] = HUGE_VAL;
    env.load_xy(t, y);
    env.set("fit_type", "Lente Térmica (Shen Completo)");
    // Asks for a second curve, so there is something besides the data to show that the drawing
    // went on after the failed fit.
    env.tick("show_integral");
    env.draw();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    // The fit reports under its own title, not the "Erro na Plotagem" of a draw that fails as a
    // whole.
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro no ajuste Shen");
    EXPECT_EQ(env.dialogs.errors[0].text, "Ajuste Shen completo falhou em todos os pontos de partida.");
    EXPECT_NE(env.line("∫y dx"), nullptr);
    EXPECT_NE(data_line(env), nullptr);
}

}  // namespace
}  // namespace velorim::ui
