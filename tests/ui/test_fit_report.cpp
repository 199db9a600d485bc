// "Relatório do ajuste": the window of the last fit opened from the panel beside the figure,
// its numbers against scipy's curve_fit (tests/core/experimental/gen_least_squares_fixtures.py,
// tests/cli/gen_deconv_errors.py), parameters the record cannot fix, and the CSV of the fit.
#include "test_experimental_support.h"

#include "ui/fit_report_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <sstream>

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;

// Runs fits in an open experimental environment and compares the report window and the exported
// CSV with reference numbers computed elsewhere. A test loads data, picks a model, starts the fit
// and waits for it, and only then opens the report, because the tables show the last finished fit.
// The window is not modal and follows later fits, so several tests keep one dialog pointer across
// them. Numbers on screen carry a decimal comma and those in the file a decimal point, which is
// why each has its own parser.
class FitReportWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// Searches the array for the entry by name and returns a copy, since the parsed document lives
// only as long as the loop. An unknown name gives a null value, on which the callers' key lookups
// throw.
nlohmann::json least_squares_problem(const std::string& name) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/experimental/least_squares_reference.json");
    for (const auto& p : nlohmann::json::parse(in)) {
        if (p["name"] == name) return p;
    }
    return {};
}

// A number as the report shows it (decimal comma).
double shown(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    // NaN compares false with everything, so an absent cell fails a near-comparison instead of
    // passing as zero.
    if (!item) return std::nan("");
    std::string text = item->text().toStdString();
    // from_chars accepts only a point, whatever the locale. On text without a number, such as
    // indeterminado, it leaves v untouched and the result stays NaN.
    std::replace(text.begin(), text.end(), ',', '.');
    double v = std::nan("");
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

QString cell(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// The statistic called `name` in the two-column statistics table.
QString statistic(const FitReportDialog& d, const char* name) {
    for (int r = 0; r < d.statistics->rowCount(); ++r) {
        if (cell(d.statistics, r, 0) == QString::fromUtf8(name)) return cell(d.statistics, r, 1);
    }
    return {};
}

// The width s is the standard deviation, not the FWHM, and the arguments follow the parameter
// order of the report: height, centre, width.
double gaussian(double x, double a, double mu, double s) { return a * std::exp(-(x - mu) * (x - mu) / (2 * s * s)); }

// The data must be in place before draw, which runs the fit. Both load_xy and draw wait for the
// background work, so the fit is finished on return.
void fit_gaussian_problem(ExperimentalEnv& env) {
    const auto p = least_squares_problem("gaussian");
    env.load_xy(p["x"].get<std::vector<double>>(), p["y"].get<std::vector<double>>());
    env.set("fit_type", "Gaussiano");
    env.draw();
}

TEST_F(FitReportWindow, AGaussianFitsReportOpensBesideTheFigureWithScipysErrors) {
    ExperimentalEnv env;
    fit_gaussian_problem(env);
    ASSERT_TRUE(env.dialogs.errors.empty());
    env.control<controls::Button>("fit_report_btn").invoke();
    FitReportDialog* d = env.ui->fit_report_dialog;
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(d->windowTitle(), "Relatório do ajuste");
    EXPECT_EQ(d->heading->text(), "Modelo: Gaussiano");
    EXPECT_FALSE(d->warning->isVisible());
    EXPECT_FALSE(d->tried->isVisible()) << "one model: nothing was compared";

    const auto p = least_squares_problem("gaussian");
    // The covariance was taken at these parameter values, so both must come from the same entry.
    // Its diagonal holds variances, whose square roots are the standard errors.
    const auto popt = p["cov_unbounded_at"].get<std::vector<double>>();
    const auto cov = p["cov_unbounded"];
    // scipy.stats.t.ppf(0.975, 78)
    const double t78 = 1.990847068555052;
    ASSERT_EQ(d->parameters->rowCount(), 3);
    ASSERT_EQ(d->parameters->columnCount(), 6);
    EXPECT_EQ(d->parameters->horizontalHeaderItem(3)->text(), "Erro relativo (%)");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const double se = std::sqrt(cov[i][i].get<double>());
        // Shown with six significant digits, as the result box shows the values.
        EXPECT_NEAR(shown(d->parameters, i, 1), popt[i], 1e-5 * std::abs(popt[i]));
        EXPECT_NEAR(shown(d->parameters, i, 2), se, 1e-5 * se);
        // The relative error is in percent and is compared only to within one hundredth of itself,
        // a much wider margin than the other columns get.
        EXPECT_NEAR(shown(d->parameters, i, 3), 100 * se / std::abs(popt[i]), 1e-2 * 100 * se / std::abs(popt[i]));
        // 81 samples less 3 parameters leave the 78 degrees of freedom of t78. The 0.975 quantile
        // leaves 2.5 % in each tail, hence a 95 % interval. The tolerance scales with the value,
        // since the bounds are about as large as it is.
        EXPECT_NEAR(shown(d->parameters, i, 4), popt[i] - t78 * se, 1e-5 * std::abs(popt[i]));
        EXPECT_NEAR(shown(d->parameters, i, 5), popt[i] + t78 * se, 1e-5 * std::abs(popt[i]));
        EXPECT_TRUE(cell(d->parameters, i, 2).contains(',')) << "decimal comma";
    }
    const auto x = p["x"].get<std::vector<double>>();
    const auto y = p["y"].get<std::vector<double>>();
    // The sums are worked out here from the samples and the reference parameters, so the
    // statistics are not checked against the dialog's own numbers.
    double ssr = 0, mean = 0, sst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - gaussian(x[i], popt[0], popt[1], popt[2]);
        ssr += r * r;
        mean += y[i] / static_cast<double>(y.size());
    }
    // Needs the finished mean, hence a second pass over the samples.
    for (double v : y) sst += (v - mean) * (v - mean);
    EXPECT_EQ(statistic(*d, "n"), "81");
    EXPECT_EQ(statistic(*d, "p"), "3");
    EXPECT_EQ(statistic(*d, "Graus de liberdade"), "78");
    const auto number = [](QString s) { return s.replace(',', '.').toDouble(); };
    EXPECT_NEAR(number(statistic(*d, "SSR")), ssr, 1e-5 * ssr);
    EXPECT_NEAR(number(statistic(*d, "χ² reduzido")), ssr / 78, 1e-5 * ssr / 78);
    // The adjustment factor is (n - 1) / (n - p) = 80 / 78.
    EXPECT_NEAR(number(statistic(*d, "R² ajustado")), 1 - (ssr / sst) * 80 / 78, 2e-6);
    // With n = 81 and p = 3 the penalty is 2p = 6 plus 2p(p + 1) / (n - p - 1) = 24 / 77. The
    // noise variance is not counted as a parameter.
    const double aicc = 81 * std::log(ssr / 81) + 6 + 24.0 / 77;
    // 0.006 is just above half a unit of the second decimal, which leaves room for a value rounded
    // to two places.
    EXPECT_NEAR(number(statistic(*d, "AICc")), aicc, 0.006);
    EXPECT_NEAR(number(statistic(*d, "BIC")), 81 * std::log(ssr / 81) + 3 * std::log(81.0), 0.006);
    EXPECT_EQ(statistic(*d, "Identificável"), "sim");

    // Tab-separated, so that it pastes into a spreadsheet cell by cell.
    d->copy_button->click();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith("Modelo: Gaussiano\n"));
    EXPECT_TRUE(copied.contains("Parâmetro\tValor\tErro padrão\tErro relativo (%)\tIC 95 % inferior\tIC 95 % superior\n"));
    // The leading line break ties the match to the start of a row, and the cells must be copied as
    // displayed, decimal comma included.
    EXPECT_TRUE(copied.contains("\n" + cell(d->parameters, 0, 0) + "\t" + cell(d->parameters, 0, 1) + "\t" +
                                cell(d->parameters, 0, 2) + "\t"));

    // The window follows the next fit without being opened again.
    env.set("fit_type", "Lorentziano");
    env.draw();
    EXPECT_EQ(d->heading->text(), "Modelo: Lorentziano");
}

