// Log axes from the workspace: the keys l (y) and k or L (x) over the canvas and the toolbar's
// toggles, kept over new drawings, refused with a note when nothing is positive, saved in the
// project's view and written in the figure's description.
#include "test_plot_ui_support.h"

#include "figure/description/figure_description.h"
#include "figure/figure.h"

#include <QAction>
#include <QImage>
#include <QStatusBar>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace velorim::ui {
namespace {

using figure::Scale;
using testing::OpenEnvironment;

class LogAxes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

void draw_exp(OpenEnvironment& env, const char* expression = "exp(x)") {
    env.set_expression(QString::fromUtf8(expression));
    env.set_text("xmin", QStringLiteral("0"));
    env.set_text("xmax", QStringLiteral("20"));
    env.ui->draw();
    ASSERT_TRUE(env.dialogs.errors.empty()) << env.dialogs.errors.front().text.toStdString();
    ASSERT_FALSE(env.axes().empty());
}

std::pair<Scale, Scale> scales(const OpenEnvironment& env) {
    return {env.axes().front()->xscale(), env.axes().front()->yscale()};
}

TEST_F(LogAxes, KeysOverTheCanvasToggleTheScalesAsMatplotlibDoes) {
    OpenEnvironment env;
    draw_exp(env);
    EXPECT_EQ(scales(env), std::pair(Scale::Linear, Scale::Linear));
    struct Step {
        char key;
        std::pair<Scale, Scale> after;
    };
    const Step steps[] = {{'l', {Scale::Linear, Scale::Log}},
                          {'k', {Scale::Log, Scale::Log}},
                          {'l', {Scale::Log, Scale::Linear}},
                          {'L', {Scale::Linear, Scale::Linear}}};
    for (const Step& s : steps) {
        QTest::keyClick(env.ui->canvas, s.key);
        EXPECT_EQ(scales(env), s.after) << s.key;
        EXPECT_EQ(env.ui->toolbar->action("logx")->isChecked(), s.after.first == Scale::Log) << s.key;
        EXPECT_EQ(env.ui->toolbar->action("logy")->isChecked(), s.after.second == Scale::Log) << s.key;
    }
    // Ctrl+L stays the clearing of the canvas.
    QTest::keyClick(env.ui->canvas, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(env.ui->toolbar->action("logy")->isChecked());
}

TEST_F(LogAxes, TheToolbarToggleSurvivesANewDrawingWithMatplotlibsLimits) {
    OpenEnvironment env;
    draw_exp(env);
    QAction* logy = env.ui->toolbar->action("logy");
    ASSERT_NE(logy, nullptr);
    EXPECT_TRUE(logy->toolTip().startsWith(QStringLiteral("Escala logarítmica em y")));
    logy->trigger();
    env.ui->draw();
    ASSERT_EQ(scales(env).second, Scale::Log);
    // The limits matplotlib's semilogy picks for the same samples (gen_log_ticks.py).
    const figure::Axes& ax = *env.axes().front();
    const auto [lo, hi] = ax.ylim();
    EXPECT_NEAR(lo, 0.367879441171442, 1e-6) << "the smallest value, e^0, less 5 % of the decades";
    EXPECT_NEAR(hi / 1318815734.48321, 1.0, 1e-6);
    const figure::Json described = figure::describe_figure(*env.ui->figure);
    EXPECT_EQ(described["axes"][0]["yscale"], "log");
    EXPECT_EQ(described["axes"][0]["xscale"], "linear");
}

TEST_F(LogAxes, NothingPositiveKeepsTheAxisLinearAndSaysSo) {
    OpenEnvironment env;
    draw_exp(env, "-1 - x*x");
    QTest::keyClick(env.ui->canvas, 'l');
    EXPECT_EQ(scales(env).second, Scale::Linear);
    EXPECT_FALSE(env.ui->toolbar->action("logy")->isChecked());
    EXPECT_TRUE(env.window->statusBar()->currentMessage().contains(QStringLiteral("não aplicada")))
        << env.window->statusBar()->currentMessage().toStdString();
    // x has positive values: log x is taken, and the limits stay finite.
    QTest::keyClick(env.ui->canvas, 'k');
    EXPECT_EQ(scales(env).first, Scale::Log);
    const auto [lo, hi] = env.axes().front()->xlim();
    EXPECT_GT(lo, 0.0);
    EXPECT_TRUE(std::isfinite(hi));
    EXPECT_TRUE(env.dialogs.errors.empty());
}

// A map is a field on a grid: it keeps its linear axes, and the status bar says so.
TEST_F(LogAxes, AFilledContourMapStaysLinear) {
    OpenEnvironment env;
    env.set_type(QStringLiteral("Contourf"));
    env.set_expression(QStringLiteral("x*y"));
    env.ui->draw();
    ASSERT_FALSE(env.axes().empty());
    QTest::keyClick(env.ui->canvas, 'l');
    EXPECT_EQ(env.axes().front()->yscale(), Scale::Linear);
    EXPECT_FALSE(env.ui->toolbar->action("logy")->isChecked());
    EXPECT_TRUE(env.window->statusBar()->currentMessage().contains(QStringLiteral("não aplicada")));
}

// The derivative's twin holds a signed quantity: its y stays linear, its x follows the host's.
TEST_F(LogAxes, ATwinAxisKeepsItsOwnLinearY) {
    OpenEnvironment env;
    env.tick("show_derivative_theo");
    draw_exp(env, "x*x + 1");
    ASSERT_EQ(env.axes().size(), 2u);
    QTest::keyClick(env.ui->canvas, 'l');
    QTest::keyClick(env.ui->canvas, 'k');
    const figure::Axes& host = *env.axes()[0];
    const figure::Axes& twin = *env.axes()[1];
    ASSERT_TRUE(twin.y_on_right());
    EXPECT_EQ(host.yscale(), Scale::Log);
    EXPECT_EQ(twin.yscale(), Scale::Linear);
    EXPECT_EQ(twin.xscale(), Scale::Log);
}

// "Marcas Secundárias nos Eixos" adds minor ticks to linear axes: four or five per major step,
// none on a major tick. Off, a linear axis has none (matplotlib's default look).
TEST_F(LogAxes, TheMinorTicksBoxAddsMinorTicksToLinearAxes) {
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3937);
    probe.setDotsPerMeterY(3937);
    const figure::RenderContext ctx(nullptr, &probe, 100.0, 1000.0, 700.0);
    for (const bool on : {false, true}) {
        OpenEnvironment env;
        env.tick("show_minor_ticks", on);
        env.set_expression(QStringLiteral("sin(x)"));
        env.ui->draw();
        ASSERT_FALSE(env.axes().empty());
        const figure::Axes& ax = *env.axes().front();
        const figure::TickSet major = ax.xticks(ctx);
        const figure::TickSet minor = ax.xminorticks(ctx);
        if (!on) {
            EXPECT_TRUE(minor.values.empty());
            continue;
        }
        ASSERT_GE(major.values.size(), 2u);
        const double step = major.values[1] - major.values[0];
        const auto between = std::count_if(minor.values.begin(), minor.values.end(), [&](double v) {
            return v > major.values[0] && v < major.values[1];
        });
        EXPECT_TRUE(between == 3 || between == 4) << between;
        for (double v : minor.values) {
            const double r = std::remainder(v - major.values[0], step);
            EXPECT_GT(std::abs(r), 1e-9 * step) << "a minor tick on a major one at " << v;
        }
    }
}

TEST_F(LogAxes, TheScalesGoThroughAProjectAndBack) {
    project::Json saved;
    {
        OpenEnvironment env;
        draw_exp(env);
        QTest::keyClick(env.ui->canvas, 'l');
        saved = env.ui->project_object({});
    }
    EXPECT_EQ(saved["velorim"]["view"], (project::Json{{"xscale", "linear"}, {"yscale", "log"}}));
    OpenEnvironment reopened;
    reopened.ui->apply_project(saved);
    EXPECT_TRUE(reopened.dialogs.warnings.empty());
    EXPECT_TRUE(reopened.ui->toolbar->action("logy")->isChecked());
    reopened.ui->draw();
    EXPECT_EQ(scales(reopened), std::pair(Scale::Linear, Scale::Log));

    // A project without a view opens linear; a malformed one is named and the rest applies.
    project::Json plain = saved;
    plain["velorim"].erase("view");
    reopened.ui->apply_project(plain);
    EXPECT_FALSE(reopened.ui->toolbar->action("logy")->isChecked());
    project::Json bad = saved;
    bad["velorim"]["view"] = {{"yscale", "logaritmica"}};
    bad["title"] = "medidas";
    reopened.ui->apply_project(bad);
    ASSERT_EQ(reopened.dialogs.warnings.size(), 1u);
    EXPECT_TRUE(reopened.dialogs.warnings[0].text.contains(QStringLiteral("\"view\"")));
    EXPECT_EQ(reopened.panel().value(QStringLiteral("title_entry")).toString(), QStringLiteral("medidas"));
    EXPECT_FALSE(reopened.ui->toolbar->action("logy")->isChecked());
}

}  // namespace
}  // namespace velorim::ui
