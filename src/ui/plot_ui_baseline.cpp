// The manual baseline: marking background points with the mouse, leaving the marking with Enter,
// subtracting the line through the points from the raw columns, and forgetting the points.
#include "figure/line2d.h"
#include "plot/signal_renderers.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr const char* kMarkingHint = "  [clique para marcar baseline — Enter para sair]";
constexpr double kHintTitleFontPt = 9.0;
constexpr double kCorrectedTitleFontPt = 12.0;
constexpr double kCorrectedTitlePadPt = 8.0;

// Only 1 takes the singular; an empty list reads "0 pontos marcados".
QString count_text(std::size_t n) {
    return n == 1 ? QStringLiteral("1 ponto marcado") : QStringLiteral("%1 pontos marcados").arg(n);
}

}  // namespace

void PlotUI::show_baseline_count() {
    if (SidebarUI* s = sidebar()) {
        if (auto* label = s->control<controls::Label>("manual_baseline_label")) label->set(count_text(_baseline_pts.size()));
    }
}

// Can be called with no handler connected. The id is reset so the same connection is not released
// twice.
void PlotUI::release_baseline_handler() {
    if (_baseline_cid) canvas->disconnect_event(*_baseline_cid);
    _baseline_cid.reset();
}

// Points marked earlier are kept, so starting again adds to them.
void PlotUI::start_manual_baseline() {
    if (figure->axes().empty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Gere o gráfico antes de marcar o baseline."));
        return;
    }
    _baseline_mode = true;
    // Drops the handler of an earlier start; with two connected, one click would be recorded
    // twice.
    release_baseline_handler();
    _baseline_cid = canvas->connect_event(figure::CanvasEventType::ButtonPress,
                                          [this](const figure::CanvasEvent& e) { _baseline_click(e); });
    figure::Axes& first = *figure->axes().front();
    first.set_title(first.title() + kMarkingHint, kHintTitleFontPt, first.title_pad_pt(), first.title_bold());
    first.set_title_color(QColor("red"));
    canvas->draw_idle();
    dialogs.info(QStringLiteral("Modo Baseline Manual"),
                 QStringLiteral("Clique sobre os pontos do background no gráfico.\n"
                                "Clique em '✅ Aplicar' quando terminar."));
}

void PlotUI::_baseline_click(const figure::CanvasEvent& event) {
    // Counts only button 1 inside an axes with both data coordinates known; other clicks pass
    // without effect.
    if (!_baseline_mode || !event.inaxes || event.button != 1 || !event.xdata || !event.ydata) return;
    // Points are kept in data coordinates and in click order, with one marker in
    // `_baseline_artists` for each.
    _baseline_pts.emplace_back(*event.xdata, *event.ydata);
    _baseline_artists.push_back(plot::draw_baseline_marker(*event.inaxes, *event.xdata, *event.ydata));
    canvas->draw_idle();
    show_baseline_count();
}

void PlotUI::leave_baseline_mode() {
    _baseline_mode = false;
    release_baseline_handler();
}

// Needs the points but not the marking mode, so it also works after Enter has ended the marking.
void PlotUI::apply_manual_baseline() {
    if (busy()) return;
    if (_baseline_pts.size() < 2) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Marque ao menos 2 pontos no gráfico."));
        return;
    }
    if (_exp_file.isEmpty()) {
        dialogs.warning(QStringLiteral("Aviso"), QStringLiteral("Nenhum arquivo carregado."));
        return;
    }
    try {
        SidebarUI* s = sidebar();
        const auto [x, y] = exp_engine.get_data_xy(utf8(text(s, "col_x_selector")), utf8(text(s, "col_y_selector")));
        // Computed before anything is cleared: if it throws, the figure, the points and the
        // marking mode are unchanged.
        const std::vector<double> baseline = exp_engine.compute_manual_baseline(x, _baseline_pts);
        leave_baseline_mode();
        figure->clear();
        figure::Axes& ax = figure->add_subplot<figure::Axes>(1, 1, 0);
        plot::draw_baseline_correction(ax, x, y, baseline);
        _apply_labels(ax, s);
        // Set after the panel's labels so that this title replaces the one from the panel.
        ax.set_title("Correção de Baseline Manual", kCorrectedTitleFontPt, kCorrectedTitlePadPt);
        apply_style(ax, s);
        refresh_canvas();
        // Last on purpose: the points are used up only after the corrected curve is drawn, and a
        // failure before this keeps them for another try.
        clear_manual_baseline();
    } catch (const std::exception& e) {
        dialogs.error(QStringLiteral("Erro no Baseline Manual"), QString::fromUtf8(e.what()));
    }
}

// Also ends the marking mode, and works when nothing is marked. The markers are held by shared
// pointers, so they can still be reached here after the figure was cleared.
void PlotUI::clear_manual_baseline() {
    _baseline_pts.clear();
    leave_baseline_mode();
    for (const auto& marker : _baseline_artists) marker->remove();
    _baseline_artists.clear();
    canvas->draw_idle();
    show_baseline_count();
}

}  // namespace velorim::ui