TEST_F(FitReportWindow, ParametersTheRecordCannotFixAreIndeterminate) {
    // Five parameters through five samples: the quartic passes through every one and leaves no
    // degree of freedom to estimate the noise from.
    ExperimentalEnv env;
    env.load_xy({0, 1, 2, 3, 4}, {1, 3, 2, 5, 4});
    env.set("fit_type", "Quártico");
    env.draw();
    env.ui->show_fit_report();
    FitReportDialog* d = env.ui->fit_report_dialog;
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->parameters->rowCount(), 5);
    for (int i = 0; i < 5; ++i) {
        // Columns 2 to 5 hold the errors and the interval, which all depend on the noise estimate.
        // The values in column 1 are still determined and are not expected to read this way.
        for (int c = 2; c < 6; ++c) EXPECT_EQ(cell(d->parameters, i, c), "indeterminado") << i << "," << c;
    }
    EXPECT_EQ(statistic(*d, "Graus de liberdade"), "0");
    EXPECT_TRUE(d->warning->isVisible());
    EXPECT_EQ(d->warning->text(), "Modelo não identificável neste registro: parâmetros correlacionados ou indeterminados.");
}

TEST_F(FitReportWindow, WithoutAFitThereIsNothingToReport) {
    ExperimentalEnv env;
    // No fit type is chosen, so draw only plots the samples. The button must then warn and leave
    // the dialog pointer null.
    env.load_xy({0, 1, 2}, {1, 2, 3});
    env.draw();
    env.control<controls::Button>("fit_report_btn").invoke();
    EXPECT_EQ(env.ui->fit_report_dialog, nullptr);
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
}

