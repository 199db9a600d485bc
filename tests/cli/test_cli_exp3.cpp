// velorim-cli deconv, tl-average, tl-cycles and batch: JSON on stdout, engine failures on stderr
// with status 1, misuse with status 2.
#include "support/cli_run.h"
#include "support/files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// Writes "x y" rows of f over n samples of [a, b] to a file in the test's temporary folder.
std::string write_xy(const std::string& name, std::size_t n, double a, double b, const std::function<double(double)>& f) {
    // The n samples include both ends, so the step is (b - a) / (n - 1): five samples of [0, 4]
    // land on 0, 1, 2, 3, 4. A single sample has no step, which is why the one-row case passes a
    // equal to b.
    return velorim::test_support::write_xy_file(name, n, a, b, f, 10);
}

// Single quotes keep a path with spaces as one argument of the command line. The path itself must
// not contain a single quote, which would end the argument early.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// A sample is named after its file, without the folder and the extension.
std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Here a is the height at the centre c and g the half width at half maximum: at x = c ± g the
// fraction is g² / 2g², or a / 2. The full width is therefore 2g and the area π·a·g.
double lorentz(double x, double a, double c, double g) { return a * g * g / ((x - c) * (x - c) + g * g); }

}  // namespace

// Fits two noise-free Lorentzians and checks the parameters and the curves, then feeds the same
// command a file with too few points to see the failure path. The second command is well formed,
// so it must end with status 1 and not 2.
TEST(CliDeconv, PeaksTotalComponentsAndFailure) {
    const auto spectrum = write_xy("raman.txt", 400, 0, 100, [](double x) { return lorentz(x, 50, 35, 4) + lorentz(x, 30, 65, 6); });
    const CliRun run = run_cli("deconv " + quoted(spectrum) + " --x 'Canal 1' --y 'Canal 2' --peaks 2 --shape Lorentziano");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    // Three parameters per peak, stored flat one peak after the other, so the centres sit at 1 and
    // 1 + 3 = 4. The assertion stops the test before a shorter array is indexed.
    ASSERT_EQ(json["popt"].size(), 6u);
    EXPECT_NEAR(json["popt"][1].get<double>(), 35.0, 0.01);
    EXPECT_NEAR(json["popt"][4].get<double>(), 65.0, 0.01);
    EXPECT_GT(json["r2"].get<double>(), 0.9999);
    // rfind with start position 0 can match only at the beginning, so a result of 0 is a prefix
    // test; the fitted numbers after "A=" are left free.
    EXPECT_EQ(json["labels"][0].get<std::string>().rfind("Pico 1 [Lorentziano]\n  A=", 0), 0u);
    // The total curve has one value per sample of the record, and there is one component curve per
    // peak.
    EXPECT_EQ(json["total"].size(), 400u);
    EXPECT_EQ(json["components"].size(), 2u);

    const auto one_row = write_xy("one_row.txt", 1, 5, 5, [](double) { return 1.0; });
    const CliRun failed = run_cli("deconv " + quoted(one_row) + " --x 'Canal 1' --y 'Canal 2'");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("Deconvolução falhou: ", 0), 0u) << failed.err;
    std::remove(spectrum.c_str());
    std::remove(one_row.c_str());
}

// Per peak centre, FWHM, height and area with their errors, as scipy's curve_fit gives them for
// the same two noisy Lorentzians (gen_deconv_errors.py).
TEST(CliDeconv, PeakFiguresAndErrorsAgreeWithScipy) {
    const std::string spectrum = std::string(VELORIM_FIXTURES_DIR) + "/experimental/two_lorentzians_noisy.txt";
    const CliRun run = run_cli("deconv " + quoted(spectrum) + " --x 'Canal 1' --y 'Canal 2' --peaks 2 --shape Lorentziano");
    ASSERT_EQ(run.status, 0) << run.err;
    // auto copies the "peaks" element out of the parsed document, which is a temporary destroyed
    // at the end of this statement. A reference here would dangle.
    const auto peaks = nlohmann::json::parse(run.out)["peaks"];
    ASSERT_EQ(peaks.size(), 2u);
    struct Expected {
        std::size_t peak;
        const char* figure;
        double value, standard_error;
    };
    // The rows can be checked against each other: a Lorentzian's area is π/2 · height · fwhm, and
    // for peak 0 that is 1.5708 · 49.9327 · 8.0224 ≈ 629.23.
    const Expected table[] = {
        {0, "centre", 35.01222887, 0.01117534352}, {0, "fwhm", 8.022390306, 0.03285065536},
        {0, "height", 49.93267172, 0.1389369143},  {0, "area", 629.2286212, 1.865728125},
        {1, "centre", 64.9898737, 0.02269339572},  {1, "fwhm", 11.94004731, 0.06712479353},
        {1, "height", 30.05827309, 0.1141918117},  {1, "area", 563.7544079, 2.275597774},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(std::to_string(e.peak) + " " + e.figure);
        const auto& peak = peaks[e.peak];
        // Both tolerances are relative, because the figures run from about 8 to about 630. The
        // standard errors get a hundred times more room than the values they belong to.
        EXPECT_NEAR(peak[e.figure].get<double>(), e.value, 1e-7 * std::abs(e.value));
        EXPECT_NEAR(peak["stderr"][e.figure].get<double>(), e.standard_error, 1e-5 * e.standard_error);
    }
}

