// The fit report's tables: a parameter the residuals do not depend on is indeterminate, the
// models a search tried are compared by AICc with the winner marked, and a simpler model within
// ΔAICc < 2 of the winner is named.
#include "core/experimental/report/fit_report.h"
#include "core/experimental/report/report_export.h"
#include "core/experimental/fitting/thermal_lens.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ve = velorim::experimental;

namespace {

ve::TriedModel trial(const char* model, std::size_t p, double aicc) {
    ve::TriedModel t;
    t.model = model;
    t.r2 = 0.99;
    t.r2_adj = 0.98;
    t.aicc = aicc;
    t.bic = aicc + 1;
    t.popt.assign(p, 1.0);
    return t;
}

}  // namespace

TEST(FitReport, AParameterTheResidualsIgnoreIsIndeterminateAndTheModelNotIdentifiable) {
    // r = a + b·x − y on five samples, and a third parameter with a zero column: the record says
    // nothing about it, while a and b keep the errors of a straight line.
    Eigen::MatrixXd j(5, 3);
    const std::vector<double> x = {0, 1, 2, 3, 4}, e = {0.1, -0.1, 0.0, -0.1, 0.1};
    for (int i = 0; i < 5; ++i) j.row(i) << 1.0, x[i], 0.0;
    ve::FitRecord record;
    record.model = "a + b·x";
    record.labels = {"a", "b", "c"};
    record.popt = {1.0, 2.0, 7.0};
    record.statistics = velorim::numerics::fit_statistics(j, e, record.popt, 0.99);
    const ve::FitReport report = ve::build_fit_report(record);
    ASSERT_EQ(report.parameters.rows.size(), 3u);
    for (std::size_t c = 2; c < 6; ++c) EXPECT_EQ(report.parameters.rows[2][c].text, "indeterminado") << c;
    // s² = 0.04/2 over the rank-2 part: var(b) = s²/Σ(x − x̄)² = 0.02/10.
    EXPECT_EQ(report.parameters.rows[1][2].text, "4,47214e-02");
    EXPECT_NEAR(report.parameters.rows[1][2].value, std::sqrt(0.002), 1e-9);
    EXPECT_EQ(report.parameters.rows[1][1].text, "2,00000e+00");
    ASSERT_TRUE(report.warning.has_value());
    EXPECT_EQ(*report.warning, ve::kNotIdentifiable);

    const std::string text = ve::report_tab_text(report);
    EXPECT_NE(text.find("\nc\t7,00000e+00\tindeterminado\tindeterminado\tindeterminado\tindeterminado\n"), std::string::npos)
        << text;
}