std::vector<std::vector<std::string>> csv_rows_after(const std::string& csv, const std::string& header) {
    std::vector<std::vector<std::string>> rows;
    // The header has to be a complete line with another line before it; on the very first line of
    // the file it would not be found.
    const auto at = csv.find("\n" + header + "\n");
    if (at == std::string::npos) return rows;
    // The 2 skips the line breaks on either side of the header, so reading starts at the first
    // data row.
    std::istringstream in(csv.substr(at + header.size() + 2));
    // A blank line ends the section, which keeps the rows of a following table out.
    for (std::string line; std::getline(in, line) && !line.empty();) {
        std::vector<std::string> fields;
        std::istringstream l(line);
        for (std::string f; std::getline(l, f, ',');) fields.push_back(f);
        // getline reports no field after a final comma, so "a,b," would yield two fields; the
        // empty third is added by hand. Quotes are not interpreted.
        if (line.back() == ',') fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

// Expects a decimal point, and gives NaN when the text does not start with a number.
double parsed(const std::string& s) {
    double v = std::nan("");
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

TEST_F(FitReportWindow, TheFitsCsvHoldsTheParametersAndTheResidualsOfEverySample) {
    ExperimentalEnv env;
    fit_gaussian_problem(env);
    const QString path = env.dir.filePath("ajuste.csv");
    // The answer has to be set before the button runs, because the save dialog is answered from
    // it.
    env.dialogs.save_answer = path;
    env.control<controls::Button>("export_fit_btn").invoke();
    ASSERT_EQ(env.dialogs.save_titles, std::vector<QString>{"Exportar ajuste (CSV)"});
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "Ajuste exportado");
    std::ifstream in(path.toStdString());
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    const auto params = csv_rows_after(csv, "Parâmetro,Valor,Erro padrão,Erro relativo (%),IC 95 % inferior,IC 95 % superior");
    ASSERT_EQ(params.size(), 3u);
    std::vector<double> popt;
    for (const auto& row : params) popt.push_back(parsed(row.at(1)));
    const auto p = least_squares_problem("gaussian");
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(popt[i], p["cov_unbounded_at"][i].get<double>(), 1e-6 * std::abs(popt[i]));
        const double se = std::sqrt(p["cov_unbounded"][i][i].get<double>());
        EXPECT_NEAR(parsed(params[i].at(2)), se, 1e-5 * se) << "decimal points in the file";
    }

    const auto samples = csv_rows_after(csv, "x,y,ajuste,resíduo");
    const auto x = p["x"].get<std::vector<double>>();
    const auto y = p["y"].get<std::vector<double>>();
    ASSERT_EQ(samples.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(samples[i].size(), 4u);
        // Exact equality is meant: load_xy writes 17 significant digits, enough to restore any
        // finite double, and the export must lose nothing either.
        EXPECT_EQ(parsed(samples[i][0]), x[i]);
        EXPECT_EQ(parsed(samples[i][1]), y[i]);
        // Uses the parameters read back from the file, not the reference ones. Agreement to 1e-12
        // is possible only if the file holds them at nearly full precision rather than at the six
        // digits of the window.
        const double f = gaussian(x[i], popt[0], popt[1], popt[2]);
        EXPECT_NEAR(parsed(samples[i][2]), f, 1e-12 + 1e-12 * std::abs(f));
        EXPECT_NEAR(parsed(samples[i][3]), y[i] - f, 1e-12 + 1e-12 * std::abs(f));
    }

    // The report's own button writes the same file.
    env.ui->show_fit_report();
    // A second name, so that the comparison cannot pass by reading the first export again.
    const QString again = env.dir.filePath("de_novo.csv");
    env.dialogs.save_answer = again;
    env.ui->fit_report_dialog->save_button->click();
    std::ifstream in2(again.toStdString());
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>()), csv);
}

