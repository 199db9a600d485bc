// The experimental analysis actions through the real panel and workspace: importing (dialog,
// selectors, titles, failures that keep the loaded data, dropping a file), the total area, the
// Raman deconvolution figure and the manual baseline driven by synthetic clicks.
#include "test_experimental_support.h"

#include "figure/fill_between.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;
using testing::linspace;
using testing::map;

// Ensures the Qt application once per suite, since every ExperimentalEnv brings up real widgets.
// ManualBaseline derives from it to get the same setup.
class AnalysisActions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The fixtures directory is a macro fixed at compile time; the slash is added here, so relative
// paths start without one.
QString fixture(const char* relative) { return QString::fromUtf8(VELORIM_FIXTURES_DIR) + "/" + relative; }

// Hands out a reference, so tests can both read the selector and change it, even through a const
// environment.
controls::ComboBox& selector(const ExperimentalEnv& env, const char* name) { return env.control<controls::ComboBox>(name); }

TEST_F(AnalysisActions, ImportAsksWithBothFiltersAndFillsTheSelectorsAndTheLabel) {
    ExperimentalEnv env;
    QString title, filters;
    const QString path = env.write_xy("duas_colunas.txt", {0, 1, 2}, {5, 6, 7});
    // Stands in for the file dialog: it records the title and filters it was asked with and
    // returns the prepared path at once, so no window blocks the test. The third argument is
    // ignored.
    env.ui->dialogs.open_file = [&](const QString& t, const QString& f, const QString&) {
        title = t;
        filters = f;
        return path;
    };
    env.ui->import_file();
    // The result is checked only once the workspace is idle, because the import may still be
    // running when import_file returns.
    env.ui->wait_idle();
    EXPECT_EQ(title, "Abrir arquivo de dados");
    EXPECT_EQ(filters, "Dados (*.txt *.csv *.dat *.xlsx *.xls);;Todos (*.*)");
    EXPECT_EQ(env.ui->_exp_file, path);
    // Two columns give two channels; X starts on the first and Y on the second.
    EXPECT_EQ(selector(env, "col_x_selector").choices(), (QStringList{"Canal 1", "Canal 2"}));
    EXPECT_EQ(selector(env, "col_x_selector").get(), "Canal 1");
    EXPECT_EQ(selector(env, "col_y_selector").get(), "Canal 2");
    EXPECT_EQ(env.control<controls::Label>("file_label").get(), "duas_colunas.txt");
    EXPECT_TRUE(env.axes().empty()) << "importing draws nothing";

    // An empty string is what Qt's own file dialogs return when the user cancels.
    env.ui->dialogs.open_file = [](const QString&, const QString&, const QString&) { return QString(); };
    env.ui->import_file();
    env.ui->wait_idle();
    EXPECT_EQ(env.ui->_exp_file, path) << "a cancelled dialog changes nothing";
    EXPECT_TRUE(env.dialogs.errors.empty());
}

TEST_F(AnalysisActions, AOneColumnSheetSelectsItsOnlyColumnForBoth) {
    ExperimentalEnv env;
    env.import(fixture("ui/one_column.xlsx"));
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    EXPECT_EQ(selector(env, "col_x_selector").get(), "Canal 1");
    EXPECT_EQ(selector(env, "col_y_selector").get(), "Canal 1");
    // The visible text joins the channel name and the file's column title, while get() keeps
    // returning the bare channel name.
    EXPECT_EQ(selector(env, "col_x_selector").currentText(), "Canal 1 · área (cm²)");
    env.draw();
    ASSERT_EQ(env.lines().size(), 1u);
    // With X and Y on the same column there is still one line to draw, and its Y values are the
    // column itself.
    EXPECT_EQ(env.lines()[0]->ydata(), (std::vector<double>{1, 4, 9, 16}));
}

