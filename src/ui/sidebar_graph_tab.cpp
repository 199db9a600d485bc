// The graph tab: what defines a figure (graph type and expression, or data file, columns and
// curve format), the axis ranges, the annotation buttons, then the mosaic section.
#include "ui/panel_tables.h"
#include "ui/sidebar_ui.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velorim::ui {

using namespace panel;
using controls::Button;

namespace {

// The separators described in these hints are only shown to the user here; no parsing happens in
// this tab.
constexpr const char* EXPRESSION_HINT = "Expressão  (';' = múltiplas curvas  |  mosaic() = grade):";
constexpr const char* MOSAIC_COMMAND_HINT =
    "  mosaic(L, C, expr1|Titulo, tipo:expr2, expr3|T|params, ...)\n"
    "  Ex: mosaic(2,2, sin(x)|Seno, cos(x), Contourf:sin(x)*cos(y), Polar:1+cos(x))";
constexpr const char* PARAMETER_HINT = "sigma=9\nA=sigma**2\nb=x*A  (usa variável x)\nBOX=Texto no gráfico";
constexpr const char* ANNOTATION_HINT =
    "Texto: duplo-clique p/ editar | arrastar p/ mover\n"
    "Seta : Clique 1=origem  Clique 2=destino\n"
    "       arrastar p/ mover | duplo-clique p/ editar";
constexpr const char* INTEGRAL_CAPTION = "∫  Calcular Área Total";
// Serves as both the only entry and the initial choice of the column selectors until real column
// names replace it.
constexpr const char* NO_COLUMN = "--";
constexpr int FILE_LABEL_WRAP = 270;
constexpr int TAG_WIDTH = 22;
constexpr int COLUMN_SELECTOR_WIDTH = 120;
constexpr int RANGE_ENTRY_WIDTH = 90;
constexpr int COLOR_ENTRY_WIDTH = 170;

// Accepts any table whose rows convert to LabelCode. The length is passed along with the pointer,
// so a label does not have to end in a zero byte.
QStringList labels_of(const auto& table) {
    QStringList list;
    for (const LabelCode& row : table) list << QString::fromUtf8(row.label.data(), static_cast<qsizetype>(row.label.size()));
    return list;
}

// The "X:" / "Y:" tag in front of a row of controls.
QLabel* axis_tag(QWidget* row, const char* text) {
    QLabel* tag = make_text(row, text, ui_font(12, true), ACCENT);
    // The fixed width makes the controls after "X:" and "Y:" start at the same position in both
    // rows.
    tag->setFixedWidth(TAG_WIDTH);
    return tag;
}

// One axis row of the range section: tag and two entries side by side.
struct RangeRow {
    // Each entry has three texts: the name it is found by, the value it starts with and the
    // placeholder shown while it is empty.
    const char* tag;
    const char* low_name;
    const char* low_initial;
    const char* low_placeholder;
    const char* high_name;
    const char* high_initial;
    const char* high_placeholder;
};
// Both axes start at -10 to 10. The initial values are text because they go straight into entry
// fields.
constexpr RangeRow RANGE_ROWS[] = {
    {"X:", "xmin", "-10", "Xmin", "xmax", "10", "Xmax"},
    {"Y:", "ymin", "-10", "Ymin", "ymax", "10", "Ymax"},
};

}  // namespace

// The first section depends on the environment, and the axis range, annotations and mosaic follow
// in both. Controls of the branch not taken do not exist, so code looking them up must allow for
// that.
void SidebarUI::_build_graph_tab() {
    QWidget* page = tab(QString::fromUtf8(GRAPH_TAB));
    if (experimental()) {
        _build_experimental_graph(page);
    } else {
        _build_theoretical_graph(page);
    }
    _build_axis_range(page);
    _build_annotations(page);
    _build_mosaic_section(page);
}

void SidebarUI::_build_theoretical_graph(QWidget* page) {
    _section_header(page, "Tipo e Expressão", GREEN, "📐");
    add_caption(page, "Tipo de Gráfico:");
    auto* graph_type = add_combo(page, "graph_type", texts(GRAPH_TYPES), "2D");
    graph_type->setFont(ui_font(12));
    // Connected after the combo is built; later picks go to _on_graph_type_changed, which this
    // function does not call itself for the initial "2D".
    connect(graph_type, &controls::ComboBox::picked, this, &SidebarUI::_on_graph_type_changed);

    auto* polar = add_check(page, "polar_degrees", "Polar em graus (0–360°)", false);
    polar->setFont(ui_font(10));

    // Word wrap is switched on for both hints so that their long lines do not force the panel
    // wider.
    add_hint(page, EXPRESSION_HINT, ui_font(10), {12, 4, 12, 0})->setWordWrap(true);
    add_hint(page, MOSAIC_COMMAND_HINT, mono_font(8), {12, 0, 12, 2})->setWordWrap(true);
    add_entry(page, "expression_entry", "sin(x)", "sin(x); cos(x)", mono_font(12));

    add_caption(page, "Parâmetros e Variáveis:", 11, false, {12, 10, 12, 0});
    add_hint(page, PARAMETER_HINT, mono_font(10));
    // Uses the same name as the box in the analysis tab, which lets code read the parameters
    // without knowing the environment.
    auto* params = keep("params_box", new controls::TextBox(page, "BOX="));
    params->setFont(mono_font(12));
    params->setFixedHeight(90);
    place(page, params, {12, 2, 12, 2});

    _sep(page);
    add_button(page, "theo_calc_integral_btn", "∫  Integral Teórica", PURPLE, 32);
}

