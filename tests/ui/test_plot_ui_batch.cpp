// The batch of samples through the real panel and workspace: adding files with a failure among
// them, the model the batch is fitted with, the table's keys and scales, the calibration and its
// messages, the stacked spectra, and the imported table left as it was. Expected numbers come
// from the synthetic records' parameters.
#include "test_experimental_support.h"

#include "figure/table.h"

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;
using testing::linspace;
using testing::map;

// Each test builds its own environment, writes synthetic records to files and queues them with
// `add`, which scripts the file dialog's answer before the workspace asks. Settings go into the
// panel's controls by name, and `run` starts a batch action and waits for it to end, so the checks
// see finished results. Those are read back from the recorded dialogs, the batch engine's samples
// and the drawn axes.
class BatchWorkflow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The Shen transient I_p·(1 − θ/(1 + 2·tc/t))² with I_p = 1.
QString write_transient(ExperimentalEnv& env, const QString& name, double theta, double tc) {
    // Time starts just above zero because the model divides by t.
    const auto t = linspace(1e-4, 0.2, 400);
    return env.write_xy(name, t, map(t, [&](double v) {
                            // With theta = 0.1 and tc = 0.004, t = 0.008 gives 2·tc/t = 1, d =
                            // 0.95 and a value of 0.9025.
                            const double d = 1.0 - theta / (1.0 + 2.0 * tc / v);
                            return d * d;
                        }));
}

void add(ExperimentalEnv& env, const QStringList& files) {
    // The answer has to be in place before the action below opens the dialog.
    env.dialogs.open_many_answer = files;
    env.ui->batch_add_sample();
    env.ui->wait_idle();
}

void run(ExperimentalEnv& env, void (PlotUI::*action)()) {
    (env.ui->*action)();
    // Without this wait the checks could read the axes and dialogs before the action has finished.
    env.ui->wait_idle();
}

// Takes the first table in axes order, or null when no axes holds one, so callers assert on the
// result before using it.
const figure::Table* table_of(const ExperimentalEnv& env) {
    for (const auto& axes : env.axes()) {
        const auto tables = axes->artists_of<figure::Table>();
        if (!tables.empty()) return tables.front();
    }
    return nullptr;
}

TEST_F(BatchWorkflow, AddingFilesWithOneUnreadable) {
    ExperimentalEnv env;
    const QString a = write_transient(env, "amostra_a.txt", 0.1, 0.004);
    // This file holds words and no numbers. It stands between the two good ones, so the test also
    // shows that a failure does not stop the files after it.
    const QString bad = env.write("ruim.txt", "só texto\nsem números\n");
    const QString b = write_transient(env, "amostra_b.txt", 0.2, 0.004);
    add(env, {a, bad, b});
    EXPECT_EQ(env.dialogs.open_titles.back(), QStringLiteral("Adicionar amostra(s) ao lote"));
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_TRUE(env.dialogs.warnings[0].text.startsWith(QStringLiteral("Falha em ruim.txt:\n")))
        << env.dialogs.warnings[0].text.toStdString();
    EXPECT_EQ(env.control<controls::Label>("batch_files_label").get(), QStringLiteral("2 amostra(s) no lote"));
    // One closing message covers the whole selection and counts just the files that loaded, 2 of
    // 3.
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].text, QStringLiteral("2 amostra(s) adicionada(s)."));
    EXPECT_EQ(env.ui->batch_engine.samples[0].label, "amostra_a");
    // The failed file leaves no gap: the third file chosen becomes sample 1, labelled by its name
    // without the extension.
    EXPECT_EQ(env.ui->batch_engine.samples[1].label, "amostra_b");
    env.ui->batch_clear();
    EXPECT_EQ(env.control<controls::Label>("batch_files_label").get(), QStringLiteral("0 amostra(s) no lote"));
}

TEST_F(BatchWorkflow, AddingSamplesKeepsTheImportedTable) {
    ExperimentalEnv env;
    env.load_xy({0, 1, 2, 3}, {5, 6, 7, 8});
    add(env, {write_transient(env, "a.txt", 0.1, 0.004)});
    // The imported table has 4 rows and the batch record 400 points, so a table overwritten by the
    // batch would show here.
    EXPECT_EQ(env.ui->exp_engine.df->row_count(), 4u);
    env.draw();
    EXPECT_EQ(env.lines().front()->ydata(), (std::vector<double>{5, 6, 7, 8}));
}