TEST_F(AnalysisActions, ColumnListsShowTheFilesTitlesButHoldTheChannelNames) {
    ExperimentalEnv env;
    env.import(fixture("external/ramanchada2/Sil10_iR532_Probe_100_60000msx2.txt"));
    auto& x = selector(env, "col_x_selector");
    auto& y = selector(env, "col_y_selector");
    ASSERT_EQ(x.count(), 11);
    // Item indexes start at 0 and channel names at 1, so item 3 is "Canal 4" and item 7 is "Canal
    // 8".
    EXPECT_EQ(x.itemText(3), "Canal 4 · Raman Shift");
    EXPECT_EQ(x.itemText(7), "Canal 8 · Dark Subtracted #1");
    // Selection goes by channel name without the title; the checks below confirm that the display
    // gains the title and the stored value doesn't.
    x.set("Canal 4");
    y.set("Canal 8");
    EXPECT_EQ(x.currentText(), "Canal 4 · Raman Shift");
    EXPECT_EQ(x.get(), "Canal 4");
    EXPECT_EQ(env.panel().value("col_y_selector").toString(), "Canal 8");
    env.draw();
    ASSERT_TRUE(env.dialogs.errors.empty());
    // The Raman shift of a 532 nm silicon spectrum spans about 150 to 3000 cm⁻¹.
    const auto& xs = env.lines()[0]->xdata();
    EXPECT_LT(xs.front(), 200.0);
    EXPECT_GT(xs.back(), 2500.0);
}

TEST_F(AnalysisActions, AFailedImportKeepsTheTableTheFileAndTheSelectors) {
    ExperimentalEnv env;
    // This file is loaded first, and each failing case is then compared with its path, channels,
    // label and values.
    const QString good = env.write_xy("bom.txt", {0, 1, 2}, {5, 6, 7});
    env.import(good);
    // A null reason means the exact wording isn't pinned; for those cases only the common prefix
    // of the message is checked.
    struct Case {
        QString path;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {env.write("vazio.txt", ""), "Arquivo sem dados (X,Y) extraíveis."},
        {fixture("ui/binary.dat"), "Arquivo binário, não texto: contém bytes nulos."},
        {fixture("ui/text_only.csv"), "Arquivo sem dados (X,Y) extraíveis."},
        {fixture("ui/truncated.xlsx"), nullptr},
        {env.dir.filePath("nao_existe.txt"), nullptr},
    };
    for (const Case& c : cases) {
        // Drops the dialogs recorded so far, so that the count of one error belongs to this case
        // alone. The environment itself is kept, so the failures follow one another on the same
        // loaded table.
        env.dialogs = {};
        env.import(c.path);
        ASSERT_EQ(env.dialogs.errors.size(), 1u) << c.path.toStdString();
        EXPECT_EQ(env.dialogs.errors[0].title, "Erro ao abrir arquivo");
        const QString text = env.dialogs.errors[0].text;
        EXPECT_TRUE(text.startsWith("Falha na Extração de Dados: ")) << text.toStdString();
        if (c.reason) EXPECT_EQ(text, QStringLiteral("Falha na Extração de Dados: ") + QString::fromUtf8(c.reason));
        EXPECT_EQ(env.ui->_exp_file, good);
        EXPECT_EQ(selector(env, "col_x_selector").choices(), (QStringList{"Canal 1", "Canal 2"}));
        EXPECT_EQ(selector(env, "col_y_selector").get(), "Canal 2");
        EXPECT_EQ(env.control<controls::Label>("file_label").get(), "bom.txt");
        // Channel index 1 is "Canal 2", the Y column of the good file; it shows that the data
        // survived, not just the labels around it.
        EXPECT_EQ(env.ui->exp_engine.df->channels[1].values, (std::vector<double>{5, 6, 7}));
    }
}

TEST_F(AnalysisActions, DroppingAFileOnTheWindowImportsIt) {
    ExperimentalEnv env;
    const QString path = env.write_xy("arrastado.txt", {1, 2, 3}, {4, 5, 6});
    // Both events keep a pointer to this object, so it has to outlive them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // A drop follows only if the drag was accepted on entering, so acceptance is checked before
    // the drop is sent. Sending the events directly avoids a real drag by the window system.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(env.window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(env.window.get(), &drop);
    env.ui->wait_idle();
    EXPECT_EQ(env.ui->_exp_file, path);
    EXPECT_EQ(env.control<controls::Label>("file_label").get(), "arrastado.txt");
}