// Closed forms on exact peaks: a Gaussian's FWHM is 2σ·√(2 ln 2) and its area Aσ·√(2π); a
// pseudo-Voigt whose Lorentzian half width γ equals its Gaussian one has FWHM 2γ whatever η.
// Each case writes its own file.
TEST(CliDeconv, PeakWidthsAndAreasOfEachShape) {
    // gamma is the Gaussian's own half width at half maximum, 3 · 1.17741 ≈ 3.532. Giving the
    // Lorentzian part this same half width is what lets the second case have a closed form.
    const double sigma = 3.0, gamma = sigma * std::sqrt(2.0 * std::log(2.0)), root_two_pi = std::sqrt(2.0 * M_PI);
    const auto gauss = [&](double x) { return 10.0 * std::exp(-(x - 50) * (x - 50) / (2 * sigma * sigma)); };
    struct Case {
        const char* shape;
        std::function<double(double)> f;
        double fwhm, area;
    };
    // The expected areas are the mix of the two parts' areas. In the last case that is 0.7 · 10π ·
    // 4 + 0.3 · 10 · 3 · √(2π) ≈ 87.96 + 22.56 = 110.52. Its width, 7.633, lies between the
    // Gaussian's 7.064 and the Lorentzian's 8, as the half widths differ. The lambdas capture
    // gamma and gauss by reference, so the table must not outlive this test body.
    const Case cases[] = {
        {"Gaussiano", gauss, 2 * gamma, 10 * sigma * root_two_pi},
        {"Pseudo-Voigt", [&](double x) { return 0.5 * lorentz(x, 10, 50, gamma) + 0.5 * gauss(x); }, 2 * gamma,
         10 * (0.5 * M_PI * gamma + 0.5 * root_two_pi * sigma)},
        // γ = 4, η = 0.7: the half maximum found by scipy's brentq.
        {"Pseudo-Voigt", [&](double x) { return 0.7 * lorentz(x, 10, 50, 4) + 0.3 * gauss(x); }, 7.632835659749224,
         110.52424877219322},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // The width is part of the name because two cases share the shape Pseudo-Voigt; the shape
        // alone would give both the same file name.
        const auto file = write_xy(std::string("peak_") + c.shape + std::to_string(c.fwhm), 500, 0, 100, c.f);
        const CliRun run = run_cli("deconv " + quoted(file) + " --x 'Canal 1' --y 'Canal 2' --peaks 1 --shape " + c.shape);
        ASSERT_EQ(run.status, 0) << run.err;
        const auto peak = nlohmann::json::parse(run.out)["peaks"][0];
        // All cases are centred at 50 with height 10, since both parts of a mix peak there with
        // height 10 and their weights add up to 1.
        EXPECT_NEAR(peak["centre"].get<double>(), 50.0, 1e-6);
        EXPECT_NEAR(peak["height"].get<double>(), 10.0, 1e-6);
        EXPECT_NEAR(peak["fwhm"].get<double>(), c.fwhm, 1e-6 * c.fwhm);
        EXPECT_NEAR(peak["area"].get<double>(), c.area, 1e-6 * c.area);
        std::remove(file.c_str());
    }
}

