// The panel's own reactions: curve colours, the mosaic section and the graph type, labels that
// follow values set from outside, the shared area button, and reading or setting by name.
#include "test_sidebar_support.h"

#include "ui/sidebar_palette.h"
#include "ui/sidebar_ui.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace velorim::ui {
namespace {

using namespace controls;

class Panel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

// The user picks `text` from the graph type list.
void pick(ComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
}

QAbstractButton* swatch(const SidebarUI& panel, const QString& color) {
    for (auto* button : panel.findChild<QWidget*>("palette")->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == color) return button;
    }
    return nullptr;
}

TEST_F(Panel, AppendingAColourAddsCommaAndSpaceOnlyWhenNeeded) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"", "red"},
        {"   ", "red"},
        {"blue", "blue, red"},
        {"  blue  ", "blue, red"},
        {"blue,", "blue,red"},
        {"blue,   ", "blue,red"},
        {"#2980b9, black", "#2980b9, black, red"},
    };
    SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
    auto* colors = panel.control<Entry>("curve_colors_entry");
    for (const Case& c : cases) {
        colors->set(c.before);
        panel._append_color("red");
        EXPECT_EQ(colors->get(), c.after) << '"' << c.before << '"';
    }

    colors->set({});
    QTest::mouseClick(swatch(panel, "#2980b9"), Qt::LeftButton);
    QTest::mouseClick(swatch(panel, "black"), Qt::LeftButton);
    EXPECT_EQ(colors->get(), "#2980b9, black");
}

TEST_F(Panel, PaletteLeavesOutColoursItCannotPaintAndKeepsTheOtherCells) {
    QStringList picked;
    std::unique_ptr<QWidget> grid(build_palette(nullptr, {"crimson", "no-such-colour", "#12345", "teal", "#e74c3c"}, 2,
                                                [&](const QString& c) { picked << c; }));
    const auto swatches = grid->findChildren<QAbstractButton*>();
    QStringList shown;
    for (auto* s : swatches) shown << s->accessibleName();
    EXPECT_EQ(shown, QStringList({"crimson", "teal", "#e74c3c"}));

    auto* layout = static_cast<QGridLayout*>(grid->layout());
    int row = -1, column = -1, rows = 0, columns = 0;
    layout->getItemPosition(layout->indexOf(swatches.at(1)), &row, &column, &rows, &columns);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 1));  // "teal" keeps position 3
    layout->getItemPosition(layout->indexOf(swatches.at(2)), &row, &column, &rows, &columns);
    EXPECT_EQ(std::pair(row, column), std::pair(2, 0));

    QTest::mouseClick(swatches.at(1), Qt::LeftButton);
    EXPECT_EQ(picked, QStringList({"teal"}));
}

TEST_F(Panel, ExperimentalColourChooser) {
    SidebarUI panel(nullptr, SidebarUI::EXPERIMENTAL);
    auto* color = panel.control<Entry>("exp_color_entry");
    QString asked_title;
    QColor answer;
    panel.set_color_chooser([&](QWidget*, const QString& title, const QColor&) {
        asked_title = title;
        return answer;
    });

    panel._pick_exp_color();  // cancelled
    EXPECT_EQ(asked_title, "Cor da Curva Experimental");
    EXPECT_EQ(color->get(), "");

    answer = QColor(41, 128, 185);
    QTest::mouseClick(panel.findChild<QAbstractButton*>("exp_color_picker"), Qt::LeftButton);
    EXPECT_EQ(color->get(), "#2980b9");

    answer = QColor();
    panel._pick_exp_color();
    EXPECT_EQ(color->get(), "#2980b9");
}