TEST_F(FitReportWindow, ADeconvolutionReportsEachPeakWithScipysErrors) {
    ExperimentalEnv env;
    env.import(QString::fromUtf8(VELORIM_FIXTURES_DIR) + "/experimental/two_lorentzians_noisy.txt");
    env.set("raman_n_peaks", "2");
    env.set("raman_peak_type", "Lorentziano");
    // The button only starts the deconvolution; without the wait the report would be opened before
    // there is a result.
    env.control<controls::Button>("raman_deconv_btn").invoke();
    env.ui->wait_idle();
    ASSERT_TRUE(env.dialogs.errors.empty());
    env.control<controls::Button>("fit_report_menu_btn").invoke();
    FitReportDialog* d = env.ui->fit_report_dialog;
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->peaks->isVisible());
    ASSERT_EQ(d->peaks->rowCount(), 2);
    // gen_deconv_errors.py: value and standard error of centre, FWHM, height and area per peak.
    const double scipy[2][8] = {
        {35.01222887, 0.01117534352, 8.022390306, 0.03285065536, 49.93267172, 0.1389369143, 629.2286212, 1.865728125},
        {64.9898737, 0.02269339572, 11.94004731, 0.06712479353, 30.05827309, 0.1141918117, 563.7544079, 2.275597774},
    };
    for (int peak = 0; peak < 2; ++peak) {
        EXPECT_EQ(cell(d->peaks, peak, 0), QString::number(peak + 1));
        for (int k = 0; k < 8; ++k) {
            // Column 0 is the peak number, so entry k sits in column k + 1, with values at even k
            // and their errors at odd k.
            EXPECT_NEAR(shown(d->peaks, peak, k + 1), scipy[peak][k], 1e-5 * scipy[peak][k]) << peak << "," << k;
        }
    }
    // Three parameters per peak, although the peak table lists four quantities: the area follows
    // from the others. For the first peak π/2 · 49.9327 · 8.02239 gives 629.23.
    EXPECT_EQ(d->parameters->rowCount(), 6);
    EXPECT_EQ(statistic(*d, "n"), "400");
}

// The thermal-lens average of one record: the simple form's errors are scipy's
// (tests/cli/gen_thermal_lens_errors.py); the offset form cannot tell I_p from C on it and says so.
TEST_F(FitReportWindow, ThermalLensFitsOfTheAverageAreReportedAndTheOffsetFormIsFlagged) {
    ExperimentalEnv env;
    // Fills the file list directly, so no file dialog is needed before averaging.
    env.ui->_tl_files = {QString::fromUtf8(VELORIM_SOURCE_DIR) + "/bench/peer/data/thermal_lens_5000.tsv"};
    env.set("fit_type", "Lente Térmica (Shen)");
    env.control<controls::Button>("tl_average_btn").invoke();
    env.ui->wait_idle();
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not read
    // while the list is empty.
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    env.ui->show_fit_report();
    FitReportDialog* d = env.ui->fit_report_dialog;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->heading->text(), "Modelo: Lente Térmica (Shen)");
    const double scipy_stderr[] = {0.0003653786555, 0.0001572947805, 7.894222543e-06};
    ASSERT_EQ(d->parameters->rowCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shown(d->parameters, i, 2), scipy_stderr[i], 1e-5 * scipy_stderr[i]) << i;
    EXPECT_FALSE(d->warning->isVisible());

    env.set("fit_type", "Lente Térmica + Offset");
    env.control<controls::Button>("tl_average_btn").invoke();
    env.ui->wait_idle();
    // The report is not opened again: d must still be valid and already show the second fit.
    EXPECT_EQ(d->heading->text(), "Modelo: Lente Térmica + Offset");
    EXPECT_TRUE(d->warning->isVisible());
    EXPECT_EQ(statistic(*d, "Identificável"), "não");
}

nlohmann::json json_file(const char* relative) {
    std::ifstream in(std::string(VELORIM_FIXTURES_DIR) + "/" + relative);
    return nlohmann::json::parse(in);
}

