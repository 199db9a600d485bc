// Thermal-lens averaging through the real panel and workspace: the file list and its label, the
// average with its band, the fit chosen by the model list, the cycle average, every message, and
// the imported table left as it was. Expected numbers come from the synthetic records' formulas.
#include "test_experimental_support.h"

#include "figure/fill_between.h"

#include <QRegularExpression>

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;
using testing::linspace;
using testing::map;

class ThermalLensWorkflow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The Shen transient I_p·(1 − θ/(1 + 2·tc/t))² with an offset, as the catalogue writes it.
double transient(double t, double ip, double theta, double tc, double offset) {
    const double d = 1.0 - theta / (1.0 + 2.0 * tc / t);
    return ip * d * d + offset;
}

QString write_transient(ExperimentalEnv& env, const QString& name, double theta) {
    const auto t = linspace(1e-4, 0.2, 400);
    return env.write_xy(name, t, map(t, [&](double v) { return transient(v, 1.0, theta, 0.004, 0.05); }));
}

std::vector<figure::FillBetween*> fills(const ExperimentalEnv& env) { return env.ax().artists_of<figure::FillBetween>(); }

void average(ExperimentalEnv& env) {
    env.ui->tl_plot_average();
    env.ui->wait_idle();
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

figure::Line2D* line_starting(const ExperimentalEnv& env, const std::string& prefix) {
    for (auto* l : env.lines()) {
        if (starts_with(l->label(), prefix)) return l;
    }
    return nullptr;
}

TEST_F(ThermalLensWorkflow, FileListAndItsLabel) {
    ExperimentalEnv env;
    auto& label = env.control<controls::Label>("tl_files_label");
    env.dialogs.open_answer = write_transient(env, "a.txt", 0.1);
    env.ui->tl_add_file();
    EXPECT_EQ(env.dialogs.open_titles.back(), QStringLiteral("Adicionar arquivo de Lente Térmica"));
    EXPECT_EQ(label.get(), QStringLiteral("1 arquivo carregado"));
    env.ui->tl_add_file();  // the same file again is a second entry
    EXPECT_EQ(label.get(), QStringLiteral("2 arquivos carregados"));
    env.dialogs.open_answer.clear();  // cancelled: nothing added
    env.ui->tl_add_file();
    EXPECT_EQ(env.ui->_tl_files.size(), 2);
    env.ui->tl_clear_files();
    EXPECT_TRUE(env.ui->_tl_files.isEmpty());
    EXPECT_EQ(label.get(), QStringLiteral("0 arquivos carregados"));
}

TEST_F(ThermalLensWorkflow, OneFileSameFileTwiceAndTheRobustFit) {
    struct Case {
        int copies;
        bool band;
    };
    for (const Case c : {Case{1, false}, Case{2, true}}) {
        ExperimentalEnv env;
        const QString file = write_transient(env, "a.txt", 0.12);
        for (int i = 0; i < c.copies; ++i) env.ui->_tl_files.append(file);
        env.set("fit_type", QStringLiteral("Nenhum"));
        average(env);
        ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors.front().text.toStdString();
        const std::string n = std::to_string(c.copies);
        EXPECT_EQ(env.ax().title(), "Lente Térmica — Média de " + n + " medição(ões)");
        auto* mean = env.line("Média  (n=" + n + ")");
        ASSERT_NE(mean, nullptr) << c.copies;
        EXPECT_DOUBLE_EQ(mean->linewidth_pt(), 3.2);
        // The mean of copies of one record is that record.
        EXPECT_NEAR(mean->ydata()[100], transient(mean->xdata()[100], 1.0, 0.12, 0.004, 0.05), 1e-12);
        // "Nenhum" still fits the offset thermal-lens model, which matches the record exactly.
        auto* fit = line_starting(env, "Ajuste LT  (R²=");
        ASSERT_NE(fit, nullptr) << c.copies;
        EXPECT_EQ(fit->xdata().size(), 3000u);
        EXPECT_EQ(fit->label(), "Ajuste LT  (R²=1.00000)");
        EXPECT_NE(line_starting(env, "I(0)  = "), nullptr);
        EXPECT_NE(line_starting(env, "I(∞) = "), nullptr);
        // The band of σ: none for one file, zero width for two equal ones; the fit's tolerance band
        // is there either way.
        int bands = 0;
        for (auto* f : fills(env)) {
            if (f->label() != "Incerteza ±σ  (n=" + n + ")") continue;
            ++bands;
            for (std::size_t i = 0; i < f->y_lower().size(); ++i) EXPECT_EQ(f->y_lower()[i], f->y_upper()[i]);
        }
        EXPECT_EQ(bands, c.band ? 1 : 0);
        EXPECT_EQ(fills(env).size(), c.band ? 2u : 1u);
    }
}

TEST_F(ThermalLensWorkflow, CatalogueChoiceFitsTheMeanDashed) {
    ExperimentalEnv env;
    const auto t = linspace(-5, 5, 201);
    env.ui->_tl_files.append(env.write_xy("g.txt", t, map(t, [](double v) { return 2.0 * std::exp(-v * v / 2.0); })));
    env.set("fit_type", QStringLiteral("Gaussiano"));
    average(env);
    auto* fit = line_starting(env, "Fit: Gaussiano  R²=");
    ASSERT_NE(fit, nullptr);
    EXPECT_EQ(fit->linestyle(), "--");
    EXPECT_EQ(fit->label(), "Fit: Gaussiano  R²=1.0000");
    EXPECT_EQ(line_starting(env, "Ajuste LT"), nullptr);
}

TEST_F(ThermalLensWorkflow, FailuresAndTheImportedTable) {
    {
        ExperimentalEnv env;
        average(env);
        ASSERT_EQ(env.dialogs.warnings.size(), 1u);
        EXPECT_EQ(env.dialogs.warnings[0].text, QStringLiteral("Adicione ao menos 1 arquivo TL."));
    }
    struct Case {
        const char* col_y;
        const char* message;
    };
    const Case cases[] = {{"5", "Nenhum arquivo TL válido foi carregado."}, {"1.5", nullptr}, {"-1", nullptr}};
    for (const Case& c : cases) {
        ExperimentalEnv env;
        env.ui->_tl_files.append(write_transient(env, "a.txt", 0.1));
        env.set("tl_col_y", QString::fromUtf8(c.col_y));
        average(env);
        ASSERT_EQ(env.dialogs.errors.size(), 1u) << c.col_y;
        EXPECT_EQ(env.dialogs.errors[0].title, QStringLiteral("Erro na Média TL"));
        if (c.message) {
            EXPECT_EQ(env.dialogs.errors[0].text, QString::fromUtf8(c.message));
        }
        EXPECT_TRUE(env.axes().empty()) << "the figure is left as it was";
    }
    // Averaging reads its files beside the imported table: Ctrl+G draws the imported file again.
    ExperimentalEnv env;
    env.load_xy({0, 1, 2, 3}, {5, 6, 7, 8});
    env.ui->_tl_files.append(write_transient(env, "a.txt", 0.1));
    average(env);
    ASSERT_EQ(env.ui->exp_engine.df->row_count(), 4u);
    env.draw();
    EXPECT_EQ(env.lines().front()->ydata(), (std::vector<double>{5, 6, 7, 8}));
}

// A chopper record: `cycles` periods of 200 samples, on for the first half (a rising transient
// from the start of the cycle) and relaxed for the second.
std::pair<std::vector<double>, std::vector<double>> chopped(int cycles) {
    std::vector<double> t, y;
    const double period = 0.1;
    for (int i = 0; i < cycles * 200; ++i) {
        const double v = i * period / 200;
        const double phase = std::fmod(v, period);
        t.push_back(v);
        y.push_back(phase < period / 2 ? transient(phase + 1e-4, 1.0, -0.2, 0.004, 0.0) : 1.0);
    }
    return {t, y};
}

TEST_F(ThermalLensWorkflow, CycleAverage) {
    {
        ExperimentalEnv env;
        env.ui->tl_plot_intra();
        ASSERT_EQ(env.dialogs.warnings.size(), 1u);
        EXPECT_EQ(env.dialogs.warnings[0].text, QStringLiteral("Carregue um arquivo de dados primeiro (aba Gráfico)."));
    }
    ExperimentalEnv env;
    const auto [t, y] = chopped(8);
    env.load_xy(t, y);
    env.set("tl_n_cycles", QStringLiteral("dois"));  // not a whole number: every cycle
    env.ui->tl_plot_intra();
    env.ui->wait_idle();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors.front().text.toStdString();
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, QStringLiteral("Média TL Intra"));
    EXPECT_TRUE(env.dialogs.infos[0].text.endsWith(QStringLiteral("Normalizado:       Sim"))) << env.dialogs.infos[0].text.toStdString();
    // The period the record was made with, to four significant digits within 0.2 %.
    const QRegularExpression info(QStringLiteral("^Período detectado: ([0-9.e+-]+) s\nCiclos usados:     ([0-9]+)\n"));
    const auto shown = info.match(env.dialogs.infos[0].text);
    ASSERT_TRUE(shown.hasMatch()) << env.dialogs.infos[0].text.toStdString();
    EXPECT_NEAR(shown.captured(1).toDouble(), 0.1, 2e-4);
    const QString cycles = shown.captured(2);
    EXPECT_TRUE(cycles == QStringLiteral("7") || cycles == QStringLiteral("8")) << cycles.toStdString();
    EXPECT_EQ(env.ax().title(), "Média Intra-Arquivo  |  Período detectado: " + shown.captured(1).toStdString() +
                                    " s  |  " + cycles.toStdString() + " ciclos");
    EXPECT_EQ(env.ax().yaxis().label, "Intensidade normalizada");
    EXPECT_EQ(env.ax().xaxis().label, "Tempo (relativo ao início do ciclo)");
    EXPECT_NE(line_starting(env, "Média  (n="), nullptr);
    EXPECT_EQ(fills(env).size(), 1u);

    // One usable cycle: the mean without a band.
    env.set("tl_n_cycles", QStringLiteral("1"));
    env.ui->tl_plot_intra();
    env.ui->wait_idle();
    EXPECT_EQ(line_starting(env, "Média  (n=1 ciclos)") != nullptr, true);
    EXPECT_TRUE(fills(env).empty());
}

}  // namespace
}  // namespace velorim::ui
