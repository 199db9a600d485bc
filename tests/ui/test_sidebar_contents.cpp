// What a new panel holds in each mode: which controls exist, their kinds, initial values,
// captions, placeholders, choices and slider ranges.
#include "test_sidebar_support.h"

#include "core/experimental/fitting/models.h"
#include "ui/panel_tables.h"
#include "ui/sidebar_ui.h"

#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace velorim::ui {
namespace {

using namespace controls;

// Says which panels must have a field. Both stands for the theoretical and the experimental panel
// alike, so a row with Both is checked twice, once on each.
enum class Mode { Both, Theo, Exp };
// The expected widget class of a field; is_kind() turns each value into a typed lookup.
enum class Kind { Entry, TextBox, Combo, Check, Slider, Button, Label, Frame };

// One expected field of the panel. A row does two jobs: its mode also says where the field must be
// missing, so Theo means present in the theoretical panel and absent from the experimental one.
struct Named {
    // Key passed to control(), which must match the panel's own spelling exactly; for example
    // batch_geo_m and batch_geo_M are two different fields.
    const char* name;
    Mode mode;
    Kind kind;
};

// Every named field of the panel, with the mode that has it.
const Named FIELDS[] = {
    {"plot_button", Mode::Both, Kind::Button}, {"overlay_mode", Mode::Both, Kind::Check},
    {"graph_type", Mode::Theo, Kind::Combo}, {"polar_degrees", Mode::Theo, Kind::Check},
    {"expression_entry", Mode::Theo, Kind::Entry}, {"params_box", Mode::Both, Kind::TextBox},
    {"theo_calc_integral_btn", Mode::Theo, Kind::Button},
    {"file_label", Mode::Exp, Kind::Label}, {"load_data_btn", Mode::Exp, Kind::Button},
    {"col_x_selector", Mode::Exp, Kind::Combo}, {"col_y_selector", Mode::Exp, Kind::Combo},
    {"legend_label", Mode::Exp, Kind::Entry}, {"exp_line_style", Mode::Exp, Kind::Combo},
    {"exp_marker", Mode::Exp, Kind::Combo}, {"exp_marker_size", Mode::Exp, Kind::Slider},
    {"exp_color_entry", Mode::Exp, Kind::Entry}, {"exp_calc_integral_btn", Mode::Exp, Kind::Button},
    {"xmin", Mode::Both, Kind::Entry}, {"xmax", Mode::Both, Kind::Entry},
    {"ymin", Mode::Both, Kind::Entry}, {"ymax", Mode::Both, Kind::Entry},
    {"fix_axis_window", Mode::Both, Kind::Check}, {"apply_limits_exp", Mode::Exp, Kind::Check},
    {"add_textbox_btn", Mode::Both, Kind::Button}, {"add_arrow_btn", Mode::Both, Kind::Button},
    {"_mosaic_toggle_lbl", Mode::Both, Kind::Label}, {"_mosaic_container", Mode::Both, Kind::Frame},
    {"mosaic_rows", Mode::Both, Kind::Combo}, {"mosaic_cols", Mode::Both, Kind::Combo},
    {"mosaic_expressions", Mode::Both, Kind::TextBox}, {"mosaic_titles", Mode::Both, Kind::TextBox},
    {"mosaic_params", Mode::Both, Kind::TextBox}, {"mosaic_share_x", Mode::Both, Kind::Check},
    {"mosaic_share_y", Mode::Both, Kind::Check}, {"mosaic_xmin", Mode::Both, Kind::Entry},
    {"mosaic_xmax", Mode::Both, Kind::Entry}, {"mosaic_button", Mode::Both, Kind::Button},
    {"mosaic_clear_btn", Mode::Both, Kind::Button},
    {"title_entry", Mode::Both, Kind::Entry}, {"xlabel_entry", Mode::Both, Kind::Entry},
    {"ylabel_entry", Mode::Both, Kind::Entry}, {"zlabel_entry", Mode::Both, Kind::Entry},
    {"font_size_slider", Mode::Both, Kind::Slider}, {"linewidth_slider", Mode::Both, Kind::Slider},
    {"curve_colors_entry", Mode::Both, Kind::Entry}, {"show_derivative_theo", Mode::Theo, Kind::Check},
    {"cmap_selector", Mode::Both, Kind::Combo}, {"dark_mode", Mode::Both, Kind::Check},
    {"show_grid", Mode::Both, Kind::Check}, {"box_style", Mode::Both, Kind::Check},
    {"show_colorbar", Mode::Both, Kind::Check}, {"show_x_labels", Mode::Both, Kind::Check},
    {"show_y_labels", Mode::Both, Kind::Check}, {"show_z_labels", Mode::Both, Kind::Check},
    {"show_legend", Mode::Both, Kind::Check}, {"legend_position", Mode::Both, Kind::Combo},
    {"legend_fontsize_slider", Mode::Both, Kind::Slider}, {"legend_frame_cb", Mode::Both, Kind::Check},
    {"legend_shadow_cb", Mode::Both, Kind::Check},
    {"axis_3d_style", Mode::Both, Kind::Combo}, {"resolution_slider", Mode::Both, Kind::Slider},
    {"alpha_slider", Mode::Both, Kind::Slider}, {"alpha_floor_slider", Mode::Both, Kind::Slider},
    {"azim_slider", Mode::Both, Kind::Slider}, {"elev_slider", Mode::Both, Kind::Slider},
    {"show_cross_sections", Mode::Theo, Kind::Check}, {"_cross_lbl", Mode::Theo, Kind::Label},
    {"cross_section_count", Mode::Theo, Kind::Slider}, {"cross_positions", Mode::Theo, Kind::Entry},
    {"show_floor_map", Mode::Theo, Kind::Check}, {"quick_2d_btn", Mode::Theo, Kind::Button},
    {"save_proj_btn", Mode::Both, Kind::Button}, {"quick_save_btn", Mode::Both, Kind::Button},
    {"load_proj_btn", Mode::Both, Kind::Button}, {"export_png", Mode::Both, Kind::Button},
    {"export_pdf", Mode::Both, Kind::Button}, {"export_data_btn", Mode::Both, Kind::Button},
    {"back_btn", Mode::Both, Kind::Button},
    {"fit_report_menu_btn", Mode::Exp, Kind::Button}, {"export_fit_btn", Mode::Exp, Kind::Button},
    {"fit_type", Mode::Exp, Kind::Combo}, {"fit_report_btn", Mode::Exp, Kind::Button},
    {"show_residuals", Mode::Exp, Kind::Check}, {"norm_type", Mode::Exp, Kind::Combo},
    {"apply_smooth", Mode::Exp, Kind::Check}, {"smooth_window", Mode::Exp, Kind::Slider},
    {"show_derivative", Mode::Exp, Kind::Check}, {"show_integral", Mode::Exp, Kind::Check},
    {"calc_integral_btn", Mode::Exp, Kind::Button}, {"apply_baseline", Mode::Exp, Kind::Check},
    {"baseline_method", Mode::Exp, Kind::Combo}, {"baseline_lambda", Mode::Exp, Kind::Entry},
    {"raman_n_peaks", Mode::Exp, Kind::Combo}, {"raman_peak_type", Mode::Exp, Kind::Combo},
    {"raman_deconv_btn", Mode::Exp, Kind::Button}, {"manual_baseline_label", Mode::Exp, Kind::Label},
    {"manual_baseline_btn", Mode::Exp, Kind::Button}, {"manual_baseline_apply_btn", Mode::Exp, Kind::Button},
    {"manual_baseline_clear_btn", Mode::Exp, Kind::Button},
    {"tl_col_x", Mode::Exp, Kind::Combo}, {"tl_col_y", Mode::Exp, Kind::Combo},
    {"tl_add_file_btn", Mode::Exp, Kind::Button}, {"tl_files_label", Mode::Exp, Kind::Label},
    {"tl_show_std", Mode::Exp, Kind::Check}, {"tl_average_btn", Mode::Exp, Kind::Button},
    {"tl_clear_btn", Mode::Exp, Kind::Button}, {"tl_n_cycles", Mode::Exp, Kind::Entry},
    {"tl_intra_normalize", Mode::Exp, Kind::Check}, {"tl_intra_btn", Mode::Exp, Kind::Button},
    {"batch_col_x", Mode::Exp, Kind::Combo}, {"batch_col_y", Mode::Exp, Kind::Combo},
    {"batch_add_btn", Mode::Exp, Kind::Button}, {"batch_clear_btn", Mode::Exp, Kind::Button},
    {"batch_files_label", Mode::Exp, Kind::Label}, {"batch_param_keys", Mode::Exp, Kind::Entry},
    {"batch_param_scale", Mode::Exp, Kind::Entry}, {"batch_beam_radius", Mode::Exp, Kind::Entry},
    {"batch_avg_cycles", Mode::Exp, Kind::Check}, {"batch_n_cycles", Mode::Exp, Kind::Entry},
    {"batch_geo_m", Mode::Exp, Kind::Entry}, {"batch_geo_M", Mode::Exp, Kind::Entry},
    {"batch_geo_V", Mode::Exp, Kind::Entry}, {"batch_square", Mode::Exp, Kind::Check},
    {"batch_fit_btn", Mode::Exp, Kind::Button}, {"batch_calib_key", Mode::Exp, Kind::Entry},
    {"batch_calib_scale", Mode::Exp, Kind::Entry}, {"batch_calib_cats", Mode::Exp, Kind::Entry},
    {"batch_calib_btn", Mode::Exp, Kind::Button}, {"batch_normalize", Mode::Exp, Kind::Check},
    {"batch_offset", Mode::Exp, Kind::Slider}, {"batch_spectra_btn", Mode::Exp, Kind::Button},
};

// Tests the kind through the typed lookup: control<T>() gives null both when the name is absent
// and when the widget is of another class, so a non-null result proves name and class together.
bool is_kind(const SidebarUI& panel, const char* name, Kind kind) {
    switch (kind) {
        case Kind::Entry: return panel.control<Entry>(name) != nullptr;
        case Kind::TextBox: return panel.control<TextBox>(name) != nullptr;
        case Kind::Combo: return panel.control<ComboBox>(name) != nullptr;
        case Kind::Check: return panel.control<CheckBox>(name) != nullptr;
        case Kind::Slider: return panel.control<Slider>(name) != nullptr;
        case Kind::Button: return panel.control<Button>(name) != nullptr;
        case Kind::Label: return panel.control<Label>(name) != nullptr;
        // Frames are looked up as plain QWidget, so this case confirms that a widget of that name
        // exists but not its concrete class.
        case Kind::Frame: return panel.control<QWidget>(name) != nullptr;
    }
    // Reached only if kind holds none of the enumerators, since each case returns. A new Kind
    // needs its own case here, or its rows will fail.
    return false;
}

// Default mosaic text of the theoretical panel, one plot per line as type:expression|title. The
// four lines fill the default grid of 2 rows by 2 columns. The closing newline is part of the
// expected value.
const char* const THEORETICAL_PANELS =
    "2D:sin(x)|Seno\n2D:cos(x)|Cosseno\nContourf:sin(x)*cos(y)|Calor 2D\n"
    "3D Superfície:sin(sqrt(x**2+y**2))|Superfície 3D\n";
// The experimental panel starts with lines that all begin with # instead of ready plots. The same
// field therefore has two rows in INITIAL_VALUES, one for each mode.
const char* const EXPERIMENTAL_PANELS =
    "# Modo experimental: use o formato\n# col_y|Título\n# ou deixe vazio para usar a coluna Y selecionada\n";

// The value a field must report straight after construction. A field whose default depends on the
// mode gets one row with Theo and one with Exp rather than a single row with Both.
struct Initial {
    const char* name;
    Mode mode;
    // The literal picks the stored type: 0 or 1 for a checkbox, a double such as 14.0 for a
    // slider, and text() for entries, text boxes and combo boxes.
    QVariant value;
};

// Decodes explicitly as UTF-8 because the expected texts hold accents, Greek letters and
// line-drawing characters. The QString then converts to the QVariant that value() is compared
// with.
QVariant text(const char* utf8) { return QString::fromUtf8(utf8); }

// Combo boxes are listed by the text they show, not by an index or internal code. Numbers typed
// into entries, such as "-10" or "100000", stay text, so "1.0" and "1" would count as different.
const Initial INITIAL_VALUES[] = {
    {"overlay_mode", Mode::Both, 0},
    {"graph_type", Mode::Theo, text("2D")}, {"polar_degrees", Mode::Theo, 0},
    {"expression_entry", Mode::Theo, text("sin(x)")}, {"params_box", Mode::Both, text("BOX=\n")},
    {"col_x_selector", Mode::Exp, text("--")}, {"col_y_selector", Mode::Exp, text("--")},
    {"legend_label", Mode::Exp, text("Dados")}, {"exp_line_style", Mode::Exp, text("Contínua   ────")},
    {"exp_marker", Mode::Exp, text("Nenhum")}, {"exp_marker_size", Mode::Exp, 6.0},
    {"exp_color_entry", Mode::Exp, text("")},
    {"xmin", Mode::Both, text("-10")}, {"xmax", Mode::Both, text("10")},
    {"ymin", Mode::Both, text("-10")}, {"ymax", Mode::Both, text("10")},
    {"fix_axis_window", Mode::Both, 0}, {"apply_limits_exp", Mode::Exp, 0},
    {"mosaic_rows", Mode::Both, text("2")}, {"mosaic_cols", Mode::Both, text("2")},
    {"mosaic_expressions", Mode::Theo, text(THEORETICAL_PANELS)},
    {"mosaic_expressions", Mode::Exp, text(EXPERIMENTAL_PANELS)},
    {"mosaic_titles", Mode::Both, text("\n")}, {"mosaic_params", Mode::Both, text("\n")},
    {"mosaic_share_x", Mode::Both, 0}, {"mosaic_share_y", Mode::Both, 0},
    {"mosaic_xmin", Mode::Both, text("-10")}, {"mosaic_xmax", Mode::Both, text("10")},
    {"title_entry", Mode::Both, text("")}, {"xlabel_entry", Mode::Both, text("")},
    {"ylabel_entry", Mode::Both, text("")}, {"zlabel_entry", Mode::Both, text("")},
    {"font_size_slider", Mode::Both, 14.0}, {"linewidth_slider", Mode::Both, 2.0},
    {"curve_colors_entry", Mode::Both, text("")}, {"show_derivative_theo", Mode::Theo, 0},
    {"cmap_selector", Mode::Both, text("viridis")},
    {"dark_mode", Mode::Both, 0}, {"show_grid", Mode::Both, 0}, {"box_style", Mode::Both, 0},
    {"show_colorbar", Mode::Both, 1}, {"show_x_labels", Mode::Both, 1}, {"show_y_labels", Mode::Both, 1},
    {"show_z_labels", Mode::Both, 1}, {"show_legend", Mode::Both, 1},
    {"legend_position", Mode::Both, text("best")}, {"legend_fontsize_slider", Mode::Both, 10.0},
    {"legend_frame_cb", Mode::Both, 1}, {"legend_shadow_cb", Mode::Both, 0},
    {"axis_3d_style", Mode::Both, text("Cubo Completo")}, {"resolution_slider", Mode::Both, 200.0},
    {"alpha_slider", Mode::Both, 0.9}, {"alpha_floor_slider", Mode::Both, 0.85},
    {"azim_slider", Mode::Both, 250.0},
    {"elev_slider", Mode::Both, 30.0},
    {"show_cross_sections", Mode::Theo, 0}, {"cross_section_count", Mode::Theo, 3.0},
    {"cross_positions", Mode::Theo, text("20, 50, 80")}, {"show_floor_map", Mode::Theo, 1},
    {"fit_type", Mode::Exp, text("Nenhum")}, {"show_residuals", Mode::Exp, 0}, {"norm_type", Mode::Exp, text("Nenhuma")},
    {"apply_smooth", Mode::Exp, 0}, {"smooth_window", Mode::Exp, 11.0},
    {"show_derivative", Mode::Exp, 0}, {"show_integral", Mode::Exp, 0}, {"apply_baseline", Mode::Exp, 0},
    {"baseline_method", Mode::Exp, text("Linear  (ponto a ponto)")},
    {"baseline_lambda", Mode::Exp, text("100000")},
    {"raman_n_peaks", Mode::Exp, text("2")}, {"raman_peak_type", Mode::Exp, text("Lorentziano")},
    {"tl_col_x", Mode::Exp, text("0")}, {"tl_col_y", Mode::Exp, text("1")}, {"tl_show_std", Mode::Exp, 1},
    {"tl_n_cycles", Mode::Exp, text("")}, {"tl_intra_normalize", Mode::Exp, 1},
    {"batch_col_x", Mode::Exp, text("0")}, {"batch_col_y", Mode::Exp, text("1")},
    {"batch_param_keys", Mode::Exp, text("")}, {"batch_param_scale", Mode::Exp, text("")},
    {"batch_beam_radius", Mode::Exp, text("")}, {"batch_avg_cycles", Mode::Exp, 0},
    {"batch_n_cycles", Mode::Exp, text("")}, {"batch_geo_m", Mode::Exp, text("1.0")},
    {"batch_geo_M", Mode::Exp, text("")}, {"batch_geo_V", Mode::Exp, text("1.5")},
    {"batch_square", Mode::Exp, 0}, {"batch_calib_key", Mode::Exp, text("θ")},
    {"batch_calib_scale", Mode::Exp, text("10")}, {"batch_calib_cats", Mode::Exp, text("")},
    {"batch_normalize", Mode::Exp, 1}, {"batch_offset", Mode::Exp, 0.6},
};

// A field name with the text it must show. PLACEHOLDERS and CAPTIONS share this type; the test
// that walks each table decides which property of the widget is read.
struct Placeholder {
    const char* name;
    const char* text;
};
// Hints of the entry fields, separate from their values: title_entry starts with an empty value
// and still shows a hint, while xmin has both the value "-10" and the hint "Xmin".
const Placeholder PLACEHOLDERS[] = {
    {"expression_entry", "sin(x); cos(x)"}, {"legend_label", "Ex: Amostra 1"}, {"exp_color_entry", "auto (paleta)"},
    {"xmin", "Xmin"}, {"xmax", "Xmax"}, {"ymin", "Ymin"}, {"ymax", "Ymax"},
    {"mosaic_xmin", "Xmin"}, {"mosaic_xmax", "Xmax"},
    {"title_entry", "Título"}, {"xlabel_entry", "Rótulo X"}, {"ylabel_entry", "Rótulo Y"},
    {"zlabel_entry", "Rótulo Z"}, {"curve_colors_entry", "blue, red, green …"},
    {"cross_positions", "Ex: 20, 50, 80"}, {"baseline_lambda", "100000"}, {"tl_n_cycles", "auto"},
    {"batch_param_keys", "θ, tc"}, {"batch_param_scale", "θ:10"}, {"batch_beam_radius", "ex.: 35e-6"},
    {"batch_n_cycles", "auto"}, {"batch_geo_M", "=m"}, {"batch_calib_key", "θ"}, {"batch_calib_scale", "10"},
    {"batch_calib_cats", "1:0, 1:2, 1:1, 2:1, 0:1"},
};

// Captions of buttons and checkboxes, and the texts of the named labels.
const Placeholder CAPTIONS[] = {
    {"plot_button", "▶  GERAR GRÁFICO  (Ctrl+G)"}, {"overlay_mode", "Sobreposição (Ctrl+A = nova curva)"},
    {"polar_degrees", "Polar em graus (0–360°)"}, {"theo_calc_integral_btn", "∫  Integral Teórica"},
    {"file_label", "Nenhum arquivo carregado"}, {"load_data_btn", "📂  Abrir Arquivo de Dados"},
    {"exp_calc_integral_btn", "∫  Calcular Área Total"}, {"fix_axis_window", "Fixar janela dos eixos"},
    {"apply_limits_exp", "Recortar dados ao intervalo X"}, {"add_textbox_btn", "+ Texto  (Ctrl+T)"},
    {"add_arrow_btn", "↗ Seta  (Ctrl+R)"}, {"_mosaic_toggle_lbl", "▶  Mosaico de Gráficos  (Ctrl+M)"},
    {"mosaic_share_x", "Compartilhar Eixo X"}, {"mosaic_share_y", "Compartilhar Eixo Y"},
    {"mosaic_button", "▶  GERAR  (Ctrl+M)"}, {"mosaic_clear_btn", "🗑 Limpar"},
    {"show_derivative_theo", "Mostrar d/dx no eixo secundário (Y2)"}, {"dark_mode", "Modo Escuro"},
    {"show_grid", "Mostrar Grade"}, {"box_style", "Borda Completa (Box Style)"},
    {"show_colorbar", "Barra de Cores (Colorbar)"}, {"show_x_labels", "Mostrar números do Eixo X"},
    {"show_y_labels", "Mostrar números do Eixo Y"}, {"show_z_labels", "Mostrar números do Eixo Z (3D)"},
    {"show_legend", "Mostrar Legenda"}, {"legend_frame_cb", "Exibir borda (frame)"}, {"legend_shadow_cb", "Sombra"},
    {"show_cross_sections", "Ativar Cortes Transversais"}, {"_cross_lbl", "3"},
    {"show_floor_map", "Projetar distribuição no piso"}, {"quick_2d_btn", "🗺  Converter 3D → Mapa 2D"},
    {"save_proj_btn", "💾  Salvar Projeto Como…"}, {"quick_save_btn", "⚡  Salvar Rápido  (Ctrl+S)"},
    {"load_proj_btn", "📂  Abrir Projeto  (Ctrl+O)"}, {"export_png", "🖼  Exportar PNG (300 DPI)  (Ctrl+P)"},
    {"export_pdf", "📄  Exportar PDF Vetorial  (Ctrl+E)"}, {"export_data_btn", "📊  Exportar dados do gráfico"},
    {"back_btn", "⬅  Voltar ao Menu Principal"},
    {"fit_report_menu_btn", "📋  Relatório do ajuste"}, {"export_fit_btn", "🧾  Exportar ajuste (CSV)…"},
    {"fit_report_btn", "📋  Relatório do ajuste"}, {"show_residuals", "Mostrar resíduos"},
    {"apply_smooth", "Ativar Savitzky-Golay Filter"}, {"show_derivative", "Mostrar Derivada  d/dx"},
    {"show_integral", "Mostrar Integral Acumulada"}, {"calc_integral_btn", "∫  Calcular Área Total"},
    {"apply_baseline", "Ativar Correção de Baseline"}, {"raman_deconv_btn", "🔬  Deconvolver Picos"},
    {"manual_baseline_label", "0 pontos marcados"}, {"manual_baseline_btn", "✏️  Modo Marcar"},
    {"manual_baseline_apply_btn", "✅  Aplicar"}, {"manual_baseline_clear_btn", "🗑  Limpar Pontos"},
    {"tl_add_file_btn", "➕  Adicionar Arquivo TL"}, {"tl_files_label", "0 arquivos carregados"},
    {"tl_show_std", "Mostrar banda de incerteza (±σ)"}, {"tl_average_btn", "📊  Média e Plotar"},
    {"tl_clear_btn", "🗑  Limpar"}, {"tl_intra_normalize", "Normalizar cada ciclo para [0, 1]"},
    {"tl_intra_btn", "🔁  Média Intra-Arquivo (ciclos)"}, {"batch_add_btn", "➕  Adicionar Amostra(s)"},
    {"batch_clear_btn", "🗑  Limpar"}, {"batch_files_label", "0 amostra(s) no lote"},
    {"batch_avg_cycles", "Média das quedas (ciclos do chopper)"}, {"batch_square", "Painel quadrado (proporção 1:1)"},
    {"batch_fit_btn", "📊  Ajustar Lote + Tabela"}, {"batch_calib_btn", "📈  Gerar Curva de Calibração"},
    {"batch_normalize", "Normalizar cada espectro [0,1]"}, {"batch_spectra_btn", "📑  Empilhar e Comparar Espectros"},
};

// Expected scale of one slider, together with the text beside it while it still has its initial
// value.
struct SliderRange {
    const char* name;
    double from, to;
    // Number of intervals, not of positions: a slider with n steps has n + 1 positions, counting
    // both ends.
    int steps;
    // Formatted initial value with its unit. It has to agree with the row of the same name in
    // INITIAL_VALUES: alpha_slider starts at 0.9 and shows "0.90".
    const char* label;
};
// The step count fixes the spacing when positions are even: resolution_slider has (400 - 50) / 70
// = 5 points per step, and azim_slider has (360 + 180) / 540 = 1 degree. An initial value need not
// lie on a position: linewidth_slider starts at 2.0, while its neighbouring positions are about
// 1.95 and 2.19.
const SliderRange SLIDERS[] = {
    {"font_size_slider", 8, 36, 28, "14 pt"},     {"linewidth_slider", 0.5, 8, 31, "2.0 px"},
    {"legend_fontsize_slider", 6, 28, 22, "10 pt"}, {"resolution_slider", 50, 400, 70, "200 pts"},
    {"alpha_slider", 0, 1, 20, "0.90"},           {"alpha_floor_slider", 0, 1, 20, "0.85"},
    {"azim_slider", -180, 360, 540, "250°"},       {"elev_slider", -90, 90, 180, "30°"},
    {"cross_section_count", 1, 5, 4, "3"},         {"exp_marker_size", 2, 20, 18, "6 pt"},
    {"smooth_window", 3, 51, 24, "11 pts"},        {"batch_offset", 0, 2, 20, "0.60"},
};

// Builds one panel per mode and shares the pair among all tests of the suite. The tests must leave
// these panels as built, because a changed tab or value would reach whichever test runs next; a
// test that needs to change something makes its own panel.
class NewPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Has to come first: Qt requires the application object to exist before any QWidget is
        // constructed.
        testing::ensure_application();
        theoretical_ = std::make_unique<SidebarUI>(nullptr, SidebarUI::THEORETICAL);
        experimental_ = std::make_unique<SidebarUI>(nullptr, SidebarUI::EXPERIMENTAL);
    }
    // Deletes the widgets as soon as the suite ends. Left alone, the static pointers would keep
    // them until static destruction at program exit.
    static void TearDownTestSuite() {
        theoretical_.reset();
        experimental_.reset();
    }
    // The panels of the modes that `mode` names.
    static std::vector<const SidebarUI*> panels(Mode mode) {
        if (mode == Mode::Theo) return {theoretical_.get()};
        if (mode == Mode::Exp) return {experimental_.get()};
        return {theoretical_.get(), experimental_.get()};
    }
    // Picks a panel that has the field, preferring the theoretical one, so fields with Both are
    // examined there only. A name unknown to the theoretical panel yields the experimental one
    // without a further check, which leaves the caller to notice a null control.
    static const SidebarUI* either(const char* name) {
        return theoretical_->control<QWidget>(name) ? theoretical_.get() : experimental_.get();
    }

    // Null outside the suite's lifetime: filled in SetUpTestSuite() and emptied in
    // TearDownTestSuite(). They are static because those two functions are static and run once for
    // the whole suite, not once per test.
    static inline std::unique_ptr<SidebarUI> theoretical_;
    static inline std::unique_ptr<SidebarUI> experimental_;
};