// Compares the whole text of the first column, so the winner is found only with its suffix
// (escolhido). Returns -1 when absent, which callers must rule out before using the row.
int row_of(const QTableWidget* table, const QString& model) {
    for (int r = 0; r < table->rowCount(); ++r) {
        if (cell(table, r, 0) == model) return r;
    }
    return -1;
}

// A straight line (gen_search_line_fixture.py) under the automatic search: the quartic wins on
// R², and the line, with fewer parameters and a lower AICc (gen_fit_report_fixtures.py), is named.
TEST_F(FitReportWindow, TheAutomaticSearchOnALineNamesTheLineAndDrawsItOnADoubleClick) {
    const auto line = json_file("experimental/search_line.json");
    const auto numpy = json_file("ui/fit_report_line.json");
    ExperimentalEnv env;
    env.load_xy(line["x"].get<std::vector<double>>(), line["y"].get<std::vector<double>>());
    env.set("fit_type", "Automático (Melhor Ajuste)");
    env.draw();
    env.ui->show_fit_report();
    FitReportDialog* d = env.ui->fit_report_dialog;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->heading->text(), "Modelo: Quártico  ·  escolhido por Automático (Melhor Ajuste)");
    ASSERT_TRUE(d->tried->isVisible());
    EXPECT_EQ(d->tried->rowCount(), 25);
    const int winner = row_of(d->tried, "Quártico (escolhido)");
    ASSERT_GE(winner, 0);
    EXPECT_TRUE(d->tried->item(winner, 0)->font().bold());
    ASSERT_TRUE(d->note->isVisible());
    char delta[32];
    // Builds the difference as the note prints it, with two decimals and a comma, because the
    // sentence is compared as a whole.
    std::snprintf(delta, sizeof delta, "%.2f", numpy["delta_linear"].get<double>());
    std::string shown_delta(delta);
    std::replace(shown_delta.begin(), shown_delta.end(), '.', ',');
    EXPECT_EQ(d->note->text().toStdString(),
              "O modelo Linear tem menos parâmetros e AICc menor (ΔAICc = " + shown_delta + "): é mais sustentado pelos dados.");
    const int linear = row_of(d->tried, "Linear");
    ASSERT_GE(linear, 0);
    EXPECT_NEAR(shown(d->tried, linear, 3), numpy["Linear"]["aicc"].get<double>(), 0.006);
    EXPECT_NEAR(shown(d->tried, winner, 3), numpy["Quártico"]["aicc"].get<double>(), 0.006);

    // Sorted by AICc the line comes first, and a double click on it draws it.
    d->tried->horizontalHeader()->setSortIndicator(3, Qt::AscendingOrder);
    EXPECT_EQ(cell(d->tried, 0, 0), "Linear");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
    const QRect first = d->tried->visualItemRect(d->tried->item(0, 0));
    ASSERT_FALSE(first.isEmpty());
    // Qt's item views take a double click only on the item pressed last, so a plain click goes
    // first. Both go to the viewport, whose coordinates visualItemRect uses.
    QTest::mouseClick(d->tried->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(d->tried->viewport(), Qt::LeftButton, {}, first.center());
    env.ui->wait_idle();
    ASSERT_TRUE(env.dialogs.errors.empty());
    const figure::Line2D* fit = env.line("Fit: Linear");
    ASSERT_NE(fit, nullptr);
    const auto coef = numpy["Linear"]["popt"].get<std::vector<double>>();
    // Two points determine a line, so checking the first and last samples is enough to tell that
    // slope and intercept are right.
    for (std::size_t i : {std::size_t{0}, fit->xdata().size() - 1}) {
        const double want = coef[0] * fit->xdata()[i] + coef[1];
        EXPECT_NEAR(fit->ydata()[i], want, 1e-8 * std::abs(want));
    }
    EXPECT_EQ(env.line("Fit: Quártico"), nullptr);
    EXPECT_EQ(d->heading->text(), "Modelo: Linear  ·  entre os modelos testados por Automático (Melhor Ajuste)");
    EXPECT_EQ(d->tried->rowCount(), 25) << "the search's table stays";
    EXPECT_GE(row_of(d->tried, "Quártico (escolhido)"), 0);
    EXPECT_EQ(env.control<controls::ComboBox>("fit_type").get(), "Automático (Melhor Ajuste)")
        << "the panel still asks for the search";
}

}  // namespace
}  // namespace velorim::ui
