// velorim-cli render with data, panel settings and actions: the order of --set and --action, the
// figure description, the analysis actions and the exit statuses.
#include "support/cli_run.h"
#include "support/files.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

const std::string FIXTURES = VELORIM_FIXTURES_DIR "/ui/";
// The quotes are included, so the tests can join these values straight into a command line.
const std::string THEORETICAL = "'" + FIXTURES + "theoretical_defaults.vlr'";
const std::string EXPERIMENTAL = "'" + FIXTURES + "experimental_defaults.vlr'";

using velorim::test_support::temp_path;

// The written file's path, quoted for the command line.
std::string write_xy(const std::string& name, std::size_t n, double a, double b, const std::function<double(double)>& f) {
    // A caller that needs the bare path must take the quotes off again, as the clean-up of the
    // residual test does.
    return "'" + velorim::test_support::write_xy_file(name, n, a, b, f) + "'";
}

// A file that was never written gives empty text, and json::parse throws on it, so the test fails
// here and not on a missing key later.
json read_json(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

TEST(CliRenderScript, SettingsApplyInOrderBetweenActions) {
    const std::string figure = temp_path("order.json");
    const std::string saved = temp_path("order.vlr");
    const CliRun run = run_cli("render " + THEORETICAL + " --set expression_entry='x*x' --set xmin=0 --set xmax=2" +
                               " --set title=Primeiro --action draw --set title_entry=Segundo --figure-json '" + figure +
                               "' --save-project '" + saved + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // Comparing parsed values leaves out spacing and key order, but the object must match as a
    // whole: an extra key, such as one for a picture that wasn't asked for, would fail.
    EXPECT_EQ(json::parse(run.out), (json{{"figure_json", figure}, {"project", saved}}));
    const json d = read_json(figure);
    ASSERT_EQ(d["axes"].size(), 1u);
    // title and title_entry reach the same setting. As the command has its own draw action, no
    // later drawing picks up the second title.
    EXPECT_EQ(d["axes"][0]["title"], "Primeiro") << "the figure was drawn before the second --set";
    const json& line = d["axes"][0]["lines"].at(0);
    EXPECT_EQ(line["label"], "x*x");
    // The end points are compared exactly: the samples include both limits, and 2 · 2 gives 4
    // without rounding.
    EXPECT_EQ(line["x"].front(), 0);
    EXPECT_EQ(line["x"].back(), 2);
    EXPECT_EQ(line["y"].back(), 4);
    EXPECT_EQ(read_json(saved)["title"], "Segundo") << "the panel is saved as the last --set left it";
}

TEST(CliRenderScript, ExperimentalDataIntegralAndManualBaseline) {
    // y = x² + 1 on 0..6: Simpson's rule is exact for a parabola, ∫ = 72 + 6 = 78.
    const std::string parabola = write_xy("parabola.txt", 7, 0, 6, [](double x) { return x * x + 1; });
    // Seven points make six intervals of width 1, an even number as the composite Simpson rule
    // needs: (1 + 4 · (2 + 10 + 26) + 2 · (5 + 17) + 37) / 3 = 234 / 3 = 78.
    const CliRun area = run_cli("render " + EXPERIMENTAL + " --data " + parabola + " --action integral");
    ASSERT_EQ(area.status, 0) << area.err;
    // The whole of stdout must parse as JSON, which is why the readable text has to go to the
    // other stream.
    EXPECT_NEAR(json::parse(area.out)["area"].get<double>(), 78.0, 1e-9);
    EXPECT_NE(area.err.find("Integral: "), std::string::npos) << "the information box goes to stderr";

    // A straight line marked at its two ends leaves nothing once removed.
    const std::string straight = write_xy("line.txt", 11, 0, 10, [](double x) { return 3 * x + 1; });
    const std::string figure = temp_path("baseline.json");
    // The marks are x,y pairs separated by semicolons, and both lie on the line: 3 · 0 + 1 = 1 and
    // 3 · 10 + 1 = 31.
    const CliRun baseline = run_cli("render " + EXPERIMENTAL + " --data " + straight +
                                    " --action manual-baseline --points '0,1; 10,31' --figure-json '" + figure + "'");
    ASSERT_EQ(baseline.status, 0) << baseline.err;
    const json d = read_json(figure);
    // The corrected curve is looked up by its label among the lines of the axes. The flag makes
    // the test fail when there is no such line, where the loop alone would pass.
    bool found = false;
    for (const json& line : d["axes"][0]["lines"]) {
        if (line["label"] != "Corrigido") continue;
        found = true;
        ASSERT_EQ(line["y"].size(), 11u);
        for (const json& y : line["y"]) EXPECT_NEAR(y.get<double>(), 0.0, 1e-12);
    }
    EXPECT_TRUE(found);
}

TEST(CliRenderScript, AProjectBringsItsDataFileBackOrSaysItIsMissing) {
    const std::string data = temp_path("kept.txt");
    // These are x² + 1 at x = 0 to 6, written by an unnamed stream that closes the file before the
    // command starts.
    std::ofstream(data) << "0 1\n1 2\n2 5\n3 10\n4 17\n5 26\n6 37\n";
    const std::string project = temp_path("kept.vlr");
    // The saved project points to the data file and doesn't carry its numbers: deleting the file
    // further down is enough to make the same project fail.
    const CliRun saved = run_cli("render " + EXPERIMENTAL + " --data '" + data + "' --save-project '" + project + "'");
    ASSERT_EQ(saved.status, 0) << saved.err;
    // Reopened without --data: the project's file is imported again (∫ of x² + 1 over 0..6 is 78).
    const CliRun area = run_cli("render '" + project + "' --action integral");
    ASSERT_EQ(area.status, 0) << area.err;
    EXPECT_NEAR(json::parse(area.out)["area"].get<double>(), 78.0, 1e-9);

    std::remove(data.c_str());
    const CliRun missing = run_cli("render '" + project + "' --action integral");
    // With the data gone, the integral has nothing to work on, so the missing file ends the run
    // with status 1.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Aviso: O arquivo de dados do projeto não foi encontrado: "), std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find("kept.txt"), std::string::npos);
}

TEST(CliRenderScript, ColumnsPickedByName) {
    const std::string path = temp_path("three.txt");
    std::ofstream(path) << "1 10 100\n2 20 400\n3 30 900\n";
    const std::string figure = temp_path("three.json");
    // The file has no header, so its columns go by their position, Canal 1 to Canal 3. Picking the
    // second and third shows that the names are followed, since the first two columns would give
    // other numbers.
    const CliRun run = run_cli("render " + EXPERIMENTAL + " --data '" + path +
                               "' --x 'Canal 2' --y 'Canal 3' --figure-json '" + figure + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const json d = read_json(figure);
    const json& line = d["axes"][0]["lines"].at(0);
    EXPECT_EQ(line["x"], json::parse("[10, 20, 30]"));
    EXPECT_EQ(line["y"], json::parse("[100, 400, 900]"));
}

TEST(CliRenderScript, MessagesAndExitStatuses) {
    const std::string data = write_xy("status.txt", 7, 0, 6, [](double x) { return x; });
    struct Case {
        std::string arguments;
        int status;
        std::string on_stderr;  // empty: nothing in particular
    };
    // Status 1 is for a run that was understood but failed on its data or its expression; status 2
    // is for a command line that can't be carried out, such as an unknown setting, a malformed
    // value or an option that doesn't fit the action or the project. The record runs from 0 to 6,
    // so limits of 50 to 60 leave no point.
    const std::vector<Case> cases{
        // A warning that stops the drawing.
        {EXPERIMENTAL + " --data " + data + " --set apply_limits_exp=1 --set xmin=50 --set xmax=60",
         1, "Aviso: Nenhum ponto no intervalo escolhido.\n"},
        {EXPERIMENTAL + " --data '" + temp_path("nao_existe.txt") + "'", 1, "Erro ao abrir arquivo: "},
        {EXPERIMENTAL + " --action integral", 1, "Aviso: Carregue um arquivo de dados primeiro.\n"},
        {THEORETICAL + " --set expression_entry='sin(x'", 1, "Erro na Plotagem: "},
        {THEORETICAL + " --set nao_existe=1", 2, "nao_existe"},
        {THEORETICAL + " --set font_size_slider=grande", 2, "--set font_size_slider"},
        {THEORETICAL + " --set sem_igual", 2, "NOME=VALOR"},
        {THEORETICAL + " --files a.txt --action draw", 2, "--files pertence a uma --action"},
        {THEORETICAL + " --action voar", 2, "ação desconhecida"},
        {THEORETICAL + " --action integral", 2, "só existe no ambiente experimental"},
        {THEORETICAL + " --data " + data, 2, "só valem em projetos do ambiente experimental"},
        {EXPERIMENTAL + " --data " + data + " --action manual-baseline", 2, "precisa de --points"},
        {EXPERIMENTAL + " --data " + data + " --action draw --points '1,2'", 2, "não usa --points"},
        {EXPERIMENTAL + " --data " + data + " --action manual-baseline --points '1,2,3'", 2, "\"x,y\""},
    };
    for (const Case& c : cases) {
        const CliRun run = run_cli("render " + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.err;
        // An empty text would be found in any output, so such a case would check only its status.
        if (!c.on_stderr.empty()) {
            EXPECT_NE(run.err.find(c.on_stderr), std::string::npos) << c.arguments << "\n" << run.err;
        }
        if (c.status != 0) {
            // A failed run prints nothing on stdout, so a script reading the result gets no
            // partial JSON.
            EXPECT_TRUE(run.out.empty()) << c.arguments;
        }
    }
}

}  // namespace

// Two separate commands have to agree: the residuals that render describes are recomputed from the
// parameters that fit prints, so both must reach the same solution on this record.
TEST(CliRenderScript, TheResidualPanelHoldsDataMinusTheFittedModel) {
    // A Gaussian on a ripple: the residuals are what the fit leaves, y − A·exp(−(x − μ)²/(2σ²)),
    // taken here from the parameters velorim-cli fit reports for the same record.
    const auto bump = [](double x) { return 3.0 * std::exp(-(x - 0.7) * (x - 0.7) / 2.42) + 0.05 * std::sin(5.0 * x); };
    // The bump has A = 3, μ = 0.7 and σ = 1.1, since 2 · 1.1² = 2.42. The ripple is no part of the
    // model and leaves residuals that are clearly not zero.
    const std::string data = write_xy("bump.txt", 121, -5, 5, bump);
    const CliRun fit = run_cli("fit " + data + " --x 'Canal 1' --y 'Canal 2' --model Gaussiano");
    ASSERT_EQ(fit.status, 0) << fit.err;
    const auto popt = json::parse(fit.out)["popt"].get<std::vector<double>>();
    // The model formula below reads them in the order A, μ, σ.
    ASSERT_EQ(popt.size(), 3u);

    const std::string figure = temp_path("residuals.json");
    const std::string png = temp_path("residuals.png");
    const CliRun run = run_cli("render " + EXPERIMENTAL + " --data " + data + " --set fit_type=Gaussiano" +
                               " --set show_residuals=1 --set xlabel_entry=Tempo --figure-json '" + figure + "' --out '" +
                               png + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    const json d = read_json(figure);
    ASSERT_EQ(d["axes"].size(), 2u);
    const json& top = d["axes"][0];
    const json& below = d["axes"][1];
    EXPECT_EQ(below["ylabel"], "Resíduo");
    EXPECT_EQ(below["xlabel"], "Tempo");
    // The panels share the x axis, so the label moves to the lower one and the upper one has none.
    EXPECT_EQ(top["xlabel"], "");
    EXPECT_EQ(below["xlim"], top["xlim"]);
    // subplots(2, 1, sharex=True, height_ratios=[3, 1]): one column, three quarters above.
    EXPECT_NEAR(top["bounds"][3].get<double>(), 3 * below["bounds"][3].get<double>(), 1e-12);
    // Bounds are left, bottom, width and height, in that order.
    EXPECT_EQ(top["bounds"][0], below["bounds"][0]);
    // Heights count upwards, so the upper panel's bottom edge must lie above the lower panel's top
    // edge, which is its bottom plus its height.
    EXPECT_GT(top["bounds"][1].get<double>(), below["bounds"][1].get<double>() + below["bounds"][3].get<double>());

    // The residual line is told apart by its length: a line of one or two points, such as a
    // straight reference line, is passed over. The pointer refers into d, so d must stay alive and
    // unchanged while it is used.
    const json* residual = nullptr;
    for (const json& line : below["lines"]) {
        if (line["x"].size() > 2) residual = &line;
    }
    ASSERT_NE(residual, nullptr);
    const auto x = (*residual)["x"].get<std::vector<double>>();
    const auto r = (*residual)["y"].get<std::vector<double>>();
    ASSERT_EQ(x.size(), 121u);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // The file holds twelve digits of x and y: the residuals agree to those.
        const double model = popt[0] * std::exp(-(x[i] - popt[1]) * (x[i] - popt[1]) / (2 * popt[2] * popt[2]));
        // The curve is evaluated at the x read back from the figure. With exactly 3, 0.7 and 1.1
        // as parameters, the difference would be just the ripple, 0.05 · sin(5x).
        EXPECT_NEAR(r[i], bump(x[i]) - model, 1e-10) << i;
    }
    std::ifstream picture(png, std::ios::binary);
    EXPECT_TRUE(picture.good()) << "the exported picture is written";

    // Unticked, or ticked without a fit: one axes.
    for (const std::string& settings : {std::string(" --set fit_type=Gaussiano --set show_residuals=0"),
                                        std::string(" --set fit_type=Nenhum --set show_residuals=1")}) {
        // Both runs overwrite the earlier figure file, so the status has to be checked before
        // reading, or the old description could be taken for the new one.
        const CliRun plain = run_cli("render " + EXPERIMENTAL + " --data " + data + settings + " --figure-json '" + figure + "'");
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(read_json(figure)["axes"].size(), 1u) << settings;
    }
    // data still has its quotes: dropping the first character and the last leaves the path that
    // remove needs.
    for (const auto& p : {figure, png, data.substr(1, data.size() - 2)}) std::remove(p.c_str());
}