// Averages two usable records with different grids while a third path does not exist, then makes
// the only file given unusable. A skipped file costs nothing as long as one is left; with none
// left the command fails.
TEST(CliTlAverage, SkipsUnusableFilesAndFailsWhenNoneIsLeft) {
    const auto a = write_xy("tl_a.txt", 5, 0, 4, [](double x) { return 1.0 + x; });
    // Sampled at -1, 2 and 5, so its points mostly miss those of the first record and have to be
    // interpolated. The signal is a straight line, for which linear interpolation is exact: 3, 4,
    // 5, 6, 7 at x = 0..4.
    const auto b = write_xy("tl_b.txt", 3, -1, 5, [](double x) { return 3.0 + x; });
    // Nothing creates this file. It is passed first, so the run must carry on after a failure and
    // not merely keep what it had already read.
    const std::string missing = testing::TempDir() + "exp3_nao_existe.txt";
    const CliRun run = run_cli("tl-average " + quoted(missing) + " " + quoted(a) + " " + quoted(b));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    // Only the files that were read count. At x = 0 they give 1 and 3: mean 2, and deviation 1
    // when the squares are divided by n; dividing by n - 1 would give √2.
    EXPECT_EQ(json["n"], 2);
    EXPECT_EQ(json["x"], nlohmann::json::parse("[0.0, 1.0, 2.0, 3.0, 4.0]"));
    EXPECT_EQ(json["mean"], nlohmann::json::parse("[2.0, 3.0, 4.0, 5.0, 6.0]"));
    EXPECT_EQ(json["std"], nlohmann::json::parse("[1.0, 1.0, 1.0, 1.0, 1.0]"));

    // The file has two columns, so channel 4 does not exist in it and the only candidate is
    // dropped. A negative channel, below, is refused as misuse with status 2.
    const CliRun none = run_cli("tl-average " + quoted(a) + " --y 4");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "Nenhum arquivo TL válido foi carregado.\n");
    EXPECT_EQ(run_cli("tl-average " + quoted(a) + " --x -1").status, 2);
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(CliTlCycles, MeanCycleMeanDecayAndPeriodFailure) {
    // 5.5 periods of 1 s sampled every 10 ms: a sawtooth falling from 3 to 1 within each period.
    const auto record = write_xy("ciclos.txt", 551, 0, 5.5, [](double t) { return 3.0 - 2.0 * (t - std::floor(t)); });
    // Asks for three cycles although the record holds five whole ones, so the reported count must
    // follow the option.
    const CliRun cycles = run_cli("tl-cycles " + quoted(record) + " --x 'Canal 1' --y 'Canal 2' --n-cycles 3");
    ASSERT_EQ(cycles.status, 0) << cycles.err;
    const auto c = nlohmann::json::parse(cycles.out);
    EXPECT_NEAR(c["period"].get<double>(), 1.0, 1e-9);
    EXPECT_EQ(c["n_cycles"], 3);
    EXPECT_EQ(c["t"].size(), 200u);
    EXPECT_NEAR(c["mean"][0].get<double>(), 1.0, 1e-9);  // normalised: the top of each cycle is 1

    const CliRun decay = run_cli("tl-cycles " + quoted(record) + " --x 'Canal 1' --y 'Canal 2' --decay");
    ASSERT_EQ(decay.status, 0) << decay.err;
    const auto d = nlohmann::json::parse(decay.out);
    // Without a cycle count, the five whole periods are used and the trailing half period is not
    // counted.
    EXPECT_EQ(d["n_cycles"], 5);
    EXPECT_EQ(d["mean"][0], 1.0);
    EXPECT_EQ(d["t"][0], 0.0);
    // The two options contradict each other here, so the combination is misuse and not a failed
    // analysis.
    EXPECT_EQ(run_cli("tl-cycles " + quoted(record) + " --x 'Canal 1' --y 'Canal 2' --decay --no-normalize").status, 2);

    // A ramp only rises and never repeats, so there is no period to find.
    const auto ramp = write_xy("rampa.txt", 300, 0, 3, [](double t) { return 2.0 * t; });
    const CliRun failed = run_cli("tl-cycles " + quoted(ramp) + " --x 'Canal 1' --y 'Canal 2'");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
              "Não foi possível detectar períodos no sinal.\nVerifique se o sinal possui ciclos repetitivos.\n");
    std::remove(record.c_str());
    std::remove(ramp.c_str());
}

