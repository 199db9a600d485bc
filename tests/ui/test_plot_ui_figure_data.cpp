// "Exportar dados do gráfico": the plotted numbers of the figure the window shows.
#include "test_plot_ui_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

namespace velorim::ui {
namespace {

using testing::read_all;

using testing::OpenEnvironment;

class FigureData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
    QTemporaryDir dir;
};

TEST_F(FigureData, CsvOfTheLabelledLinesOrTheWholeDescription) {
    OpenEnvironment env;
    env.set_expression("2*x; x*x");
    env.set_text("xmin", "0");
    env.set_text("xmax", "1");
    env.control<controls::Slider>("resolution_slider").set(50);
    env.ui->draw();
    ASSERT_TRUE(env.dialogs.errors.empty());

    env.dialogs.save_answer = dir.filePath("dados.csv");
    env.control<controls::Button>("export_data_btn").invoke();
    ASSERT_EQ(env.dialogs.save_titles, std::vector<QString>{"Exportar dados do gráfico"});
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "Dados exportados");
    EXPECT_EQ(env.dialogs.infos[0].text, dir.filePath("dados.csv"));
    const std::string csv = read_all(dir.filePath("dados.csv")).toStdString();
    // 50 samples from 0 to 1 of each curve, in the order drawn.
    EXPECT_EQ(csv.rfind("eixos,curva,x,y\n0,2*x,0,0\n0,2*x,", 0), 0u) << csv.substr(0, 80);
    EXPECT_NE(csv.find("\n0,2*x,1,2\n0,x*x,0,0\n"), std::string::npos);
    EXPECT_TRUE(csv.ends_with("\n0,x*x,1,1\n"));
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 101);

    env.dialogs.save_answer = dir.filePath("figura.json");
    env.ui->save_figure_data();
    const auto d = nlohmann::json::parse(read_all(dir.filePath("figura.json")).toStdString());
    ASSERT_EQ(d["axes"].size(), 1u);
    ASSERT_EQ(d["axes"][0]["lines"].size(), 2u);
    EXPECT_EQ(d["axes"][0]["lines"][1]["label"], "x*x");
    EXPECT_EQ(d["axes"][0]["lines"][1]["y"][49], 1.0);
}

TEST_F(FigureData, NothingDrawnNothingToExport) {
    OpenEnvironment env;
    env.dialogs.save_answer = dir.filePath("vazio.csv");
    env.ui->save_figure_data();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, "Não há gráfico para exportar.");
    EXPECT_TRUE(env.dialogs.save_titles.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("vazio.csv")));
}

}  // namespace
}  // namespace velorim::ui
