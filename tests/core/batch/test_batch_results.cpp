/*
 * Checks what the batch layer makes of samples that already carry results: the formatted parameter
 * table, one parameter as a number series, the straight-line calibration and the vertically
 * stacked spectra. The tests run no model fit; a helper writes parameters, R² and derived values
 * straight into a sample held by the batch, and the table and series calls read them back. Number
 * formatting and calibration are called on the class itself, while the other tests build a
 * BatchEngine on an ExperimentalEngine declared before it. A value that a sample lacks becomes a
 * dash in the table and not-a-number in the series, and calibration leaves such points out of its
 * line.
 */
#include "core/batch/batch_engine.h"
#include "base/error.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace velorim::batch;
using velorim::experimental::ExperimentalEngine;

namespace {

// Writes the results through the reference add_sample returns, so the sample inside the batch is
// the one changed. The three labels are fixed, so popt needs three values in that order: popt[1]
// is θ.
SampleResult& fitted(BatchEngine& batch, const std::string& label, std::vector<double> popt, double r2,
                     DerivedMap derived = {}) {
    SampleResult& s = batch.add_sample(label, std::vector<double>{0, 1}, std::vector<double>{0, 1});
    s.model = "Lente Térmica (Shen)";
    s.plabels = std::vector<std::string>{"I_p", "θ", "tc"};
    s.popt = std::move(popt);
    s.r2 = r2;
    s.derived = std::move(derived);
    return s;
}

}  // namespace