TEST(FitReport, TheModelsTriedAreComparedByAiccAndSimplerOnesWithinTwoAreNamed) {
    ve::FitRecord record;
    record.model = "Cúbico";
    record.search = "Automático (Melhor Ajuste)";
    record.tried = {trial("Linear", 2, 11.3), trial("Quadrático", 3, 12.5), trial("Cúbico", 4, 10.0),
                    trial("Quártico", 5, 10.5), trial("Exp. Decaimento", 3, 8.75)};
    record.winner = 2;
    const ve::FitReport report = ve::build_fit_report(record);
    EXPECT_EQ(report.heading, "Modelo: Cúbico  ·  escolhido por Automático (Melhor Ajuste)");
    ASSERT_EQ(report.tried.rows.size(), 5u);
    EXPECT_EQ(report.tried.headers, (std::vector<std::string>{"Modelo", "R²", "R² ajustado", "AICc", "ΔAICc", "BIC"}));
    EXPECT_EQ(report.tried.rows[2][0].text, "Cúbico (escolhido)");
    EXPECT_EQ(report.tried.rows[0][0].text, "Linear");
    // ΔAICc from the lowest AICc of the table (8.75).
    const double delta[] = {2.55, 3.75, 1.25, 1.75, 0.0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(report.tried.rows[i][4].value, delta[i], 1e-12) << i;
    EXPECT_EQ(report.tried.rows[0][4].text, "2,55");
    // The simplest of the models with fewer parameters not 2 above the winner: Linear, 1.3 above
    // it, before the decay with three parameters below it.
    EXPECT_EQ(report.note, "O modelo Linear tem menos parâmetros e ΔAICc = 1,30 < 2: é igualmente sustentado pelos dados.");

    record.model = "Linear";
    EXPECT_EQ(ve::build_fit_report(record).heading,
              "Modelo: Linear  ·  entre os modelos testados por Automático (Melhor Ajuste)");
}

TEST(FitReport, TheNoteNamesTheSimplestModelNotTwoAboveTheWinner) {
    struct Case {
        std::vector<ve::TriedModel> tried;
        std::size_t winner;
        std::optional<std::string> note;
    };
    const Case cases[] = {
        // 2.0 above is no longer as well supported; more parameters never count.
        {{trial("Linear", 2, 12.0), trial("Cúbico", 4, 10.0), trial("Quártico", 5, 9.0)}, 1, std::nullopt},
        {{trial("Linear", 2, 11.99), trial("Cúbico", 4, 10.0)},
         1,
         "O modelo Linear tem menos parâmetros e ΔAICc = 1,99 < 2: é igualmente sustentado pelos dados."},
        // Two of three parameters: the lower AICc of the two.
        {{trial("Quadrático", 3, 9.5), trial("Exp. Decaimento", 3, 7.0), trial("Cúbico", 4, 10.0)},
         2,
         "O modelo Exp. Decaimento tem menos parâmetros e AICc menor (ΔAICc = -3,00): é mais sustentado pelos dados."},
    };
    for (const Case& c : cases) {
        ve::FitRecord record;
        record.model = c.tried[c.winner].model;
        record.search = "Automático (Melhor Ajuste)";
        record.tried = c.tried;
        record.winner = c.winner;
        EXPECT_EQ(ve::build_fit_report(record).note, c.note) << record.model;
    }
    // A model whose fit failed is listed but compared with nothing.
    ve::FitRecord record;
    record.model = "Cúbico";
    record.tried = {trial("Linear", 0, std::nan("")), trial("Cúbico", 4, 10.0)};
    record.tried[0].error = "não convergiu";
    record.winner = 1;
    const ve::FitReport report = ve::build_fit_report(record);
    EXPECT_FALSE(report.note);
    EXPECT_EQ(report.tried.rows[0][1].text, "falhou");
}

TEST(FitReport, AThermalLensFitIsReportedOverTheSamplesItUsed) {
    // Ten samples before the trigger, then the simple form with I_p = 1, θ = 0.12, tc = 4 ms and
    // a small wobble: the fit leaves t < 0 out, and so do its statistics and its residuals.
    std::vector<double> x, y;
    for (int i = -10; i < 200; ++i) {
        const double t = 0.001 * i;
        x.push_back(t);
        const double lens = t >= 0 ? 1.0 - 0.12 / (1.0 + 2.0 * 0.004 / t) : 1.0;
        y.push_back(lens * lens + 1e-3 * std::sin(37.0 * i));
    }
    const auto fit = ve::fit_thermal_lens_robust(x, y, "Lente Térmica (Shen)");
    const ve::FitRecord record = ve::thermal_lens_record(fit, x, y);
    EXPECT_EQ(record.model, "Lente Térmica (Shen)");
    EXPECT_NEAR(record.popt[1], 0.12, 0.01);
    // The smart search fits the thermal-lens forms the same way.
    const auto smart = ve::apply_fit(x, y, ve::kSmartFit);
    ASSERT_TRUE(smart);
    ASSERT_EQ(smart->name.rfind("Lente Térmica", 0), 0u) << smart->name;
    for (const ve::FitRecord& r : {record, ve::catalogue_record(*smart, x, y, std::string(ve::kSmartFit))}) {
        SCOPED_TRACE(r.model);
        EXPECT_EQ(r.statistics.n, 200u) << "t = 0 and the 199 samples after it";
        for (std::size_t i = 0; i < x.size(); ++i) EXPECT_EQ(std::isnan(r.fitted[i]), x[i] < 0) << i;
        const std::string csv = ve::fit_csv(r, ve::build_fit_report(r));
        EXPECT_NE(csv.find("\n-0.01,1.0006502649395608,,\n"), std::string::npos) << csv.substr(csv.find("x,y"), 120);
    }
}
