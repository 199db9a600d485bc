#pragma once
// One theoretical panel: a graph type, its expressions and the settings its renderer needs, drawn
// in two halves. `evaluate_panel` computes every sample (no figure, safe on a worker thread) and
// refuses what cannot be drawn; `draw_panel` turns the samples into artists on prepared axes.
// So a panel that fails has touched no figure, and many panels can be evaluated at once.
#include "core/expr/parameter_map.h"
#include "plot/plot_engine.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velorim::figure {
class Axes;
}

namespace velorim::plot {

struct PanelSettings {
    std::string graph_type = "2D";
    std::vector<std::string> expressions;
    expr::ParameterMap params;
    double xmin = -10.0, xmax = 10.0, ymin = -10.0, ymax = 10.0;
    int resolution = 200;
    double linewidth = 2.0;
    std::string cmap = "viridis";
    double alpha_surface = 0.9;
    double alpha_floor = 0.85;
    double azim = 250.0;
    double elev = 30.0;
    std::string style_3d = "Cubo Completo";
    std::vector<std::string> custom_colors;
    std::vector<CrossSection> cross_sections;
    bool colorbar = false;
    bool floor_projection = false;
    bool derivative = false;
    bool polar_degrees = false;
    // Mosaic panels get no colour bar, derivative axis, floor projection, cross sections or user colours.
    bool mosaic_mode = false;
};

enum class PanelAxesKind { plain, polar, surface };
PanelAxesKind panel_axes_kind(const std::string& graph_type);

struct PanelSamples {
    std::variant<std::monostate, CurveSamples, GridSamples, FieldSamples> main;
    // The derivative of each 2D curve, for the secondary axis.
    std::optional<CurveSamples> derivative;
};

// Throws velorim::Error with the user's message: evaluation failures, an unknown colour, and
// NothingToDraw ("Nada para desenhar: …") for a 2D panel without an expression or a window where no value is finite.
// A graph type no renderer knows gives no samples and draws nothing.
PanelSamples evaluate_panel(const PlotEngine& engine, const PanelSettings& panel);

// Adds the panel's artists to `ax` (of the kind panel_axes_kind names); colour bars and the
// derivative axis go to ax's figure.
void draw_panel(const PlotEngine& engine, figure::Axes& ax, const PanelSettings& panel, PanelSamples samples);

}  // namespace velorim::plot
