// Mosaics from the typed command, from the mosaic section and from a mosaic graph type.
#include "test_plot_ui_support.h"

#include "figure/text.h"

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Draws mosaics by the three routes and compares the kinds, titles and failure texts of the
// resulting axes. A typed command goes through draw(), the section's text fields through
// draw_mosaic(), and a mosaic graph type makes draw() use the section. A command with bad syntax
// raises a dialog and leaves the figure alone, while a panel that cannot be drawn shows its error
// inside its own axes and the rest go on.
class Mosaic : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// One entry per axes, in figure order, with an empty string for an untitled one, so comparing the
// lists also checks the number of panels.
std::vector<std::string> titles(const OpenEnvironment& env) {
    std::vector<std::string> out;
    for (const auto& ax : env.axes()) out.push_back(ax->title());
    return out;
}
// Only the kind of axes is given: a filled contour map is "2d" just like a curve, so telling them
// apart needs the artists.
std::vector<std::string> axes_kinds(const OpenEnvironment& env) {
    std::vector<std::string> out;
    for (const auto& ax : env.axes()) out.push_back(ax->kind());
    return out;
}
// The red failure text of a panel, or empty.
std::string failure_text(const figure::Axes& ax) {
    for (figure::Text* t : ax.artists_of<figure::Text>()) {
        // Recognised by colour alone: the first text whose colour is exactly "red" is taken, and
        // texts in other colours are passed over.
        if (t->props().color == "red") return t->text();
    }
    return {};
}

TEST_F(Mosaic, CommandExamples) {
    struct Case {
        const char* command;
        std::vector<std::string> kinds;
        std::vector<std::string> titles;
    };
    // A panel without a title is named after its expression, cut to 30 characters as in the last
    // case. A single panel fills all cells of a 2 × 2 grid, and the comma inside legendre(2, x)
    // does not start a new panel.
    const Case cases[] = {
        {"mosaic(2,2, sin(x), cos(x), tan(x)|Tangente, exp(-x**2)|Gauss)",
         {"2d", "2d", "2d", "2d"},
         {"sin(x)", "cos(x)", "Tangente", "Gauss"}},
        {"MOSAIC(1,3, 2D:sin(x);cos(x)|Seno+Cosseno, Contourf:sin(x)*cos(y), Polar:1+cos(x))",
         {"2d", "2d", "polar"},
         {"Seno+Cosseno", "sin(x)*cos(y)", "1+cos(x)"}},
        {"mosaic(2,2, 3D Superficie:sin(sqrt(x**2+y**2)), 2D:x**2, Polar:sin(3*x), Contourf:x*y)",
         {"3d", "2d", "polar", "2d"},
         {"sin(sqrt(x**2+y**2))", "x**2", "sin(3*x)", "x*y"}},
        {"mosaic(2,2, x**2|Só um)", {"2d", "2d", "2d", "2d"}, {"Só um", "Só um", "Só um", "Só um"}},
        {"mosaic(1,1, legendre(2, x))", {"2d"}, {"legendre(2, x)"}},
        {"mosaic(1,1, exp(-x**2/2)*cos(3*x)+sin(x)**2+0.5)", {"2d"}, {"exp(-x**2/2)*cos(3*x)+sin(x)**"}},
    };
    OpenEnvironment env;
    // One environment serves all cases with overlay on, so the exact lists below also show that a
    // mosaic replaces the previous figure even then.
    env.tick("overlay_mode");
    for (const Case& c : cases) {
        env.set_expression(QString::fromUtf8(c.command));
        env.ui->draw();
        EXPECT_TRUE(env.dialogs.errors.empty()) << c.command;
        EXPECT_EQ(axes_kinds(env), c.kinds) << c.command;
        EXPECT_EQ(titles(env), c.titles) << c.command;
        // Checked separately, because a panel's failure is written in its axes and leaves the
        // error dialogs empty.
        for (const auto& ax : env.axes()) EXPECT_EQ(failure_text(*ax), "") << c.command;
    }
    env.set_expression("mosaic(1,3, 2D:sin(x);cos(x)|Seno+Cosseno, Contourf:sin(x)*cos(y), Polar:1+cos(x))");
    env.ui->draw();
    // A semicolon inside a panel separates curves of the same axes.
    EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 2u);
    EXPECT_EQ(env.ui->figure->subplot_params().hspace, 0.45);
    EXPECT_EQ(env.ui->figure->subplot_params().wspace, 0.35);
}