// Puts an unreadable file between two good ones: the run still succeeds, names the bad file on
// stderr and keeps the good samples in order. The rest separates a file that loads but cannot be
// fitted (status 0, error inside the sample) from a run where no file loads (status 1).
TEST(CliBatch, SamplesTableAndPerFileFailures) {
    const auto s1 = write_xy("amostra_1.txt", 200, -5, 5, [](double x) { return 2.0 * std::exp(-x * x / 2.0); });
    const auto s2 = write_xy("amostra_2.txt", 200, -5, 5, [](double x) { return 3.0 * std::exp(-(x - 1) * (x - 1) / 2.0); });
    const std::string empty = velorim::test_support::write_temp_file("vazio.txt", "sem números aqui\n");
    const CliRun run = run_cli("batch " + quoted(s1) + " " + quoted(empty) + " " + quoted(s2) +
                                " --model Gaussiano --keys 'μ, FWHM' --scale 'μ=10'");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Falha em " + stem(empty)), std::string::npos) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    ASSERT_EQ(json["samples"].size(), 2u);
    const auto& first = json["samples"][0];
    EXPECT_EQ(first["model"], "Gaussiano");
    EXPECT_EQ(first["labels"], nlohmann::json::parse(R"(["A", "μ", "σ"])"));
    // The width of a Gaussian is 2√(2 ln 2)·σ, and σ is 1 here.
    EXPECT_NEAR(first["derived"]["FWHM"].get<double>(), 2.3548, 1e-3);
    EXPECT_TRUE(first["error"].is_null());
    EXPECT_EQ(json["table"]["headers"], nlohmann::json::parse(R"(["Amostra", "μ", "FWHM", "R²"])"));
    // Row 1 is the second good file, as the failed one leaves no row. Cells are text with four
    // decimals; the scale touches μ alone, so the FWHM stays 2.3548.
    const auto& row = json["table"]["rows"][1];
    EXPECT_EQ(row[1], "10.0000");  // μ = 1, scaled by 10
    EXPECT_EQ(row[2], "2.3548");
    EXPECT_EQ(row[3], "1.0000");

    const CliRun nothing = run_cli("batch " + quoted(s1) + " --model Nenhum");
    ASSERT_EQ(nothing.status, 0) << nothing.err;
    const auto n = nlohmann::json::parse(nothing.out);
    EXPECT_EQ(n["samples"][0]["error"], "ajuste não convergiu");
    EXPECT_TRUE(n["samples"][0]["stats"].is_null());
    EXPECT_TRUE(n["samples"][0]["stderr"].is_null());
    // Without a fit there are no key values, and the row shrinks to the sample's name and a dash.
    EXPECT_EQ(n["table"]["rows"][0], nlohmann::json::array({stem(s1), "—"}));
    EXPECT_EQ(run_cli("batch " + quoted(empty) + " --model Gaussiano").status, 1);
    for (const auto& p : {s1, s2, empty}) std::remove(p.c_str());
}

TEST(CliBatch, EachSampleCarriesTheErrorsOfItsFit) {
    // The same record fitted alone and as a batch sample: the batch prints the fit's errors.
    const auto noisy = write_xy("ruidosa.txt", 300, -5, 5, [](double x) {
        // The fast ripple stands in for noise and is the same on each run. It leaves a residual
        // the Gaussian cannot absorb, so the standard errors are well above zero and worth
        // comparing.
        return 2.0 * std::exp(-(x - 0.5) * (x - 0.5) / 2.0) + 0.02 * std::sin(37.0 * x);
    });
    const CliRun alone = run_cli("fit " + quoted(noisy) + " --x 'Canal 1' --y 'Canal 2' --model Gaussiano");
    const CliRun batch = run_cli("batch " + quoted(noisy) + " --model Gaussiano");
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_EQ(batch.status, 0) << batch.err;
    const auto fit = nlohmann::json::parse(alone.out);
    const auto sample = nlohmann::json::parse(batch.out)["samples"][0];
    EXPECT_EQ(sample["stats"]["n"], 300);
    EXPECT_EQ(sample["stats"]["identifiable"], true);
    for (const char* key : {"ssr", "chi2_red", "r2_adj", "aicc", "bic"}) {
        // The tolerance is relative and takes the absolute value because aicc and bic can be
        // negative.
        EXPECT_NEAR(sample["stats"][key].get<double>(), fit["stats"][key].get<double>(),
                    1e-9 * std::abs(fit["stats"][key].get<double>())) << key;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        const double se = fit["stderr"][i].get<double>();
        EXPECT_GT(se, 0.0);
        EXPECT_NEAR(sample["stderr"][i].get<double>(), se, 1e-6 * se) << i;
        EXPECT_NEAR(sample["ci95"][i][1].get<double>(), fit["ci95"][i][1].get<double>(), 1e-6 * se) << i;
        // The diagonal of the covariance is the squared standard error. Squaring doubles a
        // relative difference, so the bound is wider than the one on the error itself.
        EXPECT_NEAR(sample["covariance"][i][i].get<double>(), se * se, 1e-5 * se * se) << i;
    }
    std::remove(noisy.c_str());
}
