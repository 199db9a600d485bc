// Annotations and curve dragging over an experimental drawing: the data line moves, the fit
// curve stays, and boxes and arrows come back after every drawing.
#include "annotation_support.h"
#include "test_experimental_support.h"

#include "ui/curve_drag_manager.h"

namespace velorim::ui {
namespace {

using testing::ExperimentalEnv;

class ExperimentalAnnotations : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

struct ShownExperiment : ExperimentalEnv {
    ShownExperiment() {
        window->resize(1400, 900);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const auto x = testing::linspace(0, 10, 201);
        load_xy(x, testing::map(x, [](double v) { return 3.0 * std::exp(-(v - 5.0) * (v - 5.0) / 2.88); }));
        set("fit_type", "Gaussiano");
        draw();
        testing::idle();
    }
    figure::Line2D* data_line() const {
        for (figure::Line2D* l : lines()) {
            if (l->pickable()) return l;
        }
        return nullptr;
    }
    QPointF at(double x, double y) const { return ax().project(x, y); }
};

TEST_F(ExperimentalAnnotations, TheDataLineMovesUpAndTheFitCurveStays) {
    ShownExperiment env;
    figure::Line2D* data = env.data_line();
    figure::Line2D* fit = env.line("Fit: Gaussiano");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(fit, nullptr);
    const std::vector<double> fit_y = fit->ydata();
    const double peak = data->ydata()[100];
    testing::Pointer ptr(*env.ui->canvas);
    ptr.double_click(env.at(0.2, data->ydata()[4]));  // the tail, away from the fit's own path
    ASSERT_TRUE(env.ui->curve_drag->active());
    ptr.move(env.at(0.2, data->ydata()[4] + 0.5));
    ptr.click(env.at(0.2, data->ydata()[4] + 0.5));
    EXPECT_FALSE(env.ui->curve_drag->active());
    // The view spans about 3.3 units over 560 pixels: a pointer lands within 0.01 of its aim.
    EXPECT_NEAR(data->ydata()[100], peak + 0.5, 0.01);
    EXPECT_EQ(fit->ydata(), fit_y);
}

TEST_F(ExperimentalAnnotations, BoxesAndArrowsComeBackAfterEveryDrawing) {
    ShownExperiment env;
    env.ui->_add_textbox();
    env.ui->arrow_manager->start_drawing();
    testing::Pointer ptr(*env.ui->canvas);
    ptr.click(env.at(2, 1));
    ptr.click(env.at(4, 2));
    ASSERT_EQ(env.ui->arrow_manager->arrows.size(), 1u);
    env.draw();
    EXPECT_EQ(env.ui->text_manager->boxes[0]->artist->axes(), &env.ax());
    EXPECT_EQ(env.ui->arrow_manager->arrows[0]->artist->axes(), &env.ax());
    EXPECT_NEAR(env.ui->arrow_manager->arrows[0]->x2, 4, 0.03);
}

}  // namespace
}  // namespace velorim::ui
