// Every subcommand refuses what it does not know; signal, fit and deconv share the clip and
// baseline options of the processing chain.
#include "support/cli_run.h"
#include "support/files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using velorim::test_support::write_xy_file;

// The peak has height a at c and falls to a / 2 at c ± g.
double lorentz(double x, double a, double c, double g) { return a * g * g / ((x - c) * (x - c) + g * g); }

// Each case breaks one rule of the option parser: an unknown name, a missing value, a value given
// to a flag, or an option that needs another one. The refusal must name the culprit, show that
// subcommand's usage and leave with status 2.
TEST(CliOptions, UnknownOrValuelessOptionsAreRefusedWithTheUsage) {
    const std::string data = "'" + write_xy_file("parabola.txt", 7, 0, 6, [](double x) { return x * x + 1; }) + "'";
    const std::string xy = data + " --x 'Canal 1' --y 'Canal 2'";
    struct Case {
        std::string command;  // the subcommand first
        std::string complaint;
    };
    // In "--x --y 'Canal 2'" the next option must not be swallowed as the value of --x. The render
    // cases name a project this test never creates, so the options have to be judged before the
    // file is missed.
    const std::vector<Case> cases{
        {"signal " + xy + " --smoth 11", "--smoth"},
        {"signal " + data + " --y 'Canal 2' --x", "--x precisa de um valor"},
        {"signal " + data + " --x --y 'Canal 2'", "--x precisa de um valor"},
        {"signal " + xy + " --area=1", "--area não recebe valor"},
        {"fit " + xy + " --model Linear --bogus 1", "--bogus"},
        {"fit " + xy + " --model Linear --clip", "--clip precisa de um valor"},
        {"deconv " + xy + " --peaks", "--peaks precisa de um valor"},
        {"deconv " + xy + " --lam 10", "--lam só vale com --baseline"},
        {"eval --expr x --x 0:1:2 --set a=1", "--set"},
        {"load " + data + " --x 1", "--x"},
        {"tl-average " + data + " --z 1", "--z"},
        {"tl-cycles " + xy + " --decay=sim", "--decay não recebe valor"},
        {"batch " + data + " --model Linear --scal 3", "--scal"},
        {"render projeto.vlr --dta " + data, "--dta"},
        {"render projeto.vlr --out", "--out precisa de um valor"},
    };
    for (const Case& c : cases) {
        const CliRun run = run_cli(c.command);
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_NE(run.err.find(c.complaint), std::string::npos) << c.command << "\n" << run.err;
        // Takes the text up to the first space, which is why each command must start with its
        // subcommand. The space after the name in the search below keeps a longer name from
        // matching.
        const std::string name = c.command.substr(0, c.command.find(' '));
        EXPECT_NE(run.err.find("Uso: velorim-cli " + name + " "), std::string::npos) << run.err;
        // A refused command prints nothing on stdout, so a reader of the JSON never gets half a
        // result.
        EXPECT_TRUE(run.out.empty()) << c.command;
    }
}

// The model is linear in a and b, so the least-squares answer is unique and can be worked out by
// hand, which allows the tight tolerance.
TEST(CliOptions, FitsSeeTheClippedSignalWithItsBaselineRemoved) {
    // y = x² + 1 at x = 0..6. On x = 4..6 the points are (4, 17), (5, 26), (6, 37): the
    // least-squares line has slope 10 and passes through their mean (5, 80/3). With the line
    // through the two end points removed they become 0, -1, 0: slope 0, mean -1/3.
    const std::string xy =
        "'" + write_xy_file("parabola_fit.txt", 7, 0, 6, [](double x) { return x * x + 1; }) + "' --x 'Canal 1' --y 'Canal 2'";
    const std::string line = " --expr 'a*x+b' --names a,b --p0 1,1";
    struct Case {
        std::string options;
        double slope, intercept;
    };
    // Over all seven points the means are 3 and 14 and the slope is 6, so the intercept is 14 - 18
    // = -4. The last case also fixes the order: a baseline drawn before the clip would join (0, 1)
    // and (6, 37), leave -8, -5, 0 on x = 4..6 and give slope 4 instead of 0.
    for (const Case& c : {Case{"", 6.0, -4.0}, Case{" --clip 4:6", 10.0, 80.0 / 3.0 - 50.0},
                          Case{" --clip 4:6 --baseline Linear", 0.0, -1.0 / 3.0}}) {
        const CliRun run = run_cli("fit " + xy + line + c.options);
        ASSERT_EQ(run.status, 0) << c.options << run.err;
        const auto popt = nlohmann::json::parse(run.out)["popt"];
        EXPECT_NEAR(popt[0].get<double>(), c.slope, 1e-9) << c.options;
        EXPECT_NEAR(popt[1].get<double>(), c.intercept, 1e-9) << c.options;
    }
}

// With a single peak allowed, the fit has to see the clipped and levelled signal: in the full
// record the peak at 150 is more than seven times taller.
TEST(CliOptions, DeconvolutionOfACroppedPeakOnASlope) {
    // A symmetric peak at 50 on a steep slope, and a taller one at 150 outside the crop.
    const std::string xy = "'" + write_xy_file("two_peaks.txt", 801, 0, 200, [](double x) {
        return 2.0 * x + 10.0 + lorentz(x, 40, 50, 3) + lorentz(x, 300, 150, 3);
    }) + "' --x 'Canal 1' --y 'Canal 2'";
    const CliRun run = run_cli("deconv " + xy + " --peaks 1 --shape Lorentziano --clip 0:100 --baseline Linear");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto json = nlohmann::json::parse(run.out);
    EXPECT_NEAR(json["popt"][1].get<double>(), 50.0, 0.01);
    // 801 samples over 200 units are 0.25 apart, so 0..100 with both ends holds 100 / 0.25 + 1 =
    // 401.
    EXPECT_EQ(json["total"].size(), 401u) << "the curve covers the crop only";
}

// The data end at x = 6, so 10:20 is a valid range that selects nothing: a failure with status 1,
// not misuse.
TEST(CliOptions, AClipThatKeepsNoPointSaysSo) {
    const std::string xy =
        "'" + write_xy_file("empty_clip.txt", 7, 0, 6, [](double x) { return x; }) + "' --x 'Canal 1' --y 'Canal 2'";
    for (const std::string command : {"signal " + xy + " --clip 10:20", "fit " + xy + " --model Linear --clip 10:20",
                                      "deconv " + xy + " --clip 10:20"}) {
        const CliRun run = run_cli(command);
        EXPECT_EQ(run.status, 1) << command;
        // Compared whole, so the three subcommands must give the same message with no prefix of
        // their own.
        EXPECT_EQ(run.err, "Nenhum ponto no intervalo escolhido.\n") << command;
    }
}

}  // namespace
