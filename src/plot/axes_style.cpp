/*
 * Writes an AxesStyle onto an axes and its figure after the artists exist. One colouring helper
 * serves both the full styling and the theme-only call, and the axes' kind or a cast to Axes3D
 * decides which settings reach polar, 3D and plain axes. Title and axis names are set by a
 * separate call, which the full styling does not make. The legend depends on the labels already
 * present, so curves must be drawn before styling.
 */
#include "plot/axes_style.h"

#include "figure/axes3d.h"
#include "figure/figure.h"
#include "figure/legend.h"

namespace velorim::plot {

namespace {

const ThemeColors LIGHT_THEME{QColor("black"), QColor("white")};
const ThemeColors DARK_THEME{QColor("white"), QColor("#1a1a2e")};

constexpr double TITLE_PAD_PT = 10;
constexpr double SHOWN_GRID_ALPHA = 0.5;
constexpr double POLAR_GRID_ALPHA = 0.4;
constexpr std::array<const char*, 4> SPINES{"left", "right", "top", "bottom"};

bool has_legend_entry(const figure::Axes& ax) {
    for (const auto& a : ax.artists()) {
        // The empty test must come first, since front() on an empty string is undefined. A label
        // such as "_fit" does not count, while "fit" does.
        if (!a->label().empty() && a->label().front() != '_') return true;
    }
    return false;
}

// Ticks, numbers, axis names, frame lines and title of one axes in the foreground colour.
void colour_texts_and_lines(figure::Axes& ax, const QColor& fg) {
    ax.set_title_color(fg);
    for (figure::AxisStyle* axis : {&ax.xaxis(), &ax.yaxis()}) {
        axis->axis_label_color = fg;
        axis->tick_color = fg;
        axis->label_color = fg;
    }
    // 3D axes take the colour on three axis styles; all other kinds, polar included, take it on
    // the four named spines.
    if (auto* ax3 = dynamic_cast<figure::Axes3D*>(&ax)) {
        for (int k = 0; k < 3; ++k) ax3->axis_style(k).color = fg;
    } else {
        for (const char* side : SPINES) ax.spine(side).color = fg;
    }
}

}  // namespace

const ThemeColors& theme_colors(bool dark) { return dark ? DARK_THEME : LIGHT_THEME; }

void apply_labels(figure::Axes& ax, const AxesStyle& style) {
    const int f = style.font;
    // The title is two points above the base font, so the default 14 gives 16.
    if (style.title) ax.set_title(*style.title, f + 2, TITLE_PAD_PT);
    if (ax.kind() == "polar") return;
    if (style.xlabel) ax.set_xlabel(*style.xlabel, f);
    if (style.ylabel) ax.set_ylabel(*style.ylabel, f);
    if (auto* ax3 = dynamic_cast<figure::Axes3D*>(&ax); ax3 && style.zlabel) ax3->set_zlabel(*style.zlabel, f);
}

void apply_theme(figure::Axes& ax, bool dark) {
    const ThemeColors& theme = theme_colors(dark);
    colour_texts_and_lines(ax, theme.foreground);
    ax.set_facecolor(theme.background);
    ax.figure().set_facecolor(theme.background);
}

void apply_style(figure::Axes& ax, const AxesStyle& s) {
    const int f = s.font;
    const ThemeColors& theme = theme_colors(s.dark);
    const std::string kind = ax.kind();
    auto* ax3 = dynamic_cast<figure::Axes3D*>(&ax);

    // The axes beside this one (colour bars, the derivative's twin) share its theme.
    for (const auto& other : ax.figure().axes()) {
        if (other.get() != &ax) colour_texts_and_lines(*other, theme.foreground);
    }
    colour_texts_and_lines(ax, theme.foreground);
    for (figure::AxisStyle* axis : {&ax.xaxis(), &ax.yaxis()}) axis->label_size_pt = f - 2;
    if (ax3) {
        for (int k = 0; k < 3; ++k) ax3->axis_style(k).tick_label_size_pt = f - 2;
    } else if (kind == "2d" && s.full_frame) {
        // The condition above asks whether the option is present, not whether it is true, so an
        // explicit false gets here and hides both lines.
        ax.spine("top").visible = *s.full_frame;
        ax.spine("right").visible = *s.full_frame;
    }
    ax.set_facecolor(theme.background);
    ax.figure().set_facecolor(theme.background);

    if (s.grid) {
        // The current line width is read back and kept. When no grid is asked for, polar axes
        // still get a dotted one and other axes keep the grid they had.
        ax.grid() = {true, theme.foreground, "--", ax.grid().linewidth_pt, SHOWN_GRID_ALPHA};
    } else if (kind == "polar") {
        ax.grid() = {true, theme.foreground, ":", ax.grid().linewidth_pt, POLAR_GRID_ALPHA};
    }

    if (has_legend_entry(ax)) {
        figure::LegendOptions legend;
        // A negative code marks a position the legend does not know, which falls back to "best".
        legend.loc = figure::legend_location_code(s.legend_position) < 0 ? "best" : s.legend_position;
        legend.fontsize_pt = s.legend_font.value_or(f - 2);
        legend.facecolor = theme.background;
        legend.text_color = theme.foreground;
        legend.edgecolor = theme.foreground;
        legend.frameon = s.legend_frame;
        legend.shadow = s.legend_shadow;
        figure::Legend& made = ax.legend(legend);
        // The legend is built even when it is to be hidden; only its visibility differs.
        made.set_visible(s.legend_shown);
        made.set_pickable(true);
    }

    if (kind == "2d" && s.fixed_x) {
        ax.set_xlim(s.fixed_x->first, s.fixed_x->second);
        if (s.fixed_y) ax.set_ylim(s.fixed_y->first, s.fixed_y->second);
    }

    if (kind == "2d" && s.minor_ticks) {
        ax.xaxis().minor_visible = true;
        ax.yaxis().minor_visible = true;
    }

    if (kind != "polar") {
        ax.xaxis().labels_visible = s.x_labels;
        ax.yaxis().labels_visible = s.y_labels;
    }
    if (ax3) {
        ax3->axis_style(0).labels_visible = s.x_labels;
        ax3->axis_style(1).labels_visible = s.y_labels;
        ax3->axis_style(2).labels_visible = s.z_labels;
    }
}

}  // namespace velorim::plot