// Collects the captions from left to right, so comparing the result with a list checks the number
// of tabs, their wording and their order at once.
QStringList tab_captions(const SidebarUI& panel) {
    QStringList captions;
    for (int i = 0; i < panel.tabs()->count(); ++i) captions << panel.tabs()->tabText(i);
    return captions;
}

// The analysis tab comes last, which gives the four common tabs the same index in both modes.
TEST_F(NewPanel, TabsInOrderWithAnalysisOnlyWhenExperimental) {
    EXPECT_EQ(tab_captions(*theoretical_), QStringList({"Gráfico", "Estilo", "Avançado", "Arquivo"}));
    EXPECT_EQ(tab_captions(*experimental_), QStringList({"Gráfico", "Estilo", "Avançado", "Arquivo", "Análise"}));
    // The first tab must be open in a new panel. This holds only while no other test switches tabs
    // on the shared panels.
    EXPECT_EQ(theoretical_->tabs()->currentIndex(), 0);
    EXPECT_EQ(experimental_->tabs()->currentIndex(), 0);
    // The badge is found by its Qt object name and read as a QLabel, without going through
    // control().
    EXPECT_EQ(theoretical_->findChild<QLabel*>("mode_badge")->text(), "📐  Física Teórica");
    EXPECT_EQ(experimental_->findChild<QLabel*>("mode_badge")->text(), "🔬  Física Experimental");
}