TEST_F(AnalysisActions, TotalAreaIsShownInScientificNotation) {
    ExperimentalEnv env;
    env.ui->show_integral();
    EXPECT_TRUE(env.dialogs.infos.empty() && env.dialogs.warnings.empty()) << "no file: nothing happens";
    // 21 points from 0 to 2 with constant height 1, so the area is 2 x 1 = 2.
    const auto x = linspace(0, 2, 21);
    env.load_xy(x, std::vector<double>(21, 1.0));
    env.ui->show_integral();
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "Integral");
    EXPECT_EQ(env.dialogs.infos[0].text, "∫ y dx  =  2.000000e+00");
    // Clipping to 0.5..1.5 leaves a width of 1 at height 1, which halves the area to 1.
    env.tick("apply_limits_exp");
    env.set("xmin", "0.5");
    env.set("xmax", "1.5");
    env.ui->show_integral();
    EXPECT_EQ(env.dialogs.infos.back().text, "∫ y dx  =  1.000000e+00") << "the drawing's clip applies";
    // The data ends at 2, so the interval 5..6 holds no point and a warning replaces the result.
    env.set("xmin", "5");
    env.set("xmax", "6");
    env.ui->show_integral();
    EXPECT_EQ(env.dialogs.warnings.back().text, "Nenhum ponto no intervalo escolhido.");
    // The clip is switched off first, so the message below comes from the missing channel and not
    // from the empty interval. The table has just two channels, so "Canal 7" can't be resolved.
    env.tick("apply_limits_exp", false);
    env.set("col_y_selector", "Canal 7");
    env.ui->show_integral();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro");
    EXPECT_EQ(env.dialogs.errors[0].text, "Colunas inválidas ou arquivo não carregado.");
}

// Peak of height a at x0 that falls to half at a distance g on either side. With a = 100, x0 = 500
// and g = 8, x = 508 gives 100 * 64 / (64 + 64) = 50.
double lorentzian(double x, double a, double x0, double g) { return a * g * g / ((x - x0) * (x - x0) + g * g); }

TEST_F(AnalysisActions, DeconvolutionDrawsDataTotalComponentsAndTheParameterBox) {
    ExperimentalEnv env;
    // 601 points over 300 units make a step of 0.5, so index 200 lies exactly at 400 + 200 * 0.5 =
    // 500.
    const auto x = linspace(400, 700, 601);
    // The data is a noise-free sum of two peaks of the very shape chosen for the fit. That is why
    // R² can be expected to round to 1.0000, which the exact label lookup below depends on.
    env.load_xy(x, map(x, [](double v) { return lorentzian(v, 100, 500, 8) + lorentzian(v, 60, 600, 12); }));
    env.set("raman_n_peaks", "2");
    env.set("raman_peak_type", "Lorentziano");
    env.ui->deconvolve_raman();
    env.ui->wait_idle();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    ASSERT_EQ(env.axes().size(), 1u);
    const auto* data = env.line("Dados");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->color().name(), "#2c3e50");
    EXPECT_EQ(data->marker(), "o");
    EXPECT_EQ(data->linestyle(), "");
    EXPECT_EQ(data->markersize_pt(), 3.0);
    EXPECT_EQ(data->alpha(), 0.6);
    EXPECT_EQ(data->zorder(), 5.0);
    // Lines are found by their full label, so this lookup also checks the fit quality to four
    // decimals; a poorer fit would give null here.
    const auto* total = env.line("Ajuste total  (R²=1.0000)");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->color().name(), "#e74c3c");
    EXPECT_EQ(total->linewidth_pt(), 2.5);
    const auto* first = env.line("Pico 1  (Lorentziano)");
    const auto* second = env.line("Pico 2  (Lorentziano)");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->color().name(), "#3498db");
    EXPECT_EQ(second->color().name(), "#27ae60");
    EXPECT_EQ(first->linestyle(), "--");
    // The first component is the peak at 500 cm⁻¹ of height 100.
    EXPECT_NEAR(first->ydata()[200], 100.0, 1e-3);
    const auto fills = env.ax().artists_of<figure::FillBetween>();
    // One fill for each component, without a label, so the dashed line is what names the peak.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->alpha(), 0.25);
    EXPECT_TRUE(fills[0]->label().empty());
    const auto texts = env.texts();
    ASSERT_EQ(texts.size(), 1u);
    const std::string box = texts[0]->text();
    // The box gives R² with five decimals, while the label of the total line uses four.
    EXPECT_EQ(box.substr(0, box.find('\n')), "R² = 1.00000");
    EXPECT_EQ(box.find("  "), std::string::npos) << "double spaces become single: " << box;
    EXPECT_EQ(texts[0]->props().font.size_pt, 8.0);
    EXPECT_EQ(texts[0]->props().box.pad, 0.4);
}

