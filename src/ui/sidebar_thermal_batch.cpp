// The last sections of the analysis tab: averaging several thermal-lens files or the cycles of
// one recording, and the batch of samples with its table, calibration curve and stacked spectra.
#include "ui/panel_tables.h"
#include "ui/sidebar_ui.h"

#include <QHBoxLayout>
#include <QLabel>

namespace velorim::ui {

using namespace panel;

namespace {

constexpr int COLUMN_SELECTOR_WIDTH = 55;
constexpr int COUNT_ENTRY_WIDTH = 70;
constexpr int GEOMETRY_ENTRY_WIDTH = 55;
constexpr int CALIBRATION_ENTRY_WIDTH = 70;

// The line break is written by hand because add_hint leaves word wrap off.
constexpr const char* TL_HINT = "Carregue vários arquivos TL e calcule a\nmédia ponto a ponto antes do ajuste.";
constexpr const char* INTRA_HINT =
    "Calcula a média dos ciclos periódicos\ndentro do arquivo carregado (col X/Y da aba Gráfico).";
constexpr const char* BATCH_HINT =
    "Carregue VÁRIAS amostras, ajuste todas de uma vez\n"
    "e gere: tabela de parâmetros, curva de calibração\n"
    "e comparação de espectros (estilo artigo).";

// A caption-and-entry pair of the batch table settings.
struct BatchField {
    const char* caption;
    const char* name;
    const char* placeholder;
};
// The last column is a placeholder, not a value: these entries start empty and merely show an
// example of what to type.
constexpr BatchField TABLE_FIELDS[] = {
    {"Parâmetros na tabela (ex.: θ,tc — vazio=todos):", "batch_param_keys", "θ, tc"},
    {"Escala de exibição (ex.: θ:10):", "batch_param_scale", "θ:10"},
    {"Raio do feixe wₑ [m] p/ Difusividade (opcional):", "batch_beam_radius", "ex.: 35e-6"},
};

// Unlike BatchField it carries a starting value, so an entry can begin filled in.
struct GeometryField {
    const char* tag;
    const char* name;
    const char* initial;
    const char* placeholder;
};
// The names "batch_geo_m" and "batch_geo_M" differ in letter case alone, so a lookup has to stay
// case-sensitive. The second entry starts empty and shows "=m" as its placeholder.
constexpr GeometryField GEOMETRY_FIELDS[] = {
    {"m", "batch_geo_m", "1.0", ""},
    {"M", "batch_geo_M", "", "=m"},
    {"V", "batch_geo_V", "1.5", ""},
};

}  // namespace

// Used by both the lens and the batch section, each with its own pair of names, so the two choices
// of columns stay independent. The selectors start on "0" for X and "1" for Y, given as texts from
// FILE_COLUMNS.
void SidebarUI::add_column_pair(QWidget* parent, const QString& x_name, const QString& y_name) {
    QWidget* row = add_row(parent, {12, 2, 12, 2}, 4);
    auto* line = static_cast<QHBoxLayout*>(row->layout());
    line->addWidget(make_text(row, "Col X:", ui_font(11)));
    line->addWidget(make_combo(row, x_name, texts(FILE_COLUMNS), "0", COLUMN_SELECTOR_WIDTH));
    line->addSpacing(6);
    line->addWidget(make_text(row, "Col Y:", ui_font(11)));
    line->addWidget(make_combo(row, y_name, texts(FILE_COLUMNS), "1", COLUMN_SELECTOR_WIDTH));
    // The stretch at the end takes up the spare width and keeps the captions and selectors
    // together on the left.
    line->addStretch(1);
}

// Adds two sections to the page: the average over several files, then the average over cycles
// inside one file. No action is passed to the buttons here; their names are the handles by which
// they can be connected.
void SidebarUI::_build_thermal_lens_sections(QWidget* page) {
    _section_header(page, "Média — Lente Térmica", TEAL, "📊");
    add_hint(page, TL_HINT, ui_font(10));
    add_column_pair(page, "tl_col_x", "tl_col_y");
    add_button(page, "tl_add_file_btn", "➕  Adicionar Arquivo TL", TEAL, 32);
    // Left alignment leaves the label at its own width; with no alignment, place would let it fill
    // the column.
    place(page, make_label(page, "tl_files_label", "0 arquivos carregados", ui_font(10, true), TEAL), {12, 2, 12, 2},
          Qt::AlignLeft);
    add_check(page, "tl_show_std", "Mostrar banda de incerteza (±σ)", true);
    // C++ does not fix the order in which the two button arguments are evaluated, so nothing may
    // depend on which of them is created first.
    add_button_pair(page, make_button(page, "tl_average_btn", "📊  Média e Plotar", GREEN, 32, ui_font(11, true)),
                    make_button(page, "tl_clear_btn", "🗑  Limpar", NEUTRAL, 32, ui_font(10)));

    _section_header(page, "Média Intra-Arquivo (ciclos)", PURPLE, "🔁");
    // Word wrap is added on top of the written break because the second line is long for the panel
    // and has to fold to its width.
    add_hint(page, INTRA_HINT, ui_font(10))->setWordWrap(true);
    QWidget* cycles = add_row(page, {12, 2, 12, 2});
    auto* cycles_line = static_cast<QHBoxLayout*>(cycles->layout());
    cycles_line->addWidget(make_text(cycles, "Nº de ciclos (vazio=auto):", ui_font(11)));
    // Here the stretch sits between text and entry and pushes the entry to the right edge of the
    // row.
    cycles_line->addStretch(1);
    // This one count entry keeps the toolkit's default font.
    cycles_line->addWidget(make_entry(cycles, "tl_n_cycles", {}, "auto", QFont(), COUNT_ENTRY_WIDTH));
    add_check(page, "tl_intra_normalize", "Normalizar cada ciclo para [0, 1]", true);
    add_button(page, "tl_intra_btn", "🔁  Média Intra-Arquivo (ciclos)", PURPLE, 34, {8, 4, 8, 8});
    _sep(page);
}

// Follows the order of the work: choose columns and samples, set up the table, fit the batch, then
// draw the calibration curve or the stacked spectra. The last two parts have centred text headings
// instead of section headers, so they stay under the batch section.
void SidebarUI::_build_batch_section(QWidget* page) {
    _section_header(page, "Resultados Complexos (Lote)", ORANGE, "🧪");
    add_hint(page, BATCH_HINT, ui_font(10));
    add_column_pair(page, "batch_col_x", "batch_col_y");
    add_button_pair(page, make_button(page, "batch_add_btn", "➕  Adicionar Amostra(s)", ORANGE, 32, ui_font(11, true)),
                    make_button(page, "batch_clear_btn", "🗑  Limpar", NEUTRAL, 32, ui_font(10)));
    place(page, make_label(page, "batch_files_label", "0 amostra(s) no lote", ui_font(10, true), ORANGE),
          {12, 2, 12, 2}, Qt::AlignLeft);

    for (const BatchField& field : TABLE_FIELDS) {
        // These captions may be wider than the panel, so they wrap instead of being cut off or
        // forcing the column wider.
        add_caption(page, field.caption, 10)->setWordWrap(true);
        add_entry(page, field.name, {}, field.placeholder, mono_font(11));
    }
    add_check(page, "batch_avg_cycles", "Média das quedas (ciclos do chopper)", false, {12, 6, 12, 3});
    QWidget* decays = add_row(page, {12, 2, 12, 2});
    auto* decays_line = static_cast<QHBoxLayout*>(decays->layout());
    decays_line->addWidget(make_text(decays, "Nº de quedas (vazio=todas):", ui_font(10)));
    decays_line->addStretch(1);
    // Starts empty, which the caption beside it defines as taking all decays; "auto" is a
    // placeholder and not text that a reader of the entry would receive.
    decays_line->addWidget(make_entry(decays, "batch_n_cycles", {}, "auto", mono_font(11), COUNT_ENTRY_WIDTH));

    add_caption(page, "Geometria Shen Completo  (m, M, V):", 10);
    QWidget* geometry = add_row(page, {12, 2, 12, 2}, 4);
    auto* geometry_line = static_cast<QHBoxLayout*>(geometry->layout());
    // Tag and entry are added in pairs in table order. The extra spacing after each entry sets the
    // next tag apart, so a tag reads as belonging to the entry on its right.
    for (const GeometryField& field : GEOMETRY_FIELDS) {
        geometry_line->addWidget(make_text(geometry, field.tag, ui_font(11)));
        geometry_line->addWidget(
            make_entry(geometry, field.name, field.initial, field.placeholder, mono_font(11), GEOMETRY_ENTRY_WIDTH));
        geometry_line->addSpacing(4);
    }
    geometry_line->addStretch(1);
    add_check(page, "batch_square", "Painel quadrado (proporção 1:1)", false);
    add_button(page, "batch_fit_btn", "📊  Ajustar Lote + Tabela", GREEN, 34);

    // The heading is an unnamed text, since nothing needs to look it up later, and it is centred
    // by the alignment given to place.
    place(page, make_text(page, "── Curva de Calibração ──", ui_font(10, true), ACCENT), {12, 8, 12, 2},
          Qt::AlignHCenter);
    QWidget* calibration = add_row(page, {12, 2, 12, 2}, 4);
    auto* calibration_line = static_cast<QHBoxLayout*>(calibration->layout());
    calibration_line->addWidget(make_text(calibration, "Parâm.:", ui_font(11)));
    // "θ" is passed twice: first as the starting value, then as the placeholder. Clearing the
    // entry therefore still shows "θ", but in that state it is empty. The scale entry below does
    // the same with "10".
    calibration_line->addWidget(
        make_entry(calibration, "batch_calib_key", "θ", "θ", mono_font(11), CALIBRATION_ENTRY_WIDTH));
    calibration_line->addSpacing(6);
    calibration_line->addWidget(make_text(calibration, "×", ui_font(11)));
    calibration_line->addWidget(
        make_entry(calibration, "batch_calib_scale", "10", "10", mono_font(11), CALIBRATION_ENTRY_WIDTH));
    calibration_line->addStretch(1);
    add_caption(page, "Rótulos do eixo X (ex.: 1:0,1:2,1:1,2:1,0:1):", 10)->setWordWrap(true);
    // The example categories are a placeholder, so the list is empty until the user types one.
    add_entry(page, "batch_calib_cats", {}, "1:0, 1:2, 1:1, 2:1, 0:1", mono_font(11));
    add_button(page, "batch_calib_btn", "📈  Gerar Curva de Calibração", ACCENT, 32);

    place(page, make_text(page, "── Comparar Espectros ──", ui_font(10, true), PURPLE), {12, 8, 12, 2},
          Qt::AlignHCenter);
    add_check(page, "batch_normalize", "Normalizar cada espectro [0,1]", true);
    // The slider row is given a caption but no control name, so keep registers the result as
    // "batch_offset". The starting offset of 0.6 must stay within the limits 0.0 and 2.0.
    keep("batch_offset",
         _slider_row(page, "Deslocamento vertical", 0.0, 2.0, 20, 0.6, {}, controls::fixed_decimals(2)));
    // The larger bottom pad of 10 leaves room after the last control of the section.
    add_button(page, "batch_spectra_btn", "📑  Empilhar e Comparar Espectros", PURPLE, 32, {8, 4, 8, 10});
}

}  // namespace velorim::ui
