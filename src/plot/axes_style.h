#pragma once
// Dressing an axes after its drawing: title and axis labels, then the light or dark theme's
// colours, fonts, frame, grid, legend, a fixed window and tick-label visibility. On a dark figure
// every text and line of every axes (twins and colour bars too) reads in the foreground colour.
#include <QColor>
#include <optional>
#include <string>
#include <utility>

namespace velorim::figure {
class Axes;
class Figure;
}  // namespace velorim::figure

namespace velorim::plot {

struct AxesStyle {
    int font = 14;
    // Absent: left as the drawing made it.
    std::optional<std::string> title, xlabel, ylabel, zlabel;
    bool dark = false;
    // Absent: the frame as drawn; false: open frame (no top and right lines) on plain axes.
    std::optional<bool> full_frame;
    bool grid = false;
    // Minor ticks on linear axes too (log axes always have them).
    bool minor_ticks = false;
    bool legend_shown = true;
    std::string legend_position = "best";
    // Absent: font − 2.
    std::optional<int> legend_font;
    bool legend_frame = true;
    bool legend_shadow = false;
    // Plain axes only; the y window applies only together with the x window.
    std::optional<std::pair<double, double>> fixed_x, fixed_y;
    bool x_labels = true, y_labels = true, z_labels = true;
};

struct ThemeColors {
    QColor foreground;
    QColor background;
};
const ThemeColors& theme_colors(bool dark);

void apply_labels(figure::Axes& ax, const AxesStyle& style);
void apply_style(figure::Axes& ax, const AxesStyle& style);
// Only the theme's colours, for axes that get no other styling (mosaic panels), and the figure's face.
void apply_theme(figure::Axes& ax, bool dark);

}  // namespace velorim::plot