TEST_F(BatchWorkflow, TableWithKeysAndScales) {
    ExperimentalEnv env;
    add(env, {write_transient(env, "a.txt", 0.1, 0.004), write_transient(env, "b.txt", 0.2, 0.002)});
    env.set("fit_type", QStringLiteral("Lente Térmica (Shen)"));
    // The blank entry between the commas must give no column; the exact header row checked below
    // proves it.
    env.set("batch_param_keys", QStringLiteral("θ, , tc"));
    // Both "=" and ":" are accepted between a key and its factor.
    env.set("batch_param_scale", QStringLiteral("θ=10, tc:1000, I_p:x"));
    env.tick("batch_square");
    run(env, &PlotUI::batch_fit_table);
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors.front().text.toStdString();
    ASSERT_EQ(env.axes().size(), 2u);
    const figure::Table* table = table_of(env);
    ASSERT_NE(table, nullptr);
    // θ × 10 and tc × 1000 of the generating values; the unreadable factor of I_p is ignored.
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : table->cells()) {
        cells.emplace_back();
        for (const auto& cell : row) cells.back().push_back(cell.text);
    }
    // One header row plus one row for each of the two samples.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0], (std::vector<std::string>{"Amostra", "θ", "tc", "R²"}));
    // 0.1 × 10 for θ and 0.004 × 1000 for tc, printed with four decimals.
    EXPECT_EQ(cells[1][1], "1.0000");
    EXPECT_EQ(cells[1][2], "4.0000");
    // The second sample gives 0.2 × 10 and 0.002 × 1000, so both cells read 2.0000.
    EXPECT_EQ(cells[2][1], "2.0000");
    EXPECT_EQ(cells[2][2], "2.0000");
    EXPECT_EQ(env.axes()[0]->title(), "Ajuste em lote por amostra");
    EXPECT_EQ(env.axes()[0]->box_aspect(), std::optional<double>(1.0));
    EXPECT_EQ(env.kinds(0).count("text"), 0u) << "the table figure starts without annotations";
}

TEST_F(BatchWorkflow, NoneFitsWithTheSmartSearch) {
    ExperimentalEnv env;
    const auto x = linspace(-5, 5, 201);
    // Height 3, centre 0.5 and σ = 1.
    const auto gaussian = [](double v) { return 3.0 * std::exp(-(v - 0.5) * (v - 0.5) / 2.0); };
    add(env, {env.write_xy("g1.txt", x, map(x, gaussian)), env.write_xy("g2.txt", x, map(x, gaussian))});
    env.set("fit_type", QStringLiteral("Nenhum"));
    run(env, &PlotUI::batch_fit_table);
    for (const auto& s : env.ui->batch_engine.samples) {
        // The model is optional and stays empty if no fit was stored, so it is asserted before
        // being dereferenced.
        ASSERT_TRUE(s.model.has_value());
        EXPECT_EQ(*s.model, "Gaussiano") << "the smart search chose the generating model";
    }
}

TEST_F(BatchWorkflow, CalibrationAndItsMessages) {
    ExperimentalEnv env;
    // The batch is still empty here, which triggers the minimum-count warning before any
    // calibration settings matter.
    run(env, &PlotUI::batch_calibration);
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, QStringLiteral("São necessárias ≥2 amostras no lote."));
    add(env, {write_transient(env, "a.txt", 0.1, 0.004), write_transient(env, "b.txt", 0.2, 0.004),
              write_transient(env, "c.txt", 0.3, 0.004)});
    env.set("fit_type", QStringLiteral("Lente Térmica (Shen)"));
    env.set("batch_calib_key", QStringLiteral("D"));  // no beam radius: no sample has D
    run(env, &PlotUI::batch_calibration);
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, QStringLiteral("Erro"));
    EXPECT_EQ(env.dialogs.errors[0].text,
              QStringLiteral("Nenhuma amostra possui o parâmetro 'D'.\nVerifique o nome (ex.: θ, tc, D, FWHM)."));

    env.set("batch_calib_key", QStringLiteral("θ"));
    env.set("batch_calib_scale", QStringLiteral("0"));  // read as 1
    env.set("batch_calib_cats", QStringLiteral(""));
    run(env, &PlotUI::batch_calibration);
    // The count still includes the error from the 'D' run, so 1 means that this run added none.
    EXPECT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.ax().title(), "Calibração: θ vs. Amostra");
    // θ = 0.1, 0.2, 0.3 at indexes 0, 1, 2: the line has slope 0.1 and passes through 0.1.
    bool found = false;
    // Searches all the texts, since the equation's place among them is not fixed by the test.
    for (auto* t : env.texts()) found = found || t->text().find("y = 0.1·x + 0.1") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(BatchWorkflow, SpectraAndEmptyBatches) {
    ExperimentalEnv env;
    run(env, &PlotUI::batch_fit_table);
    run(env, &PlotUI::batch_spectra);
    // One warning from each of the two actions on the empty batch.
    ASSERT_EQ(env.dialogs.warnings.size(), 2u);
    for (const auto& w : env.dialogs.warnings) EXPECT_EQ(w.text, QStringLiteral("Adicione amostras ao lote primeiro."));
    add(env, {write_transient(env, "a.txt", 0.1, 0.004), write_transient(env, "b.txt", 0.2, 0.004)});
    run(env, &PlotUI::batch_spectra);
    ASSERT_EQ(env.axes().size(), 1u);
    // One line per sample, both on the same axes.
    EXPECT_EQ(env.lines().size(), 2u);
}

}  // namespace
}  // namespace velorim::ui
