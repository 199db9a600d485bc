// "Exportar dados do gráfico": the plotted numbers of the figure the window shows.
#include "test_plot_ui_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <nlohmann/json.hpp>

namespace velorim::ui {
namespace {

using testing::read_all;

using testing::OpenEnvironment;

// Draws known functions over known ranges, saves the figure's data through the recorded dialogs
// and compares the numbers in the file with the function's own values. The same save call writes a
// table for a .csv name and a full description for a .json name. Limits and resolution are set
// before drawing, because the expected samples and row counts follow from them.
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
    // Sets the samples per curve, on which the row count and the last index checked below depend.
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
    // The last sample of 2*x is followed directly by the first of x*x: curves are written one
    // after the other, not side by side.
    EXPECT_NE(csv.find("\n0,2*x,1,2\n0,x*x,0,0\n"), std::string::npos);
    EXPECT_TRUE(csv.ends_with("\n0,x*x,1,1\n"));
    // One header line plus 2 curves of 50 samples gives 101 line ends, the last row included.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 101);

    env.dialogs.save_answer = dir.filePath("figura.json");
    env.ui->save_figure_data();
    const auto d = nlohmann::json::parse(read_all(dir.filePath("figura.json")).toStdString());
    ASSERT_EQ(d["axes"].size(), 1u);
    ASSERT_EQ(d["axes"][0]["lines"].size(), 2u);
    EXPECT_EQ(d["axes"][0]["lines"][1]["label"], "x*x");
    // Index 49 is the last of the 50 samples, at x = 1, where x*x is 1.
    EXPECT_EQ(d["axes"][0]["lines"][1]["y"][49], 1.0);
}

// The window's JSON holds the numbers of field figures too: the function's values where it drew.
TEST_F(FigureData, TheJsonOfFieldFiguresHoldsTheirValues) {
    struct Case {
        const char* type;
        const char* expression;
        std::function<void(const nlohmann::json& axes)> check;
    };
    const auto value = [](const nlohmann::json& v) { return v.get<double>(); };
    const Case cases[] = {
        {"Imshow", "x*y",
         [&](const nlohmann::json& a) {
             const nlohmann::json& image = a["images"].at(0);
             const std::size_t rows = image["shape"][0], cols = image["shape"][1];
             // z is a flat array stored row by row, so the value at row r and column c is z[r *
             // cols + c].
             ASSERT_EQ(image["z"].size(), rows * cols);
             // The window is [-1, 1] × [0, 2]; the last row is y = 2, the last column x = 1.
             EXPECT_NEAR(value(image["z"][rows * cols - 1]), 2.0, 1e-12);
             // First column of the last row: x = -1 and y = 2, so x*y is -2.
             EXPECT_NEAR(value(image["z"][(rows - 1) * cols]), -2.0, 1e-12);
         }},
        {"Campo Vetorial", "-y; x",
         [&](const nlohmann::json& a) {
             const nlohmann::json& q = a["quivers"].at(0);
             ASSERT_GT(q["x"].size(), 4u);
             for (std::size_t k = 0; k < q["x"].size(); ++k) {
                 // The arrows are stored as u and v with a separate factor in values, and only the
                 // products give back the field (-y, x). At x = 1, y = 2 they must be -2 and 1.
                 // Comparing products also avoids a division where the field is zero.
                 ASSERT_NEAR(value(q["u"][k]) * value(q["values"][k]), -value(q["y"][k]), 1e-12);
                 ASSERT_NEAR(value(q["v"][k]) * value(q["values"][k]), value(q["x"][k]), 1e-12);
             }
         }},
        {"3D Superfície", "x**2+y**2",
         [&](const nlohmann::json& a) {
             EXPECT_EQ(a["kind"], "3d");
             const nlohmann::json& s = a["surfaces"].at(0);
             const std::size_t cols = s["shape"][1];
             // Only the first row of the grid is checked, so y[0] serves for all its columns. With
             // x = -1 and y[0] = 0, for instance, z must be 1.
             for (std::size_t j = 0; j < cols; ++j)
                 ASSERT_NEAR(value(s["z"][j]), value(s["x"][j]) * value(s["x"][j]) + value(s["y"][0]) * value(s["y"][0]), 1e-12);
         }},
    };
    for (const Case& c : cases) {
        // The assertions inside the check functions do not name their case; this trace adds the
        // type to their failure messages.
        SCOPED_TRACE(c.type);
        OpenEnvironment env;
        env.set_type(QString::fromUtf8(c.type));
        env.set_expression(QString::fromUtf8(c.expression));
        env.set_text("xmin", "-1");
        env.set_text("xmax", "1");
        env.set_text("ymin", "0");
        env.set_text("ymax", "2");
        env.control<controls::Slider>("resolution_slider").set(30);
        env.ui->draw();
        ASSERT_TRUE(env.dialogs.errors.empty());
        env.dialogs.save_answer = dir.filePath("campo.json");
        env.ui->save_figure_data();
        ASSERT_EQ(env.dialogs.infos.size(), 1u);
        c.check(nlohmann::json::parse(read_all(dir.filePath("campo.json")))["axes"].at(0));
    }
}

TEST_F(FigureData, NothingDrawnNothingToExport) {
    OpenEnvironment env;
    env.dialogs.save_answer = dir.filePath("vazio.csv");
    env.ui->save_figure_data();
    ASSERT_EQ(env.dialogs.warnings.size(), 1u);
    EXPECT_EQ(env.dialogs.warnings[0].text, "Não há gráfico para exportar.");
    // No recorded title means the save dialog was never opened: the warning comes before the user
    // is asked for a name, although an answer was ready.
    EXPECT_TRUE(env.dialogs.save_titles.empty());
    EXPECT_FALSE(QFile::exists(dir.filePath("vazio.csv")));
}

}  // namespace
}  // namespace velorim::ui