TEST_F(AnalysisActions, NinePeaksAskedUseTheEightPaletteColoursOnce) {
    ExperimentalEnv env;
    // The step is 0.5 over 0..900. The eight peaks sit at 100, 200, up to 800, with heights from
    // 50 to 85 and a half-width of 6, so they stand well apart.
    const auto x = linspace(0, 900, 1801);
    env.load_xy(x, map(x, [](double v) {
        double y = 0;
        for (int k = 0; k < 8; ++k) y += lorentzian(v, 50 + 5 * k, 100 + 100 * k, 6);
        return y;
    }));
    // One more than the data contains and than the expected colour list holds.
    env.set("raman_n_peaks", "9");
    env.ui->deconvolve_raman();
    env.ui->wait_idle();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    std::vector<std::string> colours;
    // rfind with position 0 can match only at the start, so this is a prefix test; it skips the
    // data and total lines.
    for (auto* l : env.lines()) {
        if (l->label().rfind("Pico ", 0) == 0) colours.push_back(l->color().name().toStdString());
    }
    // Comparing the whole vector fixes the number of components at eight as well as the order of
    // their colours, with no colour repeated.
    EXPECT_EQ(colours, (std::vector<std::string>{"#3498db", "#27ae60", "#e67e22", "#8e44ad", "#16a085", "#d35400",
                                                 "#2980b9", "#c0392b"}));
}

TEST_F(AnalysisActions, DeconvolutionFailures) {
    ExperimentalEnv env;
    // There is no wait here: without a file the warning must already be recorded when the call
    // returns.
    env.ui->deconvolve_raman();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].title, "Aviso");
    EXPECT_EQ(env.dialogs.warnings[0].text, "Carregue um arquivo de dados primeiro.");
    env.load_xy({0, 1, 2, 3}, {1, 2, 1, 2});
    // A drawing has to exist beforehand, otherwise an unchanged line count after a failure would
    // show nothing.
    env.draw();
    const auto before = env.lines().size();
    struct Case {
        const char* peaks;
        const char* col_y;
        const char* message;
    };
    // Each case has a single fault. "dois" isn't a number but its column exists; the second case
    // has a valid count, so the error comes from "Canal 5", which a two-column table lacks.
    for (const Case c : {Case{"dois", "Canal 2", "Número de picos inválido: \"dois\"."},
                         Case{"2", "Canal 5", "Colunas inválidas ou arquivo não carregado."}}) {
        env.dialogs = {};
        env.set("raman_n_peaks", c.peaks);
        env.set("col_y_selector", c.col_y);
        env.ui->deconvolve_raman();
        env.ui->wait_idle();
        ASSERT_EQ(env.dialogs.errors.size(), 1u) << c.peaks;
        EXPECT_EQ(env.dialogs.errors[0].title, "Erro na Deconvolução");
        EXPECT_EQ(env.dialogs.errors[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(env.lines().size(), before) << "the figure stays as it was";
    }
}

// A left or right press on the canvas at the data point (x, y) of the first axes.
void click(ExperimentalEnv& env, double x, double y, Qt::MouseButton button = Qt::LeftButton) {
    // Projects data coordinates to a canvas position and rounds to whole pixels, so the recorded
    // point can differ slightly from the one asked for. Needs at least one axes, so draw first.
    const QPointF at = env.axes().front()->project(x, y);
    QTest::mouseClick(env.ui->canvas, button, Qt::NoModifier, at.toPoint());
}

QString count_label(const ExperimentalEnv& env) { return env.control<controls::Label>("manual_baseline_label").get(); }

// A suite of its own for the baseline tests, with the application setup inherited.
class ManualBaseline : public AnalysisActions {};

TEST_F(ManualBaseline, MarkingNeedsADrawing) {
    ExperimentalEnv env;
    // Nothing has been drawn yet, so the request must end in a warning and leave marking mode off.
    env.ui->start_manual_baseline();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, "Gere o gráfico antes de marcar o baseline.");
    EXPECT_FALSE(env.ui->_baseline_mode);
}

