// Theoretical drawing through the real panel: every graph type, axes reuse, cross sections,
// the derivative axis, the integral dialog and the switch to a 2D map.
#include "test_plot_ui_support.h"

#include "figure/axes3d.h"
#include "figure/quiver.h"
#include "figure/contourf.h"
#include "figure/surface3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;
using Kinds = std::map<std::string, int>;

class Theoretical : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

TEST_F(Theoretical, EveryGraphTypeAndAliasDrawsItsArtists) {
    struct Case {
        const char* type;
        const char* expression;
        const char* axes_kind;
        Kinds artists;
        std::size_t figure_axes;  // colour bars add one
    };
    const Case cases[] = {
        {"2D", "sin(x)", "2d", {{"line", 1}}, 1},
        {"Múltiplas Curvas 2D", "sin(x); cos(x); x", "2d", {{"line", 3}, {"legend", 0}}, 1},
        {"Multiplas Curvas 2D", "sin(x);;cos(x)", "2d", {{"line", 2}}, 1},
        {"Polar", "1+cos(x)", "polar", {{"line", 1}}, 1},
        {"Paramétrico", "cos(x); sin(2*x)", "2d", {{"line", 1}}, 1},
        {"Parametrico", "", "2d", {{"line", 1}}, 1},
        {"Campo Vetorial", "y; -x", "2d", {{"quiver", 1}}, 1},
        {"Streamplot", "", "2d", {{"streamplot", 1}}, 1},
        {"3D Superfície", "sin(sqrt(x**2+y**2))", "3d", {{"surface3d", 1}, {"contourf3d", 1}}, 2},
        {"3D Superficie", "", "3d", {{"surface3d", 1}, {"contourf3d", 1}}, 2},
        {"Contour", "x*y", "2d", {{"contour", 1}}, 1},
        {"Mapa de Calor", "", "2d", {{"contour", 1}}, 1},
        {"Contourf", "sin(x)*cos(y)", "2d", {{"contourf", 1}}, 2},
        {"Imshow", "x+y", "2d", {{"image", 1}}, 2},
        {"Gráfico Novo", "sin(x)", "2d", {}, 1},
    };
    OpenEnvironment env;
    for (const Case& c : cases) {
        env.set_type(QString::fromUtf8(c.type));
        env.set_expression(QString::fromUtf8(c.expression));
        env.ui->draw();
        EXPECT_TRUE(env.dialogs.errors.empty()) << c.type << ": " << env.dialogs.errors.back().text.toStdString();
        env.dialogs.errors.clear();
        ASSERT_EQ(env.axes().size(), c.figure_axes) << c.type;
        EXPECT_EQ(env.axes()[0]->kind(), c.axes_kind) << c.type;
        Kinds got = env.kinds(0);
        got.erase("text");
        Kinds want = c.artists;
        for (auto it = want.begin(); it != want.end();) it = it->second == 0 ? want.erase(it) : std::next(it);
        EXPECT_EQ(got, want) << c.type;
        if (c.figure_axes == 2) EXPECT_EQ(env.axes()[1]->kind(), "colorbar") << c.type;
    }
}

TEST_F(Theoretical, CurvesArePickableForDraggingAndLabelledInTheLegend) {
    OpenEnvironment env;
    env.set_expression("sin(x); cos(x)");
    env.ui->draw();
    for (figure::Line2D* line : env.axes()[0]->artists_of<figure::Line2D>()) {
        EXPECT_TRUE(line->pickable());
        EXPECT_EQ(line->pick_radius_pt(), 8.0);
    }
    ASSERT_NE(env.axes()[0]->get_legend(), nullptr);
}

TEST_F(Theoretical, PolarAngleRange) {
    struct Case {
        const char* xmin;
        const char* xmax;
        bool degrees;
        double first;
        double last;
    };
    OpenEnvironment env;
    env.set_type("Polar");
    for (const Case& c : {Case{"-10", "10", false, 0.0, 2 * std::numbers::pi}, Case{"-10", "10", true, 0.0, 360.0},
                          Case{"0", "3", false, 0.0, 3.0}, Case{"0", "3", true, 0.0, 3.0 * std::numbers::pi / 180}}) {
        env.set_text("xmin", c.xmin);
        env.set_text("xmax", c.xmax);
        env.tick("polar_degrees", c.degrees);
        env.ui->draw();
        const auto& theta = env.axes()[0]->artists_of<figure::Line2D>().at(0)->xdata();
        const double scale = c.degrees && c.last > 7 ? std::numbers::pi / 180 : 1.0;
        EXPECT_NEAR(theta.front(), c.first * scale, 1e-12) << c.xmax << c.degrees;
        EXPECT_NEAR(*std::max_element(theta.begin(), theta.end()), c.last * scale, 1e-9) << c.xmax << c.degrees;
    }
}