TEST_F(Panel, MosaicSectionOpensAndClosesFromAnyPartOfItsHeader) {
    SidebarUI panel(nullptr, SidebarUI::EXPERIMENTAL);
    auto* container = panel.control<QWidget>("_mosaic_container");
    auto* title = panel.control<Label>("_mosaic_toggle_lbl");
    auto* header = panel.findChild<QWidget*>("mosaic_header");
    auto* hint = panel.findChild<QLabel*>("mosaic_header_hint");
    const QString collapsed = "▶  Mosaico de Gráficos  (Ctrl+M)";
    const QString expanded = "▼  Mosaico de Gráficos  (Ctrl+M)";

    EXPECT_FALSE(panel._mosaic_expanded());
    EXPECT_TRUE(container->isHidden());
    EXPECT_EQ(title->get(), collapsed);
    // The controls exist and hold their values while hidden.
    EXPECT_EQ(panel.value("mosaic_rows"), QVariant("2"));

    bool open = false;
    for (QWidget* part : std::initializer_list<QWidget*>{hint, title, header, hint}) {
        QTest::mouseClick(part, Qt::LeftButton, {}, QPoint(2, 2));
        open = !open;
        EXPECT_EQ(panel._mosaic_expanded(), open);
        EXPECT_EQ(container->isHidden(), !open);
        EXPECT_EQ(title->get(), open ? expanded : collapsed);
        EXPECT_EQ(hint->text(), "clique para expandir");
    }
    QTest::mouseClick(title, Qt::RightButton);
    EXPECT_FALSE(panel._mosaic_expanded());

    panel.control<Entry>("mosaic_xmin")->set("-3");
    panel._toggle_mosaic();
    panel._toggle_mosaic();
    EXPECT_EQ(panel.value("mosaic_xmin"), QVariant("-3"));
}

TEST_F(Panel, GraphTypePicksPresetTheMosaic) {
    struct Case {
        bool open_before;
        const char* picked;
        bool open_after;
        const char* rows;
        const char* cols;
    };
    const Case cases[] = {
        {false, "Mosaico 3×4", true, "3", "4"},
        {true, "Mosaico 2×2", true, "2", "2"},
        {false, "── Mosaico ──────────", false, "5", "6"},
        {true, "2D", true, "5", "6"},
        {false, "Contourf", false, "5", "6"},
    };
    for (const Case& c : cases) {
        SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
        if (c.open_before) panel._toggle_mosaic();
        panel.control<ComboBox>("mosaic_rows")->set("5");
        panel.control<ComboBox>("mosaic_cols")->set("6");
        auto* graph_type = panel.control<ComboBox>("graph_type");
        pick(graph_type, QString::fromUtf8(c.picked));
        EXPECT_EQ(panel._mosaic_expanded(), c.open_after) << c.picked;
        EXPECT_EQ(panel.value("mosaic_rows"), QVariant(c.rows)) << c.picked;
        EXPECT_EQ(panel.value("mosaic_cols"), QVariant(c.cols)) << c.picked;
        EXPECT_EQ(graph_type->get(), QString::fromUtf8(c.picked));
        EXPECT_EQ(panel.value("expression_entry"), QVariant("sin(x)"));
    }
}

TEST_F(Panel, MosaicTypesThatDoNotParseOnlyOpenTheSection) {
    for (const char* value : {"Mosaico", "Mosaico  2×3", "Mosaico 2×3×4", "Mosaico grande"}) {
        SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
        panel._on_graph_type_changed(QString::fromUtf8(value));
        EXPECT_TRUE(panel._mosaic_expanded()) << value;
        EXPECT_EQ(panel.value("mosaic_rows"), QVariant("2")) << value;
        EXPECT_EQ(panel.value("mosaic_cols"), QVariant("2")) << value;
    }
    SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
    panel._on_graph_type_changed("Mosaico 1x3");
    EXPECT_EQ(panel.value("mosaic_rows"), QVariant("1"));
    EXPECT_EQ(panel.value("mosaic_cols"), QVariant("3"));
}