TEST_F(ManualBaseline, ClicksMarkPointsEnterEndsMarkingAndApplySubtractsTheLine) {
    ExperimentalEnv env;
    // A large window spreads the data over more pixels, so rounding a click to a pixel costs fewer
    // data units; the 0.05 tolerances below count on that.
    env.window->resize(1700, 950);
    env.window->show();
    // The worked example: points (0, 1) and (10, 3) over x from −5 to 15.
    const auto x = linspace(-5, 15, 41);
    // With y = x, the corrected curve is simply x minus the baseline, which makes the expected
    // values easy to work out.
    const auto y = map(x, [](double v) { return v; });
    env.load_xy(x, y);
    env.set("title_entry", "Espectro");
    env.draw();
    env.ui->start_manual_baseline();
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "Modo Baseline Manual");
    EXPECT_EQ(env.dialogs.infos[0].text,
              "Clique sobre os pontos do background no gráfico.\nClique em '✅ Aplicar' quando terminar.");
    const auto& ax = *env.axes().front();
    EXPECT_EQ(ax.title(), "Espectro  [clique para marcar baseline — Enter para sair]");
    EXPECT_EQ(ax.title_size_pt(), 9.0);
    EXPECT_EQ(ax.title_color(), QColor("red"));
    env.ui->canvas->draw();

    click(env, 0, 1);
    // The label is singular for one point and plural for two; zero also takes the plural, as
    // checked after applying.
    EXPECT_EQ(count_label(env), "1 ponto marcado");
    click(env, 5, 2, Qt::RightButton);
    EXPECT_EQ(count_label(env), "1 ponto marcado") << "the right button records nothing";
    click(env, 10, 3);
    EXPECT_EQ(count_label(env), "2 pontos marcados");
    ASSERT_EQ(env.ui->_baseline_pts.size(), 2u);
    // Clicks land on whole pixels: the recorded point is within a pixel of the aimed one.
    EXPECT_NEAR(env.ui->_baseline_pts[0].first, 0, 0.05);
    EXPECT_NEAR(env.ui->_baseline_pts[1].second, 3, 0.05);
    // Replaces the clicked points with exact ones. Pixel rounding would otherwise shift the
    // baseline far beyond the 1e-12 tolerance used below.
    env.ui->_baseline_pts = {{0, 1}, {10, 3}};
    // One marker for each recorded point; the assignment above leaves these artists alone.
    ASSERT_EQ(env.ui->_baseline_artists.size(), 2u);
    EXPECT_EQ(env.ui->_baseline_artists[0]->marker(), "v");
    EXPECT_EQ(env.ui->_baseline_artists[0]->zorder(), 200.0);
    EXPECT_FALSE(env.ui->_baseline_artists[0]->clip_on());

    // The key goes to the canvas, the same widget that receives the clicks.
    QTest::keyClick(env.ui->canvas, Qt::Key_Return);
    EXPECT_FALSE(env.ui->_baseline_mode);
    // x = 12 is inside the data range of -5..15, so it is the ended mode, not the position, that
    // keeps this click from being recorded.
    click(env, 12, 3);
    EXPECT_EQ(env.ui->_baseline_pts.size(), 2u) << "after Enter clicks record nothing";
    EXPECT_NE(env.window->sidebar, nullptr);

    env.ui->apply_manual_baseline();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors[0].text.toStdString();
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(env.ax().title(), "Correção de Baseline Manual");
    EXPECT_EQ(env.ax().title_size_pt(), 12.0);
    const auto* base = env.line("Baseline");
    ASSERT_NE(base, nullptr);
    std::vector<double> want;
    // Between the points the slope is (3 - 1) / (10 - 0) = 0.2, so x = 5 gives 2. Outside them the
    // baseline stays at the nearest point's height: 1 at x = -5 and 3 at x = 15, with no
    // extrapolation.
    for (double v : x) want.push_back(v <= 0 ? 1.0 : v >= 10 ? 3.0 : 1.0 + 0.2 * v);
    ASSERT_EQ(base->ydata().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(base->ydata()[i], want[i], 1e-12) << x[i];
    const auto* fixed = env.line("Corrigido");
    ASSERT_NE(fixed, nullptr);
    // Corrected is original minus baseline: 5 - 2 = 3 at x = 5, and -5 - 1 = -6 at x = -5.
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(fixed->ydata()[i], y[i] - want[i], 1e-12);
    EXPECT_EQ(fixed->color().name(), "#2980b9");
    EXPECT_EQ(env.line("Original")->color().name(), QColor("gray").name());
    EXPECT_EQ(base->linestyle(), "--");
    // Applying uses up the marked points, so the next marking starts from zero.
    EXPECT_TRUE(env.ui->_baseline_pts.empty());
    EXPECT_EQ(count_label(env), "0 pontos marcados");
    // The corrected curve starts at -6; finding -5 here shows that the subtraction wasn't written
    // back to the channel.
    EXPECT_EQ(env.ui->exp_engine.df->channels[1].values.front(), -5.0) << "the table keeps the raw data";
}

