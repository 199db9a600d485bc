// The analysis tab of the experimental environment, single-file part: fit model, normalisation,
// smoothing, derivative and integral, baseline, parameter box, Raman deconvolution and the
// manual baseline. The thermal-lens and batch sections follow in the same tab.
#include "ui/panel_tables.h"
#include "ui/sidebar_ui.h"

#include <QHBoxLayout>

namespace velorim::ui {

using namespace panel;

namespace {

// A minimum, so the list may grow wider, whereas the two peak widths below are handed to
// make_combo for controls sharing one row.
constexpr int FIT_LIST_MIN_WIDTH = 290;
constexpr int PEAK_COUNT_WIDTH = 65;
constexpr int PEAK_SHAPE_WIDTH = 130;

constexpr const char* RAMAN_HINT =
    "Ajusta automaticamente N picos sobre o espectro.\n"
    "Posições iniciais pela detecção automática de picos.";
constexpr const char* MANUAL_BASELINE_HINT =
    "Clique no gráfico para marcar pontos do\n"
    "background → Aplicar subtrai a spline.";

// Gives "1" up to and including RAMAN_MAX_PEAKS as text. The selector starts at "2", so the limit
// has to stay at 2 or more for that entry to exist.
QStringList peak_counts() {
    QStringList counts;
    for (int n = 1; n <= RAMAN_MAX_PEAKS; ++n) counts << QString::number(n);
    return counts;
}

}  // namespace

// Each call appends to the page, so the order of the calls is the order on screen. The string
// names are the keys by which other code finds a control, so renaming one here means changing its
// readers too.
void SidebarUI::_build_analysis_tab() {
    QWidget* page = tab(QString::fromUtf8(ANALYSIS_TAB));

    _section_header(page, "Ajuste Matemático (Fit)", ACCENT, "📈");
    add_caption(page, "Modelo de ajuste:");
    // tl_plot_average reads this same selector to choose the fit of the mean, so it serves more
    // than the single-file plot.
    add_combo(page, "fit_type", texts(FIT_MODELS), "Nenhum")->setMinimumWidth(FIT_LIST_MIN_WIDTH);
    add_button(page, "fit_report_btn", "📋  Relatório do ajuste", ACCENT, 30);
    add_check(page, "show_residuals", "Mostrar resíduos", false);

    _section_header(page, "Normalização", GREEN, "⚖");
    add_combo(page, "norm_type", texts(NORM_TYPES), "Nenhuma");

    _section_header(page, "Suavização (Smooth)", ORANGE, "〰");
    add_check(page, "apply_smooth", "Ativar Savitzky-Golay Filter", false);
    // The range 3 to 51 in 24 steps moves by (51 - 3) / 24 = 2, so the window is always odd, as a
    // centred Savitzky-Golay filter needs. The start value 11 is four steps up from 3. Changing a
    // limit or the step count alone could let even windows in.
    keep("smooth_window",
         _slider_row(page, "Intensidade (janela)", 3, 51, 24, 11, {}, controls::whole_number(" pts")));

    _section_header(page, "Cálculos sobre o Sinal", PURPLE, "∫");
    add_check(page, "show_derivative", "Mostrar Derivada  d/dx", false);
    add_check(page, "show_integral", "Mostrar Integral Acumulada", false);
    // The quick-calculation button of the graph tab looks this one up by name and invokes it.
    add_button(page, "calc_integral_btn", "∫  Calcular Área Total", PURPLE, 32, {8, 6, 8, 6});

    _section_header(page, "Correção de Baseline", RED, "📉");
    add_check(page, "apply_baseline", "Ativar Correção de Baseline", false);
    add_combo(page, "baseline_method", texts(BASELINE_METHODS), "Linear  (ponto a ponto)");
    add_hint(page, "Lambda ALS (padrão: 1e5):", ui_font(10));
    add_entry(page, "baseline_lambda", "100000", "100000", mono_font(11));

    _section_header(page, "Parâmetros e Anotações", SECTION_GRAY, "🔧");
    // The theoretical graph section keeps its box under the same name, so one sidebar should build
    // only one of the two.
    auto* params = keep("params_box", new controls::TextBox(page, "BOX="));
    params->setFont(mono_font(11));
    params->setFixedHeight(70);
    place(page, params, {12, 2, 12, 2});

    _section_header(page, "Deconvolução Raman", PURPLE, "🔬");
    add_hint(page, RAMAN_HINT, ui_font(10));
    QWidget* peaks = add_row(page, {12, 2, 12, 2}, 2);
    // Relies on add_row giving the row a QHBoxLayout; static_cast does not check it.
    auto* peak_line = static_cast<QHBoxLayout*>(peaks->layout());
    peak_line->addWidget(make_text(peaks, "Nº picos:", ui_font(11)));
    peak_line->addWidget(make_combo(peaks, "raman_n_peaks", peak_counts(), "2", PEAK_COUNT_WIDTH));
    peak_line->addSpacing(8);
    peak_line->addWidget(make_text(peaks, "Forma:", ui_font(11)));
    peak_line->addWidget(make_combo(peaks, "raman_peak_type", texts(RAMAN_PEAK_TYPES), "Lorentziano", PEAK_SHAPE_WIDTH));
    // Takes up the spare width, keeping both selectors at the left.
    peak_line->addStretch(1);
    add_button(page, "raman_deconv_btn", "🔬  Deconvolver Picos", PURPLE, 32);

    _section_header(page, "Baseline Manual", RED, "✏️");
    add_hint(page, MANUAL_BASELINE_HINT, ui_font(10));
    auto* marked = make_label(page, "manual_baseline_label", "0 pontos marcados", ui_font(10, true), ORANGE);
    place(page, marked, {12, 2, 12, 2}, Qt::AlignLeft);
    add_button_pair(page, make_button(page, "manual_baseline_btn", "✏️  Modo Marcar", RED, 32, ui_font(11, true)),
                    make_button(page, "manual_baseline_apply_btn", "✅  Aplicar", GREEN, 32, ui_font(11, true)));
    auto* clear = make_button(page, "manual_baseline_clear_btn", "🗑  Limpar Pontos", NEUTRAL, 28, ui_font(10));
    place(page, clear, {8, 2, 8, 4});

    // The thermal-lens and batch sections go below all the others because they are built last.
    _build_thermal_lens_sections(page);
    _build_batch_section(page);
}

}  // namespace velorim::ui