// Plain notation is chosen by magnitude: -0.001 and 9999.99 stay plain, 0.0005 and 12345.6 turn
// scientific, and zero counts as plain. The decimals argument sets the digits in both notations,
// so 1e-5 with 2 gives 1.00e-05. With 0 decimals, 0.5 is an exact tie and rounds to the even
// digit, 0.
TEST(BatchTable, NumberFormat) {
    struct Case {
        double v;
        int decimals;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0.0005, 4, "5.000e-04"}, {12345.6, 4, "1.235e+04"}, {3.14159, 4, "3.1416"}, {0.0, 4, "0.0000"},
        {-0.001, 4, "-0.0010"},   {9999.99, 2, "9999.99"},   {1e-5, 2, "1.00e-05"}, {0.5, 0, "0"},
        {std::nan(""), 4, "nan"}, {INFINITY, 4, "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(BatchEngine::_fmt(c.v, c.decimals), c.text) << c.v;
    // A derived value may hold text instead of a number, and text passes through unchanged.
    EXPECT_EQ(BatchEngine::_fmt(DerivedValue(std::string("Lente Térmica (Shen)"))), "Lente Térmica (Shen)");
}

TEST(BatchTable, KeysFromParametersOrDerivedScaledAndDashes) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    fitted(batch, "A1", {1.0, 0.1234, 0.0005}, 0.99871, {{"D", 1.25e-7}, {"model", std::string("Lente Térmica (Shen)")}});
    batch.add_sample("sem ajuste", std::vector<double>{0}, std::vector<double>{0});
    fitted(batch, "A2", {1.0, -0.05, 0.004}, 0.9, {});

    // θ is found among the fit labels and D among the derived values. Only θ has a scale, so
    // 0.1234 · 10 prints as 1.2340 while D keeps its own size.
    const ParamTable table = batch.build_param_table(std::vector<std::string>{"θ", "D"}, true,
                                                     std::vector<std::string>{"model", "Irel"},
                                                     std::map<std::string, double>{{"θ", 10.0}});
    EXPECT_EQ(table.headers, (std::vector<std::string>{"Amostra", "θ", "D", "model", "Irel", "R²"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (std::vector<std::string>{"A1", "1.2340", "1.250e-07", "Lente Térmica (Shen)", "—", "0.9987"}));
    // An unfitted sample keeps its row, with a dash in every column after the label, so rows still
    // match the samples by index.
    EXPECT_EQ(table.rows[1], (std::vector<std::string>{"sem ajuste", "—", "—", "—", "—", "—"}));
    // The model column reads the derived values, not the sample's own model field: the helper sets
    // that field on A2 too, yet the cell is a dash because A2 has no derived entries.
    EXPECT_EQ(table.rows[2], (std::vector<std::string>{"A2", "-0.5000", "—", "—", "—", "0.9000"}));

    // Default keys: the first fitted sample's labels.
    const ParamTable plain = batch.build_param_table(std::nullopt, false, std::nullopt, std::nullopt, 2);
    EXPECT_EQ(plain.headers, (std::vector<std::string>{"Amostra", "I_p", "θ", "tc"}));
    EXPECT_EQ(plain.rows[0], (std::vector<std::string>{"A1", "1.00", "0.12", "5.00e-04"}));

    // The series has one entry per sample, fitted or not, so values and labels share an index. The
    // factor 2 turns 0.1234 into 0.2468, and the unfitted sample in between gives not-a-number.
    const auto [values, labels] = batch.parameter_series("θ", 2.0);
    EXPECT_EQ(labels, (std::vector<std::string>{"A1", "sem ajuste", "A2"}));
    EXPECT_DOUBLE_EQ(values[0], 0.2468);
    EXPECT_TRUE(std::isnan(values[1]));
    EXPECT_DOUBLE_EQ(values[2], -0.1);
    EXPECT_TRUE(std::isnan(batch.parameter_series("model").first[0]));  // a text entry is no number
    EXPECT_DOUBLE_EQ(batch.parameter_series("D").first[0], 1.25e-7);
}

// Default keys come from a fitted sample, so with none there are no parameter columns. Each row
// must shrink with the headers, down to the label alone once R² is switched off.
TEST(BatchTable, WithoutAnyFitRowsAreAsWideAsHeaders) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    batch.add_sample("s1", std::vector<double>{0}, std::vector<double>{0});
    batch.add_sample("s2", std::vector<double>{0}, std::vector<double>{0});
    const ParamTable t = batch.build_param_table();
    EXPECT_EQ(t.headers, (std::vector<std::string>{"Amostra", "R²"}));
    EXPECT_EQ(t.rows, (std::vector<std::vector<std::string>>{{"s1", "—"}, {"s2", "—"}}));
    const ParamTable bare = batch.build_param_table(std::nullopt, false);
    EXPECT_EQ(bare.headers, (std::vector<std::string>{"Amostra"}));
    EXPECT_EQ(bare.rows, (std::vector<std::vector<std::string>>{{"s1"}, {"s2"}}));
}

TEST(BatchCalibration, LineEquationAndItsEdgeCases) {
    const std::vector<double> line = {-1.25, -0.75, -0.25, 0.25};
    // No x is passed, so the points sit at their indices 0 to 3 and the slope is (0.25 + 1.25) / 3
    // = 0.5.
    const CalibrationRecord rec = BatchEngine::calibration(line, std::vector<std::string>{"a", "b", "c", "d"});
    EXPECT_NEAR(rec.slope, 0.5, 1e-12);
    EXPECT_NEAR(rec.intercept, -1.25, 1e-12);
    EXPECT_EQ(rec.equation, "y = 0.5·x + -1.25");
    EXPECT_NEAR(rec.r2, 1.0, 1e-12);
    EXPECT_EQ(rec.x, (std::vector<double>{0, 1, 2, 3}));
    ASSERT_EQ(rec.fit_x.size(), 200u);
    // Both ends are compared exactly, so the 200 line points must start and finish on the outer x
    // values without rounding drift.
    EXPECT_EQ(rec.fit_x.front(), 0.0);
    EXPECT_EQ(rec.fit_x.back(), 3.0);
    EXPECT_NEAR(rec.fit_y.back(), 0.25, 1e-12);
    EXPECT_FALSE(rec.errors.has_value());

    const std::vector<double> equal = {2.0, 2.0};
    EXPECT_EQ(BatchEngine::calibration(equal).r2, 1.0);  // SS_tot = 0
    // Three equal values whose mean is not exact in binary still have no spread.
    EXPECT_EQ(BatchEngine::calibration(std::vector<double>{0.4, 0.4, 0.4}).r2, 1.0);

    // Not-a-number values (samples without the parameter) stay in the record but not in the line.
    const double nan = std::nan("");
    const std::vector<double> gaps = {1.0, nan, 3.0, 4.0};
    const CalibrationRecord g = BatchEngine::calibration(gaps, std::nullopt, std::vector<double>{0.1, 0.1, 0.2, 0.2});
    EXPECT_TRUE(std::isnan(g.y[1]));
    // The points keep their original indices when a gap is dropped. Renumbered as 0, 1, 2 they
    // would give a slope of 1.5 instead of 1.
    EXPECT_NEAR(g.slope, 1.0, 1e-12);
    EXPECT_NEAR(g.intercept, 1.0, 1e-12);  // through (0, 1), (2, 3), (3, 4)
    // The errors keep the length of the input, the gap included, so they still pair with y by
    // index.
    EXPECT_EQ(g.errors->size(), 4u);

    // The minimum of two counts usable values only: the last list has two entries but is refused
    // because one is not a number.
    for (const std::vector<double>& few : {std::vector<double>{}, std::vector<double>{1.0}, std::vector<double>{1.0, nan}}) {
        try {
            BatchEngine::calibration(few);
            FAIL() << few.size();
        } catch (const velorim::Error& e) {
            EXPECT_STREQ(e.what(), "São necessárias ≥2 amostras para a calibração.");
        }
    }
}

TEST(BatchStack, OffsetsWithAndWithoutNormalisation) {
    ExperimentalEngine exp;
    BatchEngine batch(exp);
    batch.add_sample("r2", std::vector<double>{0, 1, 2}, std::vector<double>{1, 3, 2}, "#2980b9");
    batch.add_sample("r4", std::vector<double>{0, 1, 2}, std::vector<double>{0, 4, 1});
    const auto raw = batch.stack_spectra(0.6, false);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].offset, 0.0);
    EXPECT_NEAR(raw[1].offset, 1.8, 1e-12);  // 0.6 · mean range 3
    EXPECT_EQ(raw[0].y_shifted, (std::vector<double>{1, 3, 2}));
    EXPECT_NEAR(raw[1].y_shifted[1], 5.8, 1e-12);
    EXPECT_EQ(raw[0].color.value_or(""), "#2980b9");
    EXPECT_FALSE(raw[1].color.has_value());

    const auto norm = batch.stack_spectra();
    // Each normalised spectrum spans 0 to 1, so the mean range is 1 and the offset equals the
    // default factor 0.6. The second sample's peak of 4 becomes 1 and lands at 1.6.
    EXPECT_NEAR(norm[1].offset, 0.6, 1e-12);
    EXPECT_EQ(norm[0].y_shifted, (std::vector<double>{0, 1, 0.5}));
    EXPECT_NEAR(norm[1].y_shifted[0], 0.6, 1e-12);
    EXPECT_NEAR(norm[1].y_shifted[1], 1.6, 1e-12);

    // Flat samples only: the mean range 0 becomes 1, and flat data are not normalised.
    BatchEngine flat(exp);
    flat.add_sample("f1", std::vector<double>{0, 1}, std::vector<double>{5, 5});
    flat.add_sample("f2", std::vector<double>{0, 1}, std::vector<double>{5, 5});
    EXPECT_NEAR(flat.stack_spectra(0.5, false)[1].offset, 0.5, 1e-12);
    // Dividing by a range of 0 would give no finite values, so the data stay at 5 and only the
    // shift of 0.5 · 1 is added.
    EXPECT_EQ(flat.stack_spectra(0.5, true)[1].y_shifted, (std::vector<double>{5.5, 5.5}));
}
