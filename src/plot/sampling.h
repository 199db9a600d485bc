#pragma once
// The sample arrays and the small geometric rules of the renderers: evenly spaced samples,
// n × n grids, which surface rows are drawn, the floor below a surface, the nearest grid row to
// a cross section, the arrow axes of the Wigner style, and the field grid sizes of the panel.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorim::plot {

// n values from a to b, both included (one value: a).
std::vector<double> linspace(double a, double b, std::size_t n);

// The n × n grid of a resolution: x has n columns, y has n rows; point (row i, column j) is
// (x[j], y[i]); xx and yy hold those coordinates row by row.
struct SampleGrid {
    std::vector<double> x, y;
    std::vector<double> xx, yy;
    std::size_t rows() const { return y.size(); }
    std::size_t cols() const { return x.size(); }
};
SampleGrid make_grid(double xmin, double xmax, double ymin, double ymax, std::size_t n);
// A grid of rows × cols samples spanning the data's own ranges.
SampleGrid make_grid(double xmin, double xmax, double ymin, double ymax, std::size_t cols, std::size_t rows);

// The rows (or columns) a surface is drawn through. At most `max_lines` of the n, spread
// evenly, first and last always included.
std::vector<std::size_t> evenly_sampled_lines(std::size_t n, std::size_t max_lines);
// Every k-th of the n lines, k = max(1, n / 100), and the last one, so the surface reaches
// the far edge of the grid.
std::size_t wigner_stride(std::size_t n);
std::vector<std::size_t> strided_lines(std::size_t n, std::size_t stride);

// The plane of the floor projection: 20 % of the z span below the lowest point.
double floor_offset(double z_min, double z_max);

// The row whose sample is nearest to `value`; on a tie, the lower index. Non-finite samples
// never win; an empty or all-NaN list gives 0.
std::size_t nearest_row(std::span<const double> samples, double value);

// Where the arrow axis of the Wigner floor ends for a window whose upper end is `upper`.
double wigner_arrow_end(double upper);

// The field grids the workspace asks for at a resolution: arrows max(20, res / 10) per side,
// streamlines max(30, res / 5) per side.
std::size_t vector_field_grid_size(int resolution);
std::size_t streamplot_grid_size(int resolution);

// Smallest and largest finite values; {NaN, NaN} when there is none.
std::pair<double, double> finite_range(std::span<const double> values);

// One text of expressions cut at ";", pieces trimmed, empty ones dropped.
std::vector<std::string> split_expressions(std::string_view text);
std::string trimmed(std::string_view text);

// True when end − start is one full turn (2π) to within 1e-6.
bool spans_full_turn(double start, double end);

}  // namespace velorim::plot
