// A drawing that fails leaves the previous figure whole: on the canvas, in the figure the
// exports read, and in the exported file.
#include "test_plot_ui_support.h"

#include "figure/line2d.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Draws a good cos(x), records the canvas pixels and the exported PNG, then attempts a drawing
// that must fail and compares both again. The axes are inspected as well, so the screen, the
// figure in memory and the export are each shown to be unchanged. The overlay test covers the same
// rule when new curves would be added to a figure instead of replacing it.
class FailedDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The fixed size gives both grabs the same dimensions; without it a layout change alone could make
// the images differ.
QImage canvas_image(const OpenEnvironment& env) {
    env.ui->canvas->resize(500, 350);
    return env.ui->canvas->grab().toImage();
}

QByteArray exported_png(OpenEnvironment& env, const QString& path) {
    env.dialogs.save_answer = path;
    env.ui->save_png();
    QFile file(path);
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns void.
    // If the file cannot be opened, the result is an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST_F(FailedDraw, ThePreviousFigureStaysOnScreenAndInTheExport) {
    struct Case {
        const char* type;
        const char* expression;
        const char* colours;
        const char* message_start;  // of the dialog text
    };
    // The roots and logarithms here have negative arguments for every real x, so no point can be
    // plotted. In the colour case the first name is valid and the second is not.
    const Case cases[] = {
        {"2D", "sin(x", "", "Falha ao desenhar"},
        {"2D", "  ;  ", "", "Nada para desenhar: a expressão está vazia."},
        {"2D", "sqrt(-1-x**2)", "", "Nada para desenhar: "},
        {"2D", "log(-1-x**2); sqrt(-2-x**2)", "", "Nada para desenhar: "},
        {"Polar", "sqrt(-2-x**2)", "", "Nada para desenhar: "},
        {"Paramétrico", "sqrt(-1-x**2); x", "", "Nada para desenhar: "},
        {"Contour", "sqrt(-1-x**2-y**2)", "", "Nada para desenhar: "},
        {"3D Superfície", "log(-1-x**2)", "", "Nada para desenhar: "},
        {"Campo Vetorial", "sqrt(-1-x**2); y", "", "Nada para desenhar: "},
        {"2D", "sin(x); cos(x)", "blue, verde-musgo", "Falha ao desenhar"},
        {"Contourf", "x*y+", "", "Falha ao desenhar"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // A new environment per case keeps the error count below at exactly the one failed draw.
        OpenEnvironment env;
        env.set_expression("cos(x)");
        env.ui->draw();
        ASSERT_TRUE(env.dialogs.errors.empty());
        const QImage screen_before = canvas_image(env);
        const QByteArray png_before = exported_png(env, dir.filePath("before.png"));

        env.set_type(c.type);
        env.set_expression(c.expression);
        env.set_text("curve_colors_entry", c.colours);
        env.ui->draw();
        ASSERT_EQ(env.dialogs.errors.size(), 1u) << c.expression;
        EXPECT_EQ(env.dialogs.errors[0].title, "Erro na Plotagem");
        EXPECT_TRUE(env.dialogs.errors[0].text.startsWith(QString::fromUtf8(c.message_start)))
            << c.expression << ": " << env.dialogs.errors[0].text.toStdString();

        ASSERT_EQ(env.axes().size(), 1u) << c.expression;
        const auto lines = env.axes()[0]->artists_of<figure::Line2D>();
        ASSERT_EQ(lines.size(), 1u) << c.expression;
        EXPECT_EQ(lines[0]->label(), "cos(x)");
        EXPECT_EQ(canvas_image(env), screen_before) << c.expression;
        EXPECT_EQ(exported_png(env, dir.filePath("after.png")), png_before) << c.expression;
    }
}

TEST_F(FailedDraw, OverlayKeepsTheFirstDrawingAndAddsNothing) {
    OpenEnvironment env;
    env.set_expression("cos(x)");
    env.ui->draw();
    env.tick("overlay_mode");
    // A valid curve comes before the broken one: if curves were added as they were evaluated,
    // sin(x) would remain and the count would be 2.
    env.set_expression("sin(x); tan(x; x");
    env.ui->draw();
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    ASSERT_EQ(env.axes().size(), 1u);
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 1u);
}

}  // namespace
}  // namespace velorim::ui
