/*
 * Turns grid and field artists into JSON records. Most of the describe functions start from
 * artist_record, which holds the fields common to all of them, and then add their own numbers; the
 * colour bar builds its record directly. Large data is thinned on the way: grids by add_grid,
 * which searches for a step for rows and columns, and vertices and arrows by a stride from
 * stride_for that is noted through add_stride. Both rest on strided_indices, so the last row,
 * column or point is kept whatever the step.
 */
#include "figure/description/field_records.h"

#include "figure/axes.h"
#include "figure/colorbar.h"
#include "figure/colors.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/image.h"
#include "figure/quiver.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <vector>

namespace velorim::figure {

namespace {

// Every stride-th index below n from 0, and always the last one.
std::vector<std::size_t> strided_indices(std::size_t n, std::size_t stride) {
    std::vector<std::size_t> kept;
    // The stride must be at least 1, or the loop would not end. For n = 10 and stride 4 the result
    // is 0, 4, 8, 9.
    for (std::size_t i = 0; i < n; i += stride) kept.push_back(i);
    if (n > 0 && kept.back() != n - 1) kept.push_back(n - 1);
    return kept;
}

std::vector<double> pick(std::span<const double> values, const std::vector<std::size_t>& indices) {
    std::vector<double> out;
    out.reserve(indices.size());
    // An index past the end yields NaN rather than being skipped, so the result stays aligned with
    // the other arrays picked by the same indices.
    for (const std::size_t i : indices) out.push_back(i < values.size() ? values[i] : std::nan(""));
    return out;
}

// The smallest stride that brings `count` items under `cap`.
std::size_t stride_for(std::size_t count, std::size_t cap) { return count <= cap ? 1 : (count + cap - 1) / cap; }

Json mappable_record(const ScalarMappable& mapped) {
    return Json{{"cmap", mapped.cmap().name()},
                {"vmin", json_number(mapped.norm()->vmin())},
                {"vmax", json_number(mapped.norm()->vmax())}};
}

// Callers pass the same object twice, because Artist and ScalarMappable are separate bases and
// each gives part of the record.
Json artist_record(const Artist& artist, const ScalarMappable& mapped) {
    Json record{{"kind", artist.kind()}, {"label", artist.label()}};
    record.update(mappable_record(mapped));
    record["alpha"] = artist.alpha();
    record["zorder"] = artist.zorder();
    return record;
}

// The row-major rows × cols samples, whole up to the cap, else a regular subgrid; x and y (the
// grid's axes, when the artist has them) follow the columns and rows kept.
void add_grid(Json& record, std::span<const double> z, std::size_t rows, std::size_t cols,
              std::span<const double> x = {}, std::span<const double> y = {}) {
    // This is the full shape, even when fewer samples follow; the size of the kept grid shows in
    // sample_rows and sample_cols.
    record["shape"] = Json::array({rows, cols});
    // Rows and columns share one step. It is found by trial because the extra last index can tip
    // the count over the cap: 1000 × 1000 at step 2 keeps 501 × 501 = 251,001, just over, so step
    // 3 is used with 334 × 334. The search ends because a large step leaves at most two indices
    // per side.
    std::size_t k = 1;
    while (strided_indices(rows, k).size() * strided_indices(cols, k).size() > GRID_VALUE_CAP) ++k;
    const std::vector<std::size_t> kept_rows = strided_indices(rows, k), kept_cols = strided_indices(cols, k);
    record["truncated"] = k > 1;
    if (k > 1) {
        // Written only for a thinned grid, so a reader can map each kept value back to its place
        // in the full one.
        record["sample_rows"] = kept_rows;
        record["sample_cols"] = kept_cols;
    }
    if (!x.empty()) record["x"] = json_numbers(pick(x, kept_cols));
    if (!y.empty()) record["y"] = json_numbers(pick(y, kept_rows));
    std::vector<double> values;
    values.reserve(kept_rows.size() * kept_cols.size());
    // Values go out row by row, in the order of kept_rows and kept_cols. A position beyond the end
    // of z becomes NaN, so z has the promised number of entries.
    for (const std::size_t i : kept_rows)
        for (const std::size_t j : kept_cols) values.push_back(i * cols + j < z.size() ? z[i * cols + j] : std::nan(""));
    record["z"] = json_numbers(values);
}

// Points of one drawn piece, every stride-th and both ends.
Json piece_record(const std::vector<XY>& points, std::size_t stride) {
    std::vector<double> x, y;
    // Counting restarts at 0 for each piece, so even a two-point piece keeps both ends under any
    // stride.
    for (const std::size_t i : strided_indices(points.size(), stride)) {
        x.push_back(points[i].x);
        y.push_back(points[i].y);
    }
    return Json{{"x", json_numbers(x)}, {"y", json_numbers(y)}};
}

void add_stride(Json& record, std::size_t stride) {
    record["truncated"] = stride > 1;
    if (stride > 1) record["stride"] = stride;
}

// The inline labels the last draw placed, at their centres in data coordinates.
Json label_records(const ContourSet& contours) {
    Json out = Json::array();
    const Axes* axes = contours.axes();
    // Device positions can be turned back into data coordinates only through the axes, so a set
    // without axes gives an empty list.
    if (!axes) return out;
    for (const ContourLabel& label : contours.drawn_labels()) {
        const auto at = axes->device_to_data(label.position);
        // A label whose position has no data coordinates is left out of the list.
        if (!at) continue;
        const double level = label.level < contours.levels().size() ? contours.levels()[label.level] : std::nan("");
        out.push_back(Json{{"content", label.text},
                           {"level", json_number(level)},
                           {"x", json_number(at->x())},
                           {"y", json_number(at->y())},
                           {"rotation", label.angle_deg}});
    }
    return out;
}

// Bands of a filled contour set, each as its rings of vertices.
Json band_records(const std::vector<PolygonSet>& bands, const std::vector<double>& levels,
                  const std::function<QColor(std::size_t)>& color_of_band, std::size_t stride) {
    Json out = Json::array();
    for (std::size_t b = 0; b < bands.size(); ++b) {
        Json rings = Json::array();
        std::size_t start = 0;
        // Each ring runs from the previous end up to its own, which is exclusive. It is copied out
        // and thinned by itself, so no ring loses its first or last vertex.
        for (const std::size_t end : bands[b].ring_ends) {
            rings.push_back(piece_record(std::vector<XY>(bands[b].points.begin() + static_cast<std::ptrdiff_t>(start),
                                                         bands[b].points.begin() + static_cast<std::ptrdiff_t>(end)),
                                         stride));
            start = end;
        }
        const double lower = b < levels.size() ? levels[b] : std::nan("");
        // If no level follows, the band closes on its lower value, which describes a band of a
        // single value.
        const double upper = b + 1 < levels.size() ? levels[b + 1] : lower;
        out.push_back(Json{{"lower", json_number(lower)},
                           {"upper", json_number(upper)},
                           {"color", to_hex(color_of_band(b))},
                           {"rings", std::move(rings)}});
    }
    return out;
}

std::size_t band_vertices(const std::vector<PolygonSet>& bands) {
    std::size_t n = 0;
    for (const PolygonSet& band : bands) n += band.points.size();
    return n;
}

}  // namespace

// Passes no x or y to add_grid; the extent places the samples instead.
Json describe_image(const ImageArtist& image) {
    Json record = artist_record(image, image);
    record["extent"] = json_numbers(std::vector<double>{image.xmin(), image.xmax(), image.ymin(), image.ymax()});
    add_grid(record, image.zdata(), image.rows(), image.cols());
    return record;
}

Json describe_contour(const ContourSet& contours) {
    Json record = artist_record(contours, contours);
    record["filled"] = false;
    record["levels"] = json_numbers(contours.levels());
    // The vertices of all levels are added up first, so that one stride serves the whole set and
    // the "stride" field holds for each piece.
    std::size_t vertices = 0;
    for (const auto& level : contours.lines())
        for (const Polyline& line : level) vertices += line.points.size();
    const std::size_t stride = stride_for(vertices, VERTEX_CAP);
    add_stride(record, stride);
    Json levels = Json::array();
    // Stops at the shorter of the two lists, so each entry has both its lines and its level value.
    for (std::size_t k = 0; k < contours.lines().size() && k < contours.levels().size(); ++k) {
        Json pieces = Json::array();
        for (const Polyline& line : contours.lines()[k]) {
            Json piece = piece_record(line.points, stride);
            piece["closed"] = line.closed;
            pieces.push_back(std::move(piece));
        }
        const std::string text = k < contours.level_texts().size() ? contours.level_texts()[k] : std::string();
        levels.push_back(Json{{"level", json_number(contours.levels()[k])},
                              {"text", text},
                              {"color", to_hex(contours.level_color(k))},
                              {"pieces", std::move(pieces)}});
    }
    // The local array named levels ends up under "lines"; "levels" already holds the plain
    // numbers.
    record["lines"] = std::move(levels);
    record["labels"] = label_records(contours);
    return record;
}

Json describe_contourf(const FilledContourSet& contours) {
    Json record = artist_record(contours, contours);
    record["filled"] = true;
    record["levels"] = json_numbers(contours.levels());
    // The call to bands() traces the polygons if no earlier call did, as after a draw that took
    // the raster route, so the first description of a large grid can cost more than later ones.
    const std::size_t stride = stride_for(band_vertices(contours.bands()), VERTEX_CAP);
    add_stride(record, stride);
    record["bands"] = band_records(contours.bands(), contours.levels(),
                                   [&](std::size_t b) { return contours.band_color(b); }, stride);
    return record;
}

Json describe_flat_contourf(const FlatContourf3D& contours) {
    Json record = artist_record(contours, contours);
    record["filled"] = true;
    record["offset"] = json_number(contours.offset());
    const std::vector<double> levels = contours.boundaries();
    record["levels"] = json_numbers(levels);
    const std::size_t stride = stride_for(band_vertices(contours.bands()), VERTEX_CAP);
    add_stride(record, stride);
    const auto color = [&](std::size_t b) {
        // The middle of the two levels picks the colour, as in FilledContourSet::band_color. When
        // no upper level exists the lower one is used, and at() throws if that is absent too.
        const double mid = b + 1 < levels.size() ? 0.5 * (levels[b] + levels[b + 1]) : levels.at(b);
        return contours.color_of(mid, contours.alpha());
    };
    record["bands"] = band_records(contours.bands(), levels, color, stride);
    return record;
}

Json describe_quiver(const Quiver& quiver) {
    Json record = artist_record(quiver, quiver);
    const bool mapped = !quiver.values().empty();
    // A null colour tells the reader that the arrows are coloured through the map from "values";
    // otherwise "values" is empty and this one colour applies.
    record["color"] = mapped ? Json(nullptr) : Json(to_hex(quiver.color()));
    record["pivot"] = quiver.pivot();
    const std::size_t stride = stride_for(quiver.size(), ARROW_CAP);
    add_stride(record, stride);
    // One index list serves all the arrays, so entry i of x, y, u, v and values belongs to the
    // same arrow.
    const std::vector<std::size_t> kept = strided_indices(quiver.size(), stride);
    record["x"] = json_numbers(pick(quiver.xdata(), kept));
    record["y"] = json_numbers(pick(quiver.ydata(), kept));
    record["u"] = json_numbers(pick(quiver.udata(), kept));
    record["v"] = json_numbers(pick(quiver.vdata(), kept));
    record["values"] = mapped ? json_numbers(pick(quiver.values(), kept)) : Json::array();
    return record;
}

Json describe_streamplot(const Streamplot& streamplot) {
    Json record = artist_record(streamplot, streamplot);
    const auto single = streamplot.single_color();
    record["color"] = single ? Json(to_hex(*single)) : Json(nullptr);
    record["width_pt"] = streamplot.linewidth_pt();
    // As with contours, one stride is worked out from the total over all streamlines, then applied
    // along each line.
    std::size_t vertices = 0;
    for (const Streamline& line : streamplot.streamlines()) vertices += line.points.size();
    const std::size_t stride = stride_for(vertices, VERTEX_CAP);
    add_stride(record, stride);
    Json lines = Json::array();
    for (const Streamline& line : streamplot.streamlines()) {
        Json piece = piece_record(line.points, stride);
        // Thinned with the same stride as the points, so values and points stay paired when a line
        // has one value per point.
        piece["values"] = line.values.empty() ? Json::array()
                                              : json_numbers(pick(line.values, strided_indices(line.values.size(), stride)));
        piece["arrow_at"] = json_numbers(std::vector<double>{line.arrow_at.x, line.arrow_at.y});
        piece["arrow_direction"] = json_numbers(std::vector<double>{line.arrow_direction.x, line.arrow_direction.y});
        lines.push_back(std::move(piece));
    }
    record["lines"] = std::move(lines);
    return record;
}

Json describe_surface(const Surface3D& surface) {
    Json record = artist_record(surface, surface);
    const GridData& grid = surface.grid();
    add_grid(record, grid.z, grid.rows(), grid.cols(), grid.x, grid.y);
    // These counts come from the surface and do not change with the cap, unlike the sample_rows
    // and sample_cols that add_grid may write.
    record["drawn_rows"] = surface.sampled_rows();
    record["drawn_cols"] = surface.sampled_cols();
    return record;
}

Json describe_colorbar(const ColorbarAxes& bar) {
    // The bar is not passed through artist_record, so its record has no kind, alpha or zorder.
    // "filled" is false only for a bar that has levels but is not banded; one without levels
    // counts as filled.
    return Json{{"cmap", bar.cmap_name()},
                {"vmin", json_number(bar.vmin())},
                {"vmax", json_number(bar.vmax())},
                {"label", bar.yaxis().label},
                {"levels", json_numbers(bar.levels())},
                {"filled", bar.levels().empty() || bar.banded()}};
}

}  // namespace velorim::figure