TEST_F(Panel, GraphTypeSetFromOutsideOrTypedHasNoReaction) {
    SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
    auto* graph_type = panel.control<ComboBox>("graph_type");
    EXPECT_TRUE(panel.set_value("graph_type", "Mosaico 3×3"));
    EXPECT_FALSE(panel._mosaic_expanded());

    graph_type->lineEdit()->clear();
    QTest::keyClicks(graph_type->lineEdit(), "Mosaico 2×4");
    QTest::keyClick(graph_type->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(panel._mosaic_expanded());
    EXPECT_EQ(graph_type->get(), "Mosaico 2×4");
    EXPECT_EQ(panel.value("mosaic_rows"), QVariant("2"));
}

TEST_F(Panel, LabelsFollowSliderValuesSetFromOutside) {
    SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
    struct Case {
        const char* name;
        QVariant value;
        const char* label;
    };
    const Case cases[] = {
        {"font_size_slider", 20.0, "20 pt"},   {"linewidth_slider", 3.5, "3.5 px"},
        {"azim_slider", -45.0, "-45°"},        {"elev_slider", -0.5, "0°"},
        {"alpha_slider", 0.25, "0.25"},        {"cross_section_count", 2.0, "2"},
        {"resolution_slider", 1000.0, "400 pts"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(panel.set_value(c.name, c.value)) << c.name;
        EXPECT_EQ(panel.control<Slider>(c.name)->value_label()->text(), QString::fromUtf8(c.label)) << c.name;
    }

    auto* cuts = panel.control<Slider>("cross_section_count");
    QTest::keyClick(cuts, Qt::Key_End);
    EXPECT_EQ(panel.control<Label>("_cross_lbl")->get(), "5");
    EXPECT_EQ(panel.value("cross_section_count"), QVariant(5.0));
}

TEST_F(Panel, SettingByNameKeepsRefusedValuesOut) {
    SidebarUI panel(nullptr, SidebarUI::EXPERIMENTAL);
    EXPECT_FALSE(panel.set_value("font_size_slider", "20"));
    EXPECT_EQ(panel.value("font_size_slider"), QVariant(14.0));
    EXPECT_FALSE(panel.set_value("graph_type", "2D"));
    EXPECT_FALSE(panel.set_value("load_data_btn", "x"));
    EXPECT_FALSE(panel.value("load_data_btn").isValid());

    // Texts are kept as given, list member or not.
    EXPECT_TRUE(panel.set_value("exp_line_style", "tracejado?"));
    EXPECT_EQ(panel.value("exp_line_style"), QVariant("tracejado?"));
    EXPECT_TRUE(panel.set_value("tl_col_y", "7"));
    EXPECT_EQ(panel.value("tl_col_y"), QVariant("7"));
    EXPECT_TRUE(panel.set_value("params_box", "BOX=\n"));
    EXPECT_EQ(panel.value("params_box"), QVariant("BOX=\n\n"));
    EXPECT_TRUE(panel.set_value("show_integral", true));
    EXPECT_EQ(panel.value("show_integral"), QVariant(1));
}

TEST_F(Panel, BuildersOfSectionTitlesAndSliderRows) {
    SidebarUI panel(nullptr, SidebarUI::THEORETICAL);
    std::unique_ptr<QWidget> column(panel::make_column(nullptr));
    const auto title_of = [](QFrame* strip) { return strip->findChild<QLabel*>("section_title")->text(); };
    EXPECT_EQ(title_of(panel._section_header(column.get(), "Legenda", panel::TEAL, "📋")), "📋  Legenda");
    EXPECT_EQ(title_of(panel._section_header(column.get(), "Legenda")), "Legenda");

    Slider* plain = panel._slider_row(column.get(), "Teste", 0, 10, 20, 2.0, " px");
    EXPECT_EQ(plain->value_label()->text(), "2.0 px");
    plain->set(7.24);
    EXPECT_EQ(plain->value_label()->text(), "7.2 px");
}

TEST_F(Panel, EmojiCaptionsAskForTheColourEmojiFont) {
    struct Case {
        const char* caption;
        bool emoji;
    };
    const Case cases[] = {
        {"📐  Física Teórica", true}, {"✏️  Modo Marcar", true},  {"⚛  VELORIM  v5.4", true},
        {"⬅  Voltar ao Menu Principal", true}, {"〰", true},     {"⌨", true},
        {"▶  GERAR GRÁFICO  (Ctrl+G)", false}, {"∫  Calcular Área Total", false},
        {"↗ Seta  (Ctrl+R)", false}, {"Contínua   ────", false}, {"Triângulo ▲", false},
    };
    for (const Case& c : cases) EXPECT_EQ(panel::carries_emoji(QString::fromUtf8(c.caption)), c.emoji) << c.caption;

    SidebarUI panel(nullptr, SidebarUI::EXPERIMENTAL);
    EXPECT_TRUE(panel.control<QWidget>("load_data_btn")->font().families().contains("Noto Color Emoji"));
    EXPECT_FALSE(panel.control<QWidget>("plot_button")->font().families().contains("Noto Color Emoji"));
}

TEST_F(Panel, BothAreaButtonsRunTheActionOfTheAnalysisOne) {
    SidebarUI panel(nullptr, SidebarUI::EXPERIMENTAL);
    QStringList ran;
    QTest::mouseClick(panel.control<Button>("exp_calc_integral_btn"), Qt::LeftButton);  // nothing connected yet
    panel.control<Button>("calc_integral_btn")->set_action([&] { ran << "area"; });
    QTest::mouseClick(panel.control<Button>("exp_calc_integral_btn"), Qt::LeftButton);
    QTest::mouseClick(panel.control<Button>("calc_integral_btn"), Qt::LeftButton);
    EXPECT_EQ(ran, QStringList({"area", "area"}));
}

}  // namespace
}  // namespace velorim::ui