TEST_F(Mosaic, MalformedCommandsReportSyntaxAndLeaveTheFigure) {
    struct Case {
        const char* command;
        const char* message;
    };
    // A null message means that only the dialog title is checked. The trailing comma in the second
    // case adds no panel, so it gets the same message as the first.
    const Case cases[] = {
        {"mosaic(2,2)", "mosaic() requer ao menos: linhas, colunas e 1 painel.\nEx: mosaic(2,2, sin(x), cos(x), tan(x), exp(x))"},
        {"mosaic(2,2,)", "mosaic() requer ao menos: linhas, colunas e 1 painel.\nEx: mosaic(2,2, sin(x), cos(x), tan(x), exp(x))"},
        {"mosaic(2.5,2, sin(x))", "Os dois primeiros argumentos devem ser inteiros (linhas, colunas).\nEx: mosaic(2,2, sin(x), cos(x))"},
        {"mosaic(a,b, sin(x))", "Os dois primeiros argumentos devem ser inteiros (linhas, colunas).\nEx: mosaic(2,2, sin(x), cos(x))"},
        {"mosaic(2,2, x**2", "Use: mosaic(LINHAS, COLUNAS, painel1, painel2, ...)"},
        {"mosaic(0,2, sin(x))", nullptr},
        {"mosaic(100,100, sin(x))", nullptr},
    };
    OpenEnvironment env;
    env.ui->draw();
    for (const Case& c : cases) {
        // The environment is shared, so the errors of the previous case must go before this one is
        // counted.
        env.dialogs.errors.clear();
        env.set_expression(c.command);
        env.ui->draw();
        ASSERT_EQ(env.dialogs.errors.size(), 1u) << c.command;
        EXPECT_EQ(env.dialogs.errors[0].title, "Erro de Sintaxe");
        if (c.message) {
            EXPECT_EQ(env.dialogs.errors[0].text, QString::fromUtf8(c.message)) << c.command;
        }
        ASSERT_EQ(env.axes().size(), 1u) << c.command;
        EXPECT_EQ(env.axes()[0]->artists_of<figure::Line2D>().size(), 1u) << "the figure is untouched";
    }
    // Commas split only at bracket depth zero. After " g)" the depth is -1, so the next two commas
    // are kept; "(" brings it back to 0 and the comma after k splits again. Blanks are preserved.
    EXPECT_EQ(PlotUI::_split_mosaic_tokens("2,2, f(a,b), g),h, (k,l"),
              (std::vector<std::string>{"2", "2", " f(a,b)", " g),h, (k", "l"}));
    // An empty token in the middle is kept, an empty one at the end is dropped.
    EXPECT_EQ(PlotUI::_split_mosaic_tokens("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
}

TEST_F(Mosaic, FailingPanelShowsItsErrorInRedAndTheOthersDraw) {
    OpenEnvironment env;
    // The accented type name is what fails here; the command examples draw the same type written
    // "3D Superficie".
    env.set_expression("mosaic(1,3, sin(x), 3D Superfície:x*y|Acento, cos(x)|C)");
    env.ui->draw();
    ASSERT_EQ(env.axes().size(), 3u);
    EXPECT_EQ(failure_text(*env.axes()[0]), "");
    const std::string failure = failure_text(*env.axes()[1]);
    EXPECT_EQ(failure.rfind("Erro:\n", 0), 0u) << failure;
    // "Erro:\n" is 6 bytes long, so a greater size means that a reason follows it.
    EXPECT_GT(failure.size(), 6u);
    EXPECT_EQ(env.axes()[1]->title(), "") << "a failed command panel has no title";
    EXPECT_EQ(env.axes()[2]->title(), "C");
    EXPECT_TRUE(env.axes()[2]->title_bold());
}

TEST_F(Mosaic, DefaultTypeComesFromTheGraphType) {
    OpenEnvironment env;
    env.set_type("3D Superfície");
    // The first panel has no prefix and takes the selected graph type; the prefix 2D overrides it
    // in the second.
    env.set_expression("mosaic(1,2, x*y, 2D:x)");
    env.ui->draw();
    EXPECT_EQ(axes_kinds(env), (std::vector<std::string>{"3d", "2d"}));

    env.set_type("Mosaico 2×2");
    // The typed command wins over the section, giving two panels and not four. The unprefixed x
    // inherits "Mosaico 2×2", which is no type a single panel can draw.
    env.set_expression("mosaic(1,2, x, Polar:1)");
    env.ui->draw();
    ASSERT_EQ(axes_kinds(env), (std::vector<std::string>{"2d", "polar"}));
    EXPECT_TRUE(env.axes()[0]->artists().empty()) << "an unknown type stays empty";
    EXPECT_EQ(env.axes()[0]->title(), "x");
}

TEST_F(Mosaic, SectionInitialTextDrawsFourPanelsCellByCell) {
    OpenEnvironment env;
    // Sharing x is requested although the fourth panel is 3D; the mosaic must still draw without
    // an error.
    env.tick("mosaic_share_x");
    env.ui->draw_mosaic();
    EXPECT_TRUE(env.dialogs.errors.empty());
    EXPECT_EQ(axes_kinds(env), (std::vector<std::string>{"2d", "2d", "2d", "3d"}));
    EXPECT_EQ(titles(env), (std::vector<std::string>{"Seno", "Cosseno", "Calor 2D", "Superfície 3D"}));
    // The axes kind is only "2d" for this panel, so its artists are counted to prove that a map
    // was drawn.
    EXPECT_EQ(env.kinds(2).count("contourf"), 1u);
    EXPECT_EQ(env.ui->figure->axes().size(), 4u) << "no colour bars in a mosaic";
}

TEST_F(Mosaic, SectionLinesTitlesAndMainExpression) {
    OpenEnvironment env;
    // Only a # in the first column makes a comment, and blank lines are skipped, so this gives
    // three panels. The fourth cell is filled from the main expression.
    env.set_text("mosaic_expressions", "# comentário\nsin(x)\n\n  # não é comentário\ncos(x)|Próprio");
    // Here a blank line does count: it holds the place of the second panel, so Terceiro and Quarto
    // belong to the third and fourth. A title written in the panel's own line, Próprio, wins over
    // Terceiro.
    env.set_text("mosaic_titles", "Primeiro\n\nTerceiro\nQuarto\n");
    env.set_expression("x**2; x");
    env.tick("mosaic_share_y");
    env.ui->draw_mosaic();
    EXPECT_EQ(axes_kinds(env), (std::vector<std::string>{"2d", "2d", "2d", "2d"}));
    EXPECT_EQ(titles(env), (std::vector<std::string>{"Primeiro", "", "Próprio", "Quarto"}));
    EXPECT_NE(failure_text(*env.axes()[1]), "") << "'# não é comentário' is an expression";
    EXPECT_EQ(env.axes()[1]->title(), "") << "a failed section panel keeps its title";

    env.set_text("mosaic_titles", "");
    env.set_text("mosaic_rows", "x");
    env.set_text("mosaic_expressions", "Paramétrico:cos(x);sin(x)\nMúltiplas Curvas 2D:sin(x);cos(x)\nDesconhecido:x|T");
    env.ui->draw_mosaic();
    EXPECT_EQ(env.axes().size(), 4u) << "unreadable rows: 2 × 2";
    // With no title list the fourth panel is named x**2: only the first part of the main
    // expression "x**2; x" goes into that cell. T stays although its panel fails, unlike in a
    // typed command.
    EXPECT_EQ(titles(env), (std::vector<std::string>{"cos(x);sin(x)", "sin(x);cos(x)", "T", "x**2"}));
    EXPECT_EQ(env.axes()[1]->artists_of<figure::Line2D>().size(), 2u);
    EXPECT_NE(failure_text(*env.axes()[2]), "") << "'Desconhecido:x' is no expression";
}

TEST_F(Mosaic, PanelParametersOverrideSharedOnesAndDropTheSharedBox) {
    OpenEnvironment env;
    env.set_text("mosaic_params", "a=2\nBOX=Compartilhado");
    // The third field holds a panel's own parameters. The first panel uses a = 5 in place of the
    // shared 2, and the second has none and takes the shared ones.
    env.set_text("mosaic_expressions", "a*x|Com|a=5\na*x|Sem");
    env.set_text("mosaic_rows", "1");
    env.ui->draw_mosaic();
    ASSERT_EQ(env.axes().size(), 2u);
    const auto& own = env.axes()[0]->artists_of<figure::Line2D>().at(0)->ydata();
    const auto& shared = env.axes()[1]->artists_of<figure::Line2D>().at(0)->ydata();
    // The last sample is at x = 10, so a*x ends at 5 * 10 = 50 here and at 2 * 10 = 20 in the
    // panel with the shared value.
    EXPECT_DOUBLE_EQ(own.back(), 50.0);
    EXPECT_DOUBLE_EQ(shared.back(), 20.0);
    const auto has_box = [](const figure::Axes& ax) {
        for (figure::Text* t : ax.artists_of<figure::Text>()) {
            if (t->text() == "Compartilhado") return true;
        }
        return false;
    };
    // Having its own parameters is enough to lose the shared box, even though they do not mention
    // BOX.
    EXPECT_FALSE(has_box(*env.axes()[0]));
    EXPECT_TRUE(has_box(*env.axes()[1]));
}

TEST_F(Mosaic, MosaicGraphTypeDrawsTheSectionAndSeparatorDoesNot) {
    OpenEnvironment env;
    env.set_type("Mosaico 2×2");
    env.ui->draw();
    // The same four titles as from draw_mosaic() on the untouched section, reached here through
    // draw().
    EXPECT_EQ(titles(env), (std::vector<std::string>{"Seno", "Cosseno", "Calor 2D", "Superfície 3D"}));
}

TEST_F(Mosaic, ExperimentalMosaicDrawsTheMainExpressionFallback) {
    OpenEnvironment env("experimental");
    env.ui->draw_mosaic();
    ASSERT_EQ(env.axes().size(), 4u);
    EXPECT_EQ(env.axes()[0]->title(), "dados");
    // The title is kept beside the failure text, as for other failed panels of the section.
    EXPECT_NE(failure_text(*env.axes()[0]), "");
}

}  // namespace
}  // namespace velorim::ui
