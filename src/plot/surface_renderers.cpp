/*
 * Draws a sampled z = f(x, y) grid as a 3D surface, with an optional floor and cross-section
 * lines. The expression entry point samples first and hands the grid to the drawing method, which
 * also accepts a grid sampled earlier. One colour normalisation, taken from the full grid, serves
 * both the surface and its floor. The Wigner style brings its own floor, arrow axes and limits;
 * the other styles take a denser path with an optional contour projection. Cross-sections and the
 * text box follow for every style.
 */
#include "plot/plot_engine.h"

#include "figure/art3d.h"
#include "figure/axes3d.h"
#include "figure/surface3d.h"
#include "plot/grid_values.h"
#include "plot/surface_parts.h"

namespace velorim::plot {

namespace {

constexpr std::size_t kMaxSurfaceLines = 50;
constexpr double kWignerSurfaceZorder = 4.0;
// The floor projection of the other styles uses as many bands as the Wigner floor.
constexpr int kFloorProjectionLevels = 15;
constexpr double kCrossSectionZorder = 10.0;
// The arrow axes of the Wigner floor.
constexpr double kAxisArrowWidth = 1.5;
constexpr double kAxisArrowHeadPt = 7.0;
constexpr const char* kAxisArrowHead = ">";
constexpr double kAxisLabelPt = 18.0;
// Both factors multiply the arrow's end coordinate: arrows ending at 10 get their names at 11.2 on
// x and 11.5 on y.
constexpr double kAxisLabelXAt = 1.12, kAxisLabelYAt = 1.15;
constexpr double kAxisLimitGrowth = 1.1;
constexpr double kAxisItemZorder = 0.0;

// The fallback applies only when the lookup yields nothing; a text that is present is returned as
// it stands.
std::string text_or(const expr::ParameterMap& params, const std::string& name, const char* fallback) {
    const auto t = params.text(name);
    return t ? *t : fallback;
}

// One black arrow along the floor from `from` to `to`, its head at `to` and its name beyond.
void draw_axis_arrow(figure::Axes3D& ax, std::array<double, 3> from, std::array<double, 3> to,
                     std::array<double, 3> label_at, const std::string& label) {
    // Builds a fresh set of properties on each call, so shaft and head start out with the same
    // colour, width and z-order, and the head can then change its own copy without touching the
    // shaft.
    const auto black = [] {
        figure::LineProps props;
        props.color = "black";
        props.linewidth_pt = kAxisArrowWidth;
        props.zorder = kAxisItemZorder;
        return props;
    };
    figure::plot3d(ax, {from[0], to[0]}, {from[1], to[1]}, {from[2], to[2]}, black());
    // The arrow is made of two plots: a line for the shaft, then a single marker point at its end
    // for the head.
    figure::LineProps head = black();
    head.linestyle.clear();  // markers only
    head.marker = std::string(kAxisArrowHead);  // a temporary: GCC 12 warns falsely on the literal
    head.markersize_pt = kAxisArrowHeadPt;
    figure::plot3d(ax, {to[0]}, {to[1]}, {to[2]}, head);
    figure::TextProps text;
    text.color = "black";
    text.font.size_pt = kAxisLabelPt;
    text.ha = "center";
    text.va = "center";
    text.zorder = kAxisItemZorder;
    figure::text3d(ax, label_at[0], label_at[1], label_at[2], label, text);
}

}  // namespace

std::shared_ptr<figure::Surface3D> PlotEngine::plot_surface_3d_advanced(
    figure::Axes3D& ax, const std::string& expression, double xmin, double xmax, double ymin, double ymax, int res,
    const expr::ParameterMap& params, const std::string& cmap_name, double alpha_surface, double alpha_floor,
    bool floor_projection, const std::vector<CrossSection>& cross_sections, const std::string& style_3d) const {
    // Sampling runs while the arguments are built, so an exception from it reaches the caller
    // before the drawing method has touched the axes.
    return draw_surface_3d_advanced(ax, sample_map(expression, xmin, xmax, ymin, ymax, res, params, cmap_name),
                                    params, cmap_name, alpha_surface, alpha_floor, floor_projection,
                                    cross_sections, style_3d);
}

// Returns the surface alone, so that a caller can attach a colour bar to it; floor, arrows and
// cuts stay with the axes. The grid must not be empty, because its ends are read as the plot
// window.
std::shared_ptr<figure::Surface3D> PlotEngine::draw_surface_3d_advanced(
    figure::Axes3D& ax, const GridSamples& samples, const expr::ParameterMap& params, const std::string& cmap_name,
    double alpha_surface, double alpha_floor, bool floor_projection, const std::vector<CrossSection>& cross_sections,
    const std::string& style_3d) const {
    const SampleGrid& grid = samples.grid;
    const std::vector<double>& z = samples.z;
    const double xmin = grid.x.front(), xmax = grid.x.back();
    const double ymin = grid.y.front(), ymax = grid.y.back();
    // The range comes from the full grid, not from the thinned one that is drawn. Surface and
    // floor therefore give equal z values the same colour, and skipping grid lines does not shift
    // the scale.
    const auto [z_min, z_max] = finite_range(z);
    const auto norm = std::make_shared<figure::Normalize>(z_min, z_max);
    const figure::GridData full{grid.x, grid.y, z};

    figure::SurfaceProps surface;
    surface.cmap = cmap_name;
    surface.norm = norm;
    surface.alpha = alpha_surface;
    surface.linewidth_pt = 0.0;
    surface.rstride = surface.cstride = 1;
    std::shared_ptr<figure::Surface3D> drawn;
    if (style_3d == kStyleWigner) {
        draw_wigner_floor(ax, full, z_min, cmap_name, norm, alpha_floor);
        // One index list, derived from the row count, picks both rows and columns, so this relies
        // on a square grid.
        const auto lines = strided_lines(grid.rows(), wigner_stride(grid.rows()));
        surface.antialiased = true;
        surface.zorder = kWignerSurfaceZorder;
        drawn = figure::plot_surface(ax, subgrid(grid.x, grid.y, z, lines, lines), surface);
        ax.set_axis_off(true);

        // The arrows lie at the lowest finite z, the height at which the Wigner floor was drawn.
        const double floor = z_min;
        const double ext_x = wigner_arrow_end(xmax), ext_y = wigner_arrow_end(ymax);
        draw_axis_arrow(ax, {xmin, 0.0, floor}, {ext_x, 0.0, floor}, {kAxisLabelXAt * ext_x, 0.0, floor},
                        text_or(params, "_xlabel", "x"));
        draw_axis_arrow(ax, {0.0, ymin, floor}, {0.0, ext_y, floor}, {0.0, kAxisLabelYAt * ext_y, floor},
                        text_or(params, "_ylabel", "y"));
        // Lower limits stay at the data window while the upper ones go past the arrow heads: an
        // arrow ending at 10 gives a limit of 11.
        ax.set_xlim(xmin, kAxisLimitGrowth * ext_x);
        ax.set_ylim(ymin, kAxisLimitGrowth * ext_y);
        // A constant map has z_min equal to z_max, which would make a range of zero height; the z
        // limits are then left alone.
        if (z_max > z_min) ax.set_zlim(z_min, z_max);
    } else {
        const auto lines = evenly_sampled_lines(grid.rows(), kMaxSurfaceLines);
        surface.antialiased = false;
        drawn = figure::plot_surface(ax, subgrid(grid.x, grid.y, z, lines, lines), surface);
        // The invisible style gets no projection even when one is requested. The Wigner branch
        // does not consult this flag at all, since its floor is part of the look.
        if (floor_projection && style_3d != kStyleInvisible) {
            const double offset = floor_offset(z_min, z_max);
            figure::FlatContourProps floor;
            floor.n_levels = kFloorProjectionLevels;
            floor.cmap = cmap_name;
            floor.norm = norm;
            floor.alpha = alpha_floor;
            figure::contourf_on_plane(ax, full, offset, floor);
            // The lower limit is moved to the contour plane so that the projection falls within
            // the z range.
            if (z_max > offset) ax.set_zlim(offset, z_max);
        }
    }

    for (std::size_t i = 0; i < cross_sections.size(); ++i) {
        const auto& cut = cross_sections[i];
        // A cut is not interpolated: it snaps to the closest sampled row and is drawn at that
        // row's y, which can differ from the requested one.
        const std::size_t row = nearest_row(grid.y, cut.y);
        figure::LineProps line;
        line.color = CROSS_SECTION_COLORS[i % CROSS_SECTION_COLORS.size()];
        line.linewidth_pt = cut.linewidth;
        line.label = cut.label;
        line.zorder = kCrossSectionZorder;
        // Takes the whole row at full resolution, not the thinned lines of the surface. With 100
        // columns, row 3 covers the values from 300 up to but excluding 400.
        const auto first = z.begin() + static_cast<std::ptrdiff_t>(row * grid.cols());
        figure::plot3d(ax, grid.x, std::vector<double>(grid.cols(), grid.y[row]),
                       std::vector<double>(first, first + static_cast<std::ptrdiff_t>(grid.cols())), line);
    }
    _draw_textbox(ax, params);
    return drawn;
}

void PlotEngine::rotate_3d(figure::Axes3D& ax, double elev, double azim) const { ax.view_init(elev, azim); }

}  // namespace velorim::plot