TEST_F(NewPanel, EachModeHasExactlyItsControlsOfTheirKind) {
    for (const Named& field : FIELDS) {
        // Both gives true and true, Theo gives true and false, Exp gives false and true. Comparing
        // presence with these flags makes an unwanted control fail just as a missing one does.
        const bool theo = field.mode != Mode::Exp;
        const bool exp = field.mode != Mode::Theo;
        EXPECT_EQ(theoretical_->control<QWidget>(field.name) != nullptr, theo) << field.name;
        EXPECT_EQ(experimental_->control<QWidget>(field.name) != nullptr, exp) << field.name;
        // Runs only over the panels that should have the field, since is_kind() would be false for
        // an absent one.
        for (const SidebarUI* panel : panels(field.mode)) EXPECT_TRUE(is_kind(*panel, field.name, field.kind)) << field.name;
    }
    // An absent control is not a hidden one: nothing of that name exists anywhere in the panel.
    EXPECT_EQ(experimental_->findChild<QWidget*>("graph_type"), nullptr);
    EXPECT_EQ(theoretical_->findChild<QWidget*>("fit_type"), nullptr);
    // Asking for the value of an absent field gives an invalid QVariant, which callers can tell
    // apart from a real 0 or an empty text.
    EXPECT_FALSE(theoretical_->value("fit_type").isValid());
    // Here the field exists but is a combo box, so asking for it as a slider must give null rather
    // than a wrongly cast pointer.
    EXPECT_EQ(theoretical_->control<Slider>("graph_type"), nullptr);
}