void SidebarUI::_build_experimental_graph(QWidget* page) {
    _section_header(page, "Arquivo de Dados", ACCENT, "📂");
    auto* file_label = make_label(page, "file_label", "Nenhum arquivo carregado", ui_font(10), HINT);
    // Wrapping works together with the fixed width below: a long file name breaks into more lines
    // instead of widening the panel.
    file_label->setWordWrap(true);
    file_label->setFixedWidth(FILE_LABEL_WRAP);
    place(page, file_label, {12, 2, 12, 2}, Qt::AlignLeft);
    add_button(page, "load_data_btn", "📂  Abrir Arquivo de Dados", ACCENT, 34);

    _section_header(page, "Colunas", GREEN, "🗂");
    QWidget* columns = add_row(page, {12, 2, 12, 2});
    auto* column_line = static_cast<QHBoxLayout*>(columns->layout());
    column_line->addWidget(axis_tag(columns, "X:"));
    // Starts with the placeholder alone. The chosen text, not an index, is what tl_plot_intra
    // passes on to fetch the column.
    column_line->addWidget(make_combo(columns, "col_x_selector", {NO_COLUMN}, NO_COLUMN, COLUMN_SELECTOR_WIDTH));
    column_line->addSpacing(8);
    column_line->addWidget(axis_tag(columns, "Y:"));
    column_line->addWidget(make_combo(columns, "col_y_selector", {NO_COLUMN}, NO_COLUMN, COLUMN_SELECTOR_WIDTH));
    column_line->addStretch(1);
    add_caption(page, "Rótulo da curva:");
    add_entry(page, "legend_label", "Dados", "Ex: Amostra 1", ui_font(11));

    _section_header(page, "Formato da Curva", ORANGE, "🎨");
    // The first row of each table is also the initial choice below, so reordering a table changes
    // the default, and an empty table would make front() invalid.
    const QStringList line_styles = labels_of(LINE_STYLES);
    const QStringList markers = labels_of(MARKERS);
    add_caption(page, "Estilo de linha:");
    add_combo(page, "exp_line_style", line_styles, line_styles.front());
    add_caption(page, "Marcador:");
    add_combo(page, "exp_marker", markers, markers.front());
    // From 2 to 20 in 18 steps gives one point per step, starting at 6.
    keep("exp_marker_size", _slider_row(page, "Tamanho do marcador", 2, 20, 18, 6, {}, controls::whole_number(" pt")));
    add_caption(page, "Cor da curva (nome ou #hex):");
    QWidget* color_row = add_row(page, {12, 2, 12, 2}, 6);
    auto* color_line = static_cast<QHBoxLayout*>(color_row->layout());
    // Starts empty, with the placeholder telling the user that the palette then picks the colour.
    color_line->addWidget(make_entry(color_row, "exp_color_entry", {}, "auto (paleta)", mono_font(11), COLOR_ENTRY_WIDTH));
    // Built by hand because it needs its own font, a fixed width and an action of the sidebar
    // itself. The row is its Qt parent and so owns it.
    auto* picker = new Button(color_row, "🎨");
    style_filled(picker, DARK_BG, 30, ui_font(14), 6);
    picker->setFixedWidth(40);
    picker->setObjectName("exp_color_picker");
    picker->set_action([this] { _pick_exp_color(); });
    color_line->addWidget(picker);
    color_line->addStretch(1);

    _section_header(page, "Cálculos Rápidos", PURPLE, "⚡");
    Button* integral = add_button(page, "exp_calc_integral_btn", INTEGRAL_CAPTION, PURPLE, 32);
    // Whatever the workspace connects to the analysis tab's area button runs from here as well.
    integral->set_action([this] {
        // The other button is looked up at each click and not while building, so the order in
        // which the tabs are built does not matter. If it is missing, the click does nothing.
        if (auto* twin = control<Button>("calc_integral_btn")) twin->invoke();
    });
}

// Both rows come from RANGE_ROWS, so the two axes cannot drift apart in layout.
void SidebarUI::_build_axis_range(QWidget* page) {
    _section_header(page, "Intervalo dos Eixos", ACCENT, "📏");
    for (const RangeRow& axis : RANGE_ROWS) {
        QWidget* row = add_row(page, {12, 2, 12, 2}, 6);
        auto* line = static_cast<QHBoxLayout*>(row->layout());
        line->addWidget(axis_tag(row, axis.tag));
        line->addWidget(make_entry(row, axis.low_name, axis.low_initial, axis.low_placeholder, mono_font(12), RANGE_ENTRY_WIDTH));
        line->addWidget(make_entry(row, axis.high_name, axis.high_initial, axis.high_placeholder, mono_font(12), RANGE_ENTRY_WIDTH));
        // Absorbs the remaining width and keeps the two entries next to their tag.
        line->addStretch(1);
    }
    add_check(page, "fix_axis_window", "Fixar janela dos eixos", false);
    // Cropping applies to imported data, so the theoretical environment has no such check box.
    if (experimental()) add_check(page, "apply_limits_exp", "Recortar dados ao intervalo X", false);
}

void SidebarUI::_build_annotations(QWidget* page) {
    _section_header(page, "Anotações no Gráfico", ORANGE, "✏️");
    add_hint(page, ANNOTATION_HINT, ui_font(10));
    // The captions repeat the shortcuts listed in the file tab, so a changed key has to be updated
    // in both places.
    add_button_pair(page, make_button(page, "add_textbox_btn", "+ Texto  (Ctrl+T)", ACCENT, 34, ui_font(11, true)),
                    make_button(page, "add_arrow_btn", "↗ Seta  (Ctrl+R)", PURPLE, 34, ui_font(11, true)));
}

}  // namespace velorim::ui
