// The advanced tab: the 3D view and surface settings, and in the theoretical environment the
// cross-sections, the floor projection and the 3D-to-map conversion.
#include "ui/panel_tables.h"
#include "ui/sidebar_ui.h"

#include <QHBoxLayout>

namespace velorim::ui {

using namespace panel;
using controls::fixed_decimals;
using controls::whole_number;

namespace {

// The view the workspace also falls back to. The azimuth runs past a full turn so that both the
// familiar 250 and the negative azimuths of older projects fit, one step per degree.
constexpr double INITIAL_AZIMUTH = 250;
constexpr double AZIMUTH_MIN = -180;
constexpr double AZIMUTH_MAX = 360;
constexpr int AZIMUTH_STEPS = 540;
constexpr int CROSS_LABEL_WIDTH = 30;

}  // namespace

void SidebarUI::_build_advanced_tab() {
    QWidget* page = tab(QString::fromUtf8(ADVANCED_TAB));

    _section_header(page, "Controles 3D", ACCENT, "🔷");
    add_caption(page, "Estilo 3D:");
    add_combo(page, "axis_3d_style", texts(AXIS_3D_STYLES), "Cubo Completo");
    keep("resolution_slider", _slider_row(page, "Resolução da Malha", 50, 400, 70, 200, {}, whole_number(" pts")));
    keep("alpha_slider", _slider_row(page, "Transparência Superfície", 0.0, 1.0, 20, 0.9, {}, fixed_decimals(2)));
    keep("alpha_floor_slider", _slider_row(page, "Transparência do Piso", 0.0, 1.0, 20, 0.85, {}, fixed_decimals(2)));
    keep("azim_slider",
         _slider_row(page, "Azimute (Rot. Horizontal)", AZIMUTH_MIN, AZIMUTH_MAX, AZIMUTH_STEPS, INITIAL_AZIMUTH, {},
                     whole_number("°")));
    keep("elev_slider", _slider_row(page, "Elevação (Rot. Vertical)", -90, 90, 180, 30, {}, whole_number("°")));
    if (experimental()) return;

    _section_header(page, "Cortes Transversais (3D)", ORANGE, "✂");
    add_check(page, "show_cross_sections", "Ativar Cortes Transversais", false);
    QWidget* count_row = add_row(page, {12, 4, 12, 0});
    auto* count_line = static_cast<QHBoxLayout*>(count_row->layout());
    count_line->addWidget(make_text(count_row, "Nº de cortes:", ui_font(11)));
    count_line->addStretch(1);
    auto* count_label = make_label(count_row, "_cross_lbl", "3", ui_font(11, true), ACCENT);
    count_label->setFixedWidth(CROSS_LABEL_WIDTH);
    count_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count_line->addWidget(count_label);
    auto* count = keep("cross_section_count", new controls::Slider(page, 1, 5, 4, whole_number({})));
    count->setCursor(Qt::PointingHandCursor);
    place(page, count, {12, 2, 12, 2});
    count->attach_label(count_label);
    count->set(3);
    add_caption(page, "Posições (% separadas por vírgula):");
    add_entry(page, "cross_positions", "20, 50, 80", "Ex: 20, 50, 80", mono_font(11));
    add_check(page, "show_floor_map", "Projetar distribuição no piso", true);
    _sep(page);
    add_button(page, "quick_2d_btn", "🗺  Converter 3D → Mapa 2D", ACCENT, 34);
}

}  // namespace velorim::ui