TEST_F(NewPanel, InitialValues) {
    for (const Initial& initial : INITIAL_VALUES) {
        for (const SidebarUI* panel : panels(initial.mode)) {
            // The mode goes into the failure message because a row with Both is compared on two
            // panels and the field name alone would not say which one differs.
            EXPECT_EQ(panel->value(initial.name), initial.value) << panel->mode().toStdString() << " " << initial.name;
        }
    }
}

TEST_F(NewPanel, EntryPlaceholders) {
    for (const Placeholder& p : PLACEHOLDERS) {
        const auto* entry = either(p.name)->control<Entry>(p.name);
        // Stops the whole test at a missing entry, since the next line dereferences it; later rows
        // are then not examined.
        ASSERT_NE(entry, nullptr) << p.name;
        EXPECT_EQ(entry->placeholderText(), QString::fromUtf8(p.text)) << p.name;
    }
}

TEST_F(NewPanel, CaptionsAndLabelTexts) {
    for (const Placeholder& c : CAPTIONS) {
        const SidebarUI* panel = either(c.name);
        QString shown;
        // Buttons and checkboxes both derive from QAbstractButton, so one lookup covers them.
        // Labels do not, hence the second lookup. At most one of the two can match, and if neither
        // does, shown stays empty and the comparison with the non-empty caption fails.
        if (auto* button = panel->control<QAbstractButton>(c.name)) shown = button->text();
        if (auto* label = panel->control<QLabel>(c.name)) shown = label->text();
        EXPECT_EQ(shown, QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(NewPanel, SliderRangesAndValueLabels) {
    for (const SliderRange& s : SLIDERS) {
        const auto* slider = either(s.name)->control<Slider>(s.name);
        ASSERT_NE(slider, nullptr) << s.name;
        EXPECT_DOUBLE_EQ(slider->from(), s.from) << s.name;
        EXPECT_DOUBLE_EQ(slider->to(), s.to) << s.name;
        EXPECT_EQ(slider->steps(), s.steps) << s.name;
        // Guards the dereference below: each slider in the table must have a label for its value.
        ASSERT_NE(slider->value_label(), nullptr) << s.name;
        EXPECT_EQ(slider->value_label()->text(), QString::fromUtf8(s.label)) << s.name;
    }
    // The line width offers 32 positions from 0.5 to 8; the smoothing window only odd lengths.
    const auto* width = theoretical_->control<Slider>("linewidth_slider");
    EXPECT_DOUBLE_EQ(width->grid_value(0), 0.5);
    EXPECT_DOUBLE_EQ(width->grid_value(31), 8.0);
    const auto* window = experimental_->control<Slider>("smooth_window");
    // The bound is inclusive because steps() counts intervals: 24 steps give 25 positions. From 3
    // to 51 that is (51 - 3) / 24 = 2 per step, so 3, 5, 7 and so on up to 51. With 48 steps the
    // spacing would be 1 and even lengths would appear.
    for (int k = 0; k <= window->steps(); ++k) {
        const double length = window->grid_value(k);
        // Checked before the parity, which works on the rounded value: a length of 3.4 would round
        // to 3 and pass as odd.
        EXPECT_DOUBLE_EQ(length, std::round(length));
        EXPECT_EQ(static_cast<int>(std::round(length)) % 2, 1) << length;
    }
}

// Compares whole lists, order included. Where the expected list comes from a shared table, this
// shows that the combo box offers that table completely, not that the table's wording is right;
// short numeric lists are written out.
TEST_F(NewPanel, ChoiceLists) {
    struct Choices {
        const char* name;
        QStringList expected;
    };
    const Choices lists[] = {
        {"graph_type", panel::texts(GRAPH_TYPES)},     {"cmap_selector", panel::texts(CMAPS)},
        {"legend_position", panel::texts(LEGEND_POSITIONS)}, {"axis_3d_style", panel::texts(AXIS_3D_STYLES)},
        {"fit_type", panel::texts(FIT_MODELS)},         {"norm_type", panel::texts(NORM_TYPES)},
        {"baseline_method", panel::texts(BASELINE_METHODS)}, {"raman_peak_type", panel::texts(RAMAN_PEAK_TYPES)},
        {"raman_n_peaks", {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"mosaic_rows", {"1", "2", "3", "4", "5", "6"}}, {"mosaic_cols", {"1", "2", "3", "4", "5", "6"}},
        {"tl_col_x", {"0", "1", "2", "3"}},             {"tl_col_y", {"0", "1", "2", "3"}},
        {"batch_col_x", {"0", "1", "2", "3"}},          {"batch_col_y", {"0", "1", "2", "3"}},
        {"col_x_selector", {"--"}},                     {"col_y_selector", {"--"}},
    };
    for (const Choices& list : lists) {
        // The lookup result is used directly, so a name added to the table must be a combo box in
        // the panel that either() returns.
        EXPECT_EQ(either(list.name)->control<ComboBox>(list.name)->choices(), list.expected) << list.name;
    }
    QStringList line_styles, markers;
    // These rows are structs with a label member. The label is passed with its length, so the
    // conversion does not depend on a terminating null character.
    for (const LabelCode& row : LINE_STYLES) line_styles << QString::fromUtf8(row.label.data(), row.label.size());
    for (const LabelCode& row : MARKERS) markers << QString::fromUtf8(row.label.data(), row.label.size());
    EXPECT_EQ(experimental_->control<ComboBox>("exp_line_style")->choices(), line_styles);
    EXPECT_EQ(experimental_->control<ComboBox>("exp_marker")->choices(), markers);
}

TEST_F(NewPanel, FitListHasItsGroupsUnderSeparatorsOfTwentyFiveCharacters) {
    const QStringList rows = experimental_->control<ComboBox>("fit_type")->choices();
    // The total is 3 general choices, 7 group separators and 26 models. It is asserted because the
    // rest of the test splits the rows on the assumption that the first three are the general
    // choices.
    ASSERT_EQ(rows.size(), 36);
    EXPECT_EQ(rows.mid(0, 3), QStringList({"Nenhum", "Ajuste Inteligente (IA)", "Automático (Melhor Ajuste)"}));
    // Rows starting with this prefix are separators; the loop below treats all others as models.
    const QString prefix = QString::fromUtf8(FIT_SEPARATOR_PREFIX.data(), FIT_SEPARATOR_PREFIX.size());
    QStringList groups;
    int models = 0;
    QStringList catalogue;
    // Serves as a checklist: each model row found in the combo box is struck off, so whatever
    // remains at the end was never offered.
    for (const auto& entry : experimental::catalogue()) catalogue << QString::fromStdString(entry.name);
    for (const QString& row : rows.mid(3)) {
        if (!row.startsWith(prefix)) {
            ++models;
            // removeAll() returns how many entries it removed. An unknown model gives 0, and so
            // does the second appearance of a repeated row, because the first one already removed
            // the name. A name that the catalogue itself holds twice gives 2.
            EXPECT_EQ(catalogue.removeAll(row), 1) << "not a catalogue model, or listed twice: " << row.toStdString();
            continue;
        }
        // Counts code points instead of UTF-16 units, so a character outside the basic plane would
        // count once rather than twice.
        EXPECT_EQ(row.toUcs4().size(), 25) << row.toStdString();
        // Cuts the group name out of the separator: the first three characters go, then everything
        // after the last space, which is the closing line. Keeping all fields but the last, rather
        // than just the first, preserves names that contain a space, such as "Lente Térmica".
        groups << row.mid(3).section(QLatin1Char(' '), 0, -2).trimmed();
        // U+2500 is the horizontal box-drawing line, which looks much like a hyphen or dash but is
        // a different character.
        EXPECT_TRUE(row.endsWith(QChar(0x2500))) << row.toStdString();
    }
    EXPECT_EQ(groups, QStringList({"Polinomiais", "Exponenciais", "Gaussianas", "Lorentzianas", "Oscilações",
                                   "Lente Térmica", "Especiais"}));
    // Together with the empty checklist below, this ties the list to the catalogue in both
    // directions: no foreign models and none left out.
    EXPECT_EQ(models, 26);
    EXPECT_TRUE(catalogue.isEmpty()) << "catalogue models missing from the list: " << catalogue.join(", ").toStdString();
}

// Switches tabs, so it works on a panel of its own instead of the shared one. The experimental
// mode is used because it has all five tabs.
TEST_F(NewPanel, TabViewIsAsTallAsThePageShownAndTheGenerateButtonFollows) {
    SidebarUI panel(nullptr, SidebarUI::EXPERIMENTAL);
    // The scroll bar's width is added so that the content keeps its full CONTENT_WIDTH while a
    // vertical scroll bar is showing.
    panel.resize(SidebarUI::CONTENT_WIDTH + SidebarUI::SCROLLBAR_WIDTH, 950);
    // Qt lays out child widgets when their window is shown; before that, the positions and heights
    // measured below would not be meaningful.
    panel.show();
    auto* plot = panel.control<QWidget>("plot_button");
    for (int i = 0; i < panel.tabs()->count(); ++i) {
        panel.tabs()->setCurrentIndex(i);
        // Qt delivers layout requests as posted events, and no event loop is running here. Without
        // handing them out by hand, the measurements could still describe the tab shown before.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        // Tab bar and frame take the same few pixels on every tab; the rest is the page.
        const int chrome = panel.tabs()->height() - panel.tabs()->widget(i)->height();
        EXPECT_GT(chrome, 0) << i;
        EXPECT_LT(chrome, 60) << i;
        // Both values are relative to the parent widget, so the subtraction relies on the button
        // and the tab view having the same parent. QRect::bottom() is top + height - 1: a tab view
        // at 0 with height 400 ends at 399, and a button touching it at 400 gives a gap of 1. Zero
        // or less would mean overlap.
        const int gap = plot->y() - panel.tabs()->geometry().bottom();
        EXPECT_GT(gap, 0) << i;
        EXPECT_LT(gap, 30) << i;
        // Every row fits the column: nothing is squeezed below its minimum or cut at the right.
        QWidget* page = panel.tabs()->widget(i);
        // A page narrower than its minimum hint would have to squeeze or clip its rows.
        EXPECT_LE(page->minimumSizeHint().width(), page->width()) << i;
        // Converts the page's right edge to the coordinates of the scrolled content, which
        // includes the offsets of the widgets in between. mapTo() requires the content widget to
        // be an ancestor of the page.
        EXPECT_LE(page->mapTo(panel.widget(), QPoint(page->width(), 0)).x(), SidebarUI::CONTENT_WIDTH) << i;
    }
}

TEST_F(NewPanel, GenerateButtonAndOverlaySitBelowTheTabsInTheScrolledContent) {
    for (const SidebarUI* panel : panels(Mode::Both)) {
        QWidget* content = panel->widget();
        auto* plot = panel->control<QWidget>("plot_button");
        auto* overlay = panel->control<QWidget>("overlay_mode");
        // Being direct children of the content widget makes both controls scroll along with the
        // tabs.
        EXPECT_EQ(plot->parentWidget(), content);
        EXPECT_EQ(overlay->parentWidget(), content);
        // A button inside a tab page would disappear when another tab is chosen; outside the tab
        // view it stays available on each of them.
        EXPECT_FALSE(panel->tabs()->isAncestorOf(plot));
        // The shared panels are neither shown nor resized by these tests, so the content must
        // already have this width from construction.
        EXPECT_EQ(content->width(), SidebarUI::CONTENT_WIDTH);
    }
}

}  // namespace
}  // namespace velorim::ui