TEST_F(Theoretical, VectorFieldGridFollowsTheResolution) {
    OpenEnvironment env;
    env.set_type("Campo Vetorial");
    for (const auto& [res, side] : {std::pair(200.0, 20u), std::pair(400.0, 40u), std::pair(50.0, 20u)}) {
        env.control<controls::Slider>("resolution_slider").set(res);
        env.ui->draw();
        EXPECT_EQ(env.axes()[0]->artists_of<figure::Quiver>().at(0)->size(), side * side) << res;
    }
}

TEST_F(Theoretical, UnreadableBoundsFallBackToTheDefaultWindow) {
    OpenEnvironment env;
    env.set_text("xmin", "0");
    env.set_text("xmax", "dez");
    env.ui->draw();
    ASSERT_TRUE(env.dialogs.errors.empty());
    const auto& x = env.axes()[0]->artists_of<figure::Line2D>().at(0)->xdata();
    EXPECT_EQ(x.front(), -10.0);
    EXPECT_EQ(x.back(), 10.0);
}

TEST_F(Theoretical, EmptyExpressionsAndInfiniteBoundsAreRefusedBeforeDrawing) {
    OpenEnvironment env;
    env.set_expression(" ; ");
    env.ui->draw();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro na Plotagem");
    EXPECT_EQ(env.dialogs.errors[0].text, "Nada para desenhar: a expressão está vazia.");
    EXPECT_TRUE(env.axes().empty());

    env.set_expression("sin(x)");
    env.set_text("xmax", "inf");
    env.ui->draw();
    ASSERT_EQ(env.dialogs.errors.size(), 2u);
    EXPECT_EQ(env.dialogs.errors[1].title, "Erro na Plotagem");
    EXPECT_TRUE(env.dialogs.errors[1].text.contains("\nCausa: "));
}

TEST_F(Theoretical, CrossSectionsFromPositionsUntilTheFirstBadPiece) {
    struct Case {
        const char* positions;
        double count;
        std::vector<std::string> labels;
    };
    OpenEnvironment env;
    env.set_type("3D Superfície");
    env.tick("show_cross_sections");
    env.tick("show_colorbar", false);
    for (const Case& c : {Case{"20, 50, 80", 3, {"Corte 20%", "Corte 50%", "Corte 80%"}},
                          Case{"20, 50, 80", 2, {"Corte 20%", "Corte 50%"}},
                          Case{"20, x, 80", 3, {"Corte 20%"}}, Case{"12.7", 3, {"Corte 12%"}}}) {
        env.set_text("cross_positions", c.positions);
        env.control<controls::Slider>("cross_section_count").set(c.count);
        env.ui->draw();
        ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors.back().text.toStdString();
        std::vector<std::string> labels;
        for (const auto& a : env.axes()[0]->artists()) {
            if (a->label().rfind("Corte", 0) == 0) labels.push_back(a->label());
        }
        EXPECT_EQ(labels, c.labels) << c.positions << " " << c.count;
    }
}

TEST_F(Theoretical, OverlayReusesMatchingAxesAndStacksOthersAboveTheFirst) {
    OpenEnvironment env;
    env.set_text("title_entry", "Primeiro");
    env.ui->draw();
    env.tick("overlay_mode");
    env.set_type("3D Superfície");
    env.tick("show_colorbar", false);
    env.ui->draw();
    ASSERT_EQ(env.axes().size(), 2u);
    EXPECT_EQ(env.axes()[0]->kind(), "2d");
    EXPECT_EQ(env.axes()[1]->kind(), "3d");
    EXPECT_EQ(env.axes()[0]->title(), "Primeiro") << "style goes to the first axes";
    EXPECT_EQ(env.axes()[1]->title(), "");
    env.set_type("2D");
    env.ui->draw();
    EXPECT_EQ(env.axes().size(), 2u);
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 2u);
}

