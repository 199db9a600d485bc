/*
 * Turns the sidebar's controls into the settings of a theoretical plot. read_theoretical_figure
 * starts from the shared panel settings, adds type, parameters, expressions, window, colours and
 * cuts, and takes the look from read_axes_style. The two smaller readers can also be called alone.
 * The functions keep no state: each call reads the controls again through the panel_read helpers.
 */
#include "ui/theoretical_reading.h"

#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"

#include <cmath>

namespace velorim::ui {

namespace {

using namespace panel_read;

constexpr std::array<double, 4> DEFAULT_WINDOW{-10.0, 10.0, -10.0, 10.0};
// Same order as DEFAULT_WINDOW and as the names unpacked from bounds() in read_theoretical_figure;
// change them together.
constexpr std::array<const char*, 4> BOUND_NAMES{"xmin", "xmax", "ymin", "ymax"};
constexpr double CROSS_SECTION_WIDTH = 2.0;
constexpr double BASE_FONT_IF_MISSING = 14;

// nullopt means the control is missing, which stays distinct from a field that is there but empty.
std::optional<std::string> entry_text(const SidebarUI* s, const char* name) {
    if (!has(s, name)) return std::nullopt;
    return utf8(text(s, name));
}

// Cuts from the panel: positions in percent of the y span, as many as the count allows.
std::vector<plot::CrossSection> read_cross_sections(const SidebarUI* s, double ymin, double ymax) {
    std::vector<plot::CrossSection> cuts;
    if (!ticked(s, "show_cross_sections")) return cuts;
    // Without the slider the count is 0 and no cut is drawn.
    const int count = static_cast<int>(slider(s, "cross_section_count", 0));
    const QStringList pieces = text(s, "cross_positions").split(',');
    const double span = ymax - ymin;
    for (int i = 0; i < count && i < pieces.size(); ++i) {
        const auto p = decimal(pieces[i]);
        // The first piece that is not a number ends the list: "25,x,75" with a count of 3 gives
        // only the cut at 25 %.
        if (!p) break;
        // Only the label is cut to a whole number: 33.7 reads "Corte 33%" while the line stays at
        // 33.7 %.
        const QString label = QStringLiteral("Corte %1%").arg(static_cast<long long>(std::trunc(*p)));
        // For a window from -10 to 10, 25 % gives -10 + 20 * 25 / 100 = -5.
        cuts.push_back({ymin + span * *p / 100.0, CROSS_SECTION_WIDTH, utf8(label)});
    }
    return cuts;
}

}  // namespace

plot::AxesStyle read_axes_style(const SidebarUI* s) {
    plot::AxesStyle style;
    style.font = static_cast<int>(slider(s, "font_size_slider", BASE_FONT_IF_MISSING));
    style.title = entry_text(s, "title_entry");
    style.xlabel = entry_text(s, "xlabel_entry");
    style.ylabel = entry_text(s, "ylabel_entry");
    style.zlabel = entry_text(s, "zlabel_entry");
    style.dark = ticked(s, "dark_mode");
    // Assigned only when the control exists, like legend_font below; otherwise the default of
    // AxesStyle stands.
    if (has(s, "box_style")) style.full_frame = ticked(s, "box_style");
    style.grid = ticked(s, "show_grid");
    style.minor_ticks = ticked(s, "show_minor_ticks");
    // The third argument is the value for a panel without the control, so a legend is shown unless
    // it is switched off.
    style.legend_shown = ticked(s, "show_legend", true);
    style.legend_position = utf8(text(s, "legend_position", QStringLiteral("best")));
    if (has(s, "legend_fontsize_slider")) {
        style.legend_font = static_cast<int>(slider(s, "legend_fontsize_slider", style.font - 2));
    }
    style.legend_frame = ticked(s, "legend_frame_cb", true);
    style.legend_shadow = ticked(s, "legend_shadow_cb", false);
    if (ticked(s, "fix_axis_window")) {
        const auto x0 = decimal(text(s, "xmin"));
        const auto x1 = decimal(text(s, "xmax"));
        // A range needs both of its ends, and y is looked at only once x is complete. With x from
        // 0 to 5 and ymin unreadable, x is fixed and fixed_y stays unset; y bounds alone fix
        // nothing.
        if (x0 && x1) {
            style.fixed_x = std::pair{*x0, *x1};
            const auto y0 = decimal(text(s, "ymin"));
            const auto y1 = decimal(text(s, "ymax"));
            if (y0 && y1) style.fixed_y = std::pair{*y0, *y1};
        }
    }
    style.x_labels = ticked(s, "show_x_labels", true);
    style.y_labels = ticked(s, "show_y_labels", true);
    style.z_labels = ticked(s, "show_z_labels", true);
    return style;
}

plot::PanelSettings read_shared_panel_settings(const SidebarUI* s) {
    plot::PanelSettings p;
    p.resolution = static_cast<int>(slider(s, "resolution_slider", 200));
    p.linewidth = slider(s, "linewidth_slider", 2.0);
    p.cmap = utf8(text(s, "cmap_selector", QStringLiteral("viridis")));
    p.alpha_surface = slider(s, "alpha_slider", 0.9);
    p.alpha_floor = slider(s, "alpha_floor_slider", 0.85);
    p.azim = slider(s, "azim_slider", 250);
    p.elev = slider(s, "elev_slider", 30);
    p.style_3d = utf8(text(s, "axis_3d_style", QStringLiteral("Cubo Completo")));
    p.polar_degrees = ticked(s, "polar_degrees");
    return p;
}

plot::TheoreticalFigure read_theoretical_figure(const SidebarUI* s, const expr::ParserEngine& parser) {
    plot::TheoreticalFigure what;
    plot::PanelSettings& p = what.panel;
    // Replaces the whole struct, so it must come before the single fields below or it would wipe
    // them.
    p = read_shared_panel_settings(s);
    p.graph_type = utf8(text(s, "graph_type"));
    p.params = parser.parse_parameters(utf8(text(s, "params_box")));
    // Expressions are split at ';', which leaves the comma free for use inside one; the colours
    // below are split at ','.
    p.expressions = split_trimmed(text(s, "expression_entry"), ';');
    const auto [xmin, xmax, ymin, ymax] = bounds(s, BOUND_NAMES, DEFAULT_WINDOW);
    p.xmin = xmin;
    p.xmax = xmax;
    p.ymin = ymin;
    p.ymax = ymax;
    p.custom_colors = split_trimmed(text(s, "curve_colors_entry").trimmed(), ',');
    // Takes the same ymin and ymax as the panel, so the percentages refer to the window stored in
    // p.
    p.cross_sections = read_cross_sections(s, ymin, ymax);
    p.colorbar = ticked(s, "show_colorbar");
    p.floor_projection = ticked(s, "show_floor_map");
    p.derivative = ticked(s, "show_derivative_theo");
    what.style = read_axes_style(s);
    what.overlay = ticked(s, "overlay_mode");
    return what;
}

}  // namespace velorim::ui