TEST_F(ManualBaseline, ApplyNeedsTwoPointsAndClearForgetsThem) {
    ExperimentalEnv env;
    env.load_xy({0, 1, 2}, {1, 2, 3});
    env.draw();
    env.ui->start_manual_baseline();
    // Built by hand and passed straight to the click handler, so the coordinates are exact and
    // neither a visible window nor pixel rounding is involved. Button 1 is the left one.
    figure::CanvasEvent press;
    press.type = figure::CanvasEventType::ButtonPress;
    press.button = 1;
    press.inaxes = env.axes().front().get();
    press.xdata = 1.0;
    press.ydata = 2.0;
    env.ui->_baseline_click(press);
    env.ui->apply_manual_baseline();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, "Marque ao menos 2 pontos no gráfico.");
    EXPECT_EQ(env.ui->_baseline_pts.size(), 1u) << "the point stays marked";
    // The coordinates stay as they were; only the axes pointer is cleared, so that alone decides
    // that the press is ignored.
    press.inaxes = nullptr;
    env.ui->_baseline_click(press);
    EXPECT_EQ(env.ui->_baseline_pts.size(), 1u) << "outside the axes nothing is recorded";
    // This count includes the marker of the one recorded point, hence the expected drop by exactly
    // one after clearing.
    const auto lines_with_marker = env.lines().size();
    env.ui->clear_manual_baseline();
    EXPECT_TRUE(env.ui->_baseline_pts.empty());
    EXPECT_FALSE(env.ui->_baseline_mode);
    EXPECT_EQ(env.lines().size(), lines_with_marker - 1) << "the marker is removed";
    EXPECT_EQ(count_label(env), "0 pontos marcados");
}

TEST_F(ManualBaseline, ApplyWithoutAFileWarns) {
    ExperimentalEnv env;
    // Two points satisfy the minimum, so the warning is about the absent file and not about too
    // few points.
    env.ui->_baseline_pts = {{0, 1}, {1, 2}};
    env.ui->apply_manual_baseline();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, "Nenhum arquivo carregado.");
}

TEST_F(ManualBaseline, AFailureWhileApplyingIsReported) {
    ExperimentalEnv env;
    env.load_xy({0, 1, 2}, {1, 2, 3});
    // The points are set directly, with no drawing or clicks, and are enough to pass the minimum.
    // The failure then comes from "Canal 3", which the two-column table doesn't have, and it is
    // reported as an error instead of a warning.
    env.ui->_baseline_pts = {{0, 1}, {1, 2}};
    env.set("col_x_selector", "Canal 3");
    env.ui->apply_manual_baseline();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro no Baseline Manual");
    EXPECT_EQ(env.dialogs.errors[0].text, "Colunas inválidas ou arquivo não carregado.");
}

}  // namespace
}  // namespace velorim::ui