TEST_F(Theoretical, DerivativeAxisIsReusedAndItsLinesReplaced) {
    OpenEnvironment env;
    env.tick("show_derivative_theo");
    env.set_expression("x**2; sin(x)");
    env.ui->draw();
    ASSERT_EQ(env.axes().size(), 2u);
    figure::Axes& secondary = *env.axes()[1];
    EXPECT_TRUE(secondary.y_on_right());
    EXPECT_EQ(secondary.yaxis().label, "d/dx");
    auto lines = secondary.artists_of<figure::Line2D>();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->linestyle(), ":");
    EXPECT_EQ(lines[0]->color(), QColor("#e74c3c"));
    EXPECT_EQ(lines[1]->color(), QColor("#8e44ad"));
    EXPECT_EQ(lines[0]->alpha(), 0.75);
    EXPECT_TRUE(lines[0]->label().empty());
    const auto& x = lines[0]->xdata();
    const auto& d = lines[0]->ydata();
    EXPECT_NEAR(d[x.size() / 3], 2 * x[x.size() / 3], 1e-6) << "d/dx x² = 2x inside";

    env.tick("overlay_mode");
    env.set_expression("x**3");
    env.ui->draw();
    ASSERT_EQ(env.axes().size(), 2u) << "no third axes";
    EXPECT_EQ(env.axes()[1]->artists_of<figure::Line2D>().size(), 1u);
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 3u);
}

TEST_F(Theoretical, IntegralDialogTexts) {
    OpenEnvironment env;
    env.set_text("xmin", "0");
    env.set_text("xmax", "3.141592653589793");
    env.set_expression("sin(x); cos(x)");
    env.ui->show_theoretical_integral();
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "Integral Teórica");
    EXPECT_EQ(env.dialogs.infos[0].text, "∫ f(x) dx  =  2.000000e+00\n[0.0,  3.141592653589793]");

    env.set_text("xmin", "-10");
    env.set_text("xmax", "10");
    env.ui->show_theoretical_integral();
    const QString text = env.dialogs.infos.back().text;
    EXPECT_TRUE(text.endsWith("\n[-10.0,  10.0]")) << text.toStdString();
    const double value = text.section("=  ", 1).section('\n', 0, 0).toDouble();
    EXPECT_LT(std::abs(value), 1e-6);

    env.set_text("params_box", "k=3\nBOX=");
    env.set_expression("k");
    env.set_text("xmin", "0.0001");
    env.set_text("xmax", "1e16");
    env.ui->show_theoretical_integral();
    EXPECT_TRUE(env.dialogs.infos.back().text.endsWith("[0.0001,  1e+16]"));

    for (const auto& [xmin, expression] : {std::pair("a", "sin(x)"), std::pair("0", "sin(x")}) {
        env.set_text("xmin", xmin);
        env.set_expression(expression);
        env.ui->show_theoretical_integral();
    }
    ASSERT_EQ(env.dialogs.errors.size(), 2u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro");
    EXPECT_FALSE(env.dialogs.errors[1].text.isEmpty());
    EXPECT_EQ(env.dialogs.infos.size(), 3u);
}

TEST_F(Theoretical, ConvertToMapRedrawsTheSurfaceAsFilledContours) {
    OpenEnvironment env;
    env.set_type("3D Superfície");
    env.set_expression("sin(sqrt(x**2+y**2))");
    env.ui->draw();
    env.control<controls::Button>("quick_2d_btn").invoke();
    EXPECT_EQ(env.panel().value("graph_type"), "Contourf");
    EXPECT_EQ(env.axes()[0]->kind(), "2d");
    EXPECT_EQ(env.axes()[0]->artists_of<figure::FilledContourSet>().size(), 1u);
}

TEST_F(Theoretical, SeparatorEntryDrawsThroughTheOrdinaryRoutine) {
    OpenEnvironment env;
    env.set_type("── Mosaico ──────────");
    env.ui->draw();
    EXPECT_TRUE(env.dialogs.errors.empty());
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_TRUE(env.axes()[0]->artists_of<figure::Line2D>().empty());
}

}  // namespace
}  // namespace velorim::ui
