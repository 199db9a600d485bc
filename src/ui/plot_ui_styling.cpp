// Dressing the main axes from the panel's style settings: title and labels, then theme colours,
// fonts, frame, grid, legend, a fixed window and tick-label visibility.
#include "figure/axes3d.h"
#include "figure/legend.h"
#include "ui/plot_ui.h"
#include "ui/plot_ui_panel.h"
#include "ui/sidebar_ui.h"

namespace velorim::ui {

namespace {

using namespace panel_read;

struct ThemeColors {
    QColor foreground;
    QColor background;
};
const ThemeColors LIGHT_THEME{QColor("black"), QColor("white")};
const ThemeColors DARK_THEME{QColor("white"), QColor("#1a1a2e")};

constexpr double BASE_FONT_IF_MISSING = 14;
constexpr double TITLE_PAD_PT = 10;
constexpr double SHOWN_GRID_ALPHA = 0.5;
constexpr double POLAR_GRID_ALPHA = 0.4;

int base_font(const SidebarUI* s) { return static_cast<int>(slider(s, "font_size_slider", BASE_FONT_IF_MISSING)); }

bool has_legend_entry(const figure::Axes& ax) {
    for (const auto& a : ax.artists()) {
        if (!a->label().empty() && a->label().front() != '_') return true;
    }
    return false;
}

}  // namespace

void PlotUI::_apply_labels(figure::Axes& ax, SidebarUI* s) {
    const int f = base_font(s);
    if (has(s, "title_entry")) ax.set_title(utf8(text(s, "title_entry")), f + 2, TITLE_PAD_PT);
    if (ax.kind() == "polar") return;
    if (has(s, "xlabel_entry")) ax.set_xlabel(utf8(text(s, "xlabel_entry")), f);
    if (has(s, "ylabel_entry")) ax.set_ylabel(utf8(text(s, "ylabel_entry")), f);
    if (auto* ax3 = dynamic_cast<figure::Axes3D*>(&ax); ax3 && has(s, "zlabel_entry")) {
        ax3->set_zlabel(utf8(text(s, "zlabel_entry")), f);
    }
}

void PlotUI::apply_style(figure::Axes& ax, SidebarUI* s) {
    const int f = base_font(s);
    const ThemeColors& theme = ticked(s, "dark_mode") ? DARK_THEME : LIGHT_THEME;
    const std::string kind = ax.kind();
    auto* ax3 = dynamic_cast<figure::Axes3D*>(&ax);

    // Title, axis names and colour-bar numbers follow the theme too: black text is unreadable on
    // the dark background.
    ax.set_title_color(theme.foreground);
    for (const auto& other : figure->axes()) {
        if (other->kind() != "colorbar") continue;
        for (figure::AxisStyle* axis : {&other->xaxis(), &other->yaxis()}) {
            axis->tick_color = theme.foreground;
            axis->label_color = theme.foreground;
        }
        for (const char* side : {"left", "right", "top", "bottom"}) other->spine(side).color = theme.foreground;
    }
    for (figure::AxisStyle* axis : {&ax.xaxis(), &ax.yaxis()}) {
        axis->axis_label_color = theme.foreground;
        axis->tick_color = theme.foreground;
        axis->label_color = theme.foreground;
        axis->label_size_pt = f - 2;
    }
    if (ax3) {
        for (int k = 0; k < 3; ++k) {
            ax3->axis_style(k).color = theme.foreground;
            ax3->axis_style(k).tick_label_size_pt = f - 2;
        }
    } else {
        for (const char* side : {"left", "right", "top", "bottom"}) ax.spine(side).color = theme.foreground;
        if (kind == "2d" && has(s, "box_style")) {
            const bool full = ticked(s, "box_style");
            ax.spine("top").visible = full;
            ax.spine("right").visible = full;
        }
    }
    ax.set_facecolor(theme.background);
    figure->set_facecolor(theme.background);

    if (ticked(s, "show_grid")) {
        ax.grid() = {true, theme.foreground, "--", ax.grid().linewidth_pt, SHOWN_GRID_ALPHA};
    } else if (kind == "polar") {
        ax.grid() = {true, theme.foreground, ":", ax.grid().linewidth_pt, POLAR_GRID_ALPHA};
    }

    if (has_legend_entry(ax)) {
        figure::LegendOptions legend;
        legend.loc = utf8(text(s, "legend_position", QStringLiteral("best")));
        legend.fontsize_pt = static_cast<int>(slider(s, "legend_fontsize_slider", f - 2));
        legend.facecolor = theme.background;
        legend.text_color = theme.foreground;
        legend.edgecolor = theme.foreground;
        legend.frameon = ticked(s, "legend_frame_cb", true);
        legend.shadow = ticked(s, "legend_shadow_cb", false);
        if (figure::legend_location_code(legend.loc) < 0) legend.loc = "best";
        figure::Legend& made = ax.legend(legend);
        made.set_visible(ticked(s, "show_legend", true));
        made.set_pickable(true);
    }

    if (kind == "2d" && ticked(s, "fix_axis_window")) {
        const auto x0 = decimal(text(s, "xmin"));
        const auto x1 = decimal(text(s, "xmax"));
        if (x0 && x1) {
            ax.set_xlim(*x0, *x1);
            const auto y0 = decimal(text(s, "ymin"));
            const auto y1 = decimal(text(s, "ymax"));
            if (y0 && y1) ax.set_ylim(*y0, *y1);
        }
    }

    if (kind != "polar") {
        ax.xaxis().labels_visible = ticked(s, "show_x_labels", true);
        ax.yaxis().labels_visible = ticked(s, "show_y_labels", true);
    }
    if (ax3) {
        ax3->axis_style(0).labels_visible = ticked(s, "show_x_labels", true);
        ax3->axis_style(1).labels_visible = ticked(s, "show_y_labels", true);
        ax3->axis_style(2).labels_visible = ticked(s, "show_z_labels", true);
    }
}

}  // namespace velorim::ui
