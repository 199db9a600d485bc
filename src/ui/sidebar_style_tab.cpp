// The style tab: titles and axis labels, font size and line width, curve colours with the
// palette, the colour map, visual options, axis numbers and the legend.
#include "ui/panel_tables.h"
#include "ui/sidebar_palette.h"
#include "ui/sidebar_ui.h"

namespace velorim::ui {

using namespace panel;
using controls::whole_number;

namespace {

// A text entry with its caption. The caption is stored without a colon, which _build_style_tab
// appends.
struct TitledEntry {
    const char* name;
    const char* caption;
    const char* placeholder;
};
constexpr TitledEntry TITLE_ENTRIES[] = {
    {"title_entry", "Título do gráfico", "Título"},
    {"xlabel_entry", "Eixo X", "Rótulo X"},
    {"ylabel_entry", "Eixo Y", "Rótulo Y"},
    {"zlabel_entry", "Eixo Z (3D)", "Rótulo Z"},
};

// A check box: the name it is registered under, its label and its starting state.
struct Tick {
    const char* name;
    const char* caption;
    bool ticked;
};
// The order here is the order on the page, and a new row is enough to add a check box.
constexpr Tick VISUAL_OPTIONS[] = {
    {"dark_mode", "Modo Escuro", false},
    {"show_grid", "Mostrar Grade", false},
    {"show_minor_ticks", "Marcas Secundárias nos Eixos", false},
    {"box_style", "Borda Completa (Box Style)", false},
    {"show_colorbar", "Barra de Cores (Colorbar)", true},
};
// These start ticked, so the axes carry their numbers until the user turns them off.
constexpr Tick AXIS_NUMBERS[] = {
    {"show_x_labels", "Mostrar números do Eixo X", true},
    {"show_y_labels", "Mostrar números do Eixo Y", true},
    {"show_z_labels", "Mostrar números do Eixo Z (3D)", true},
};

constexpr const char* COLOR_LIST_HINT =
    "Cores separadas por vírgula (nome ou #hex).\n"
    "Deixe vazio para usar a paleta automática.\n"
    "Ex: #2980b9, #e74c3c, green";

}  // namespace

// Fills the page from top to bottom, so the order of the calls is the order on screen. The control
// names given here are the keys for later lookups, so renaming one means changing its users too.
void SidebarUI::_build_style_tab() {
    QWidget* page = tab(QString::fromUtf8(STYLE_TAB));

    _section_header(page, "Títulos e Rótulos", ACCENT, "🏷");
    for (const TitledEntry& field : TITLE_ENTRIES) {
        // The caption is decoded from UTF-8 before the colon is joined on, so "Título do gráfico"
        // keeps its accents and reads "Título do gráfico:".
        add_caption(page, QString::fromUtf8(field.caption) + QLatin1Char(':'));
        add_entry(page, field.name, {}, field.placeholder, ui_font(11));
    }

    _section_header(page, "Fonte e Linha", GREEN, "✒");
    keep("font_size_slider", _slider_row(page, "Tamanho da Fonte", 8, 36, 28, 14, {}, whole_number(" pt")));
    keep("linewidth_slider",
         _slider_row(page, "Espessura da Linha", 0.5, 8, 31, 2.0, {}, controls::fixed_decimals(1, " px")));

    _section_header(page, "Cores das Curvas 2D", ORANGE, "🎨");
    add_hint(page, COLOR_LIST_HINT, ui_font(10));
    add_entry(page, "curve_colors_entry", {}, "blue, red, green …", mono_font(11));
    add_hint(page, "Clique para acrescentar à lista:", ui_font(10), {12, 4, 12, 2});
    // A press on a swatch goes to _append_color with the colour's text, so the palette adds to the
    // typed list instead of replacing it.
    QWidget* palette = build_palette(page, texts(PALETTE_COLORS), PALETTE_COLUMNS,
                                     [this](const QString& color) { _append_color(color); });
    // The left pad of 11 plus the grid's own margin of 1 puts the first swatch 12 pixels in, level
    // with the default Pad. Left alignment keeps the grid from being stretched across the column.
    place(page, palette, {11, 2, 11, 4}, Qt::AlignLeft);

    // In experimental mode this tab creates no "show_derivative_theo" control, so code that looks
    // it up must allow for its absence.
    if (!experimental()) {
        _section_header(page, "Derivada Teórica", PURPLE, "∂");
        add_check(page, "show_derivative_theo", "Mostrar d/dx no eixo secundário (Y2)", false);
    }

    _section_header(page, "Mapa de Cores (Colormap)", ACCENT, "🌈");
    // The starting choice is given as text, not as a position, so CMAPS can be reordered without
    // changing it.
    add_combo(page, "cmap_selector", texts(CMAPS), "viridis");

    _section_header(page, "Opções Visuais", GREEN, "🖥");
    for (const Tick& option : VISUAL_OPTIONS) add_check(page, option.name, option.caption, option.ticked);

    _section_header(page, "Visibilidade dos Eixos", ACCENT, "📊");
    for (const Tick& option : AXIS_NUMBERS) add_check(page, option.name, option.caption, option.ticked);

    _section_header(page, "Legenda", TEAL, "📋");
    add_check(page, "show_legend", "Mostrar Legenda", true);
    add_caption(page, "Posição:");
    add_combo(page, "legend_position", texts(LEGEND_POSITIONS), "best");
    // The legend has a font size of its own, starting at 10 between 6 and 28, apart from the
    // general "font_size_slider" above.
    keep("legend_fontsize_slider", _slider_row(page, "Fonte da Legenda", 6, 28, 22, 10, {}, whole_number(" pt")));
    add_check(page, "legend_frame_cb", "Exibir borda (frame)", true);
    add_check(page, "legend_shadow_cb", "Sombra", false);
}

}  // namespace velorim::ui
