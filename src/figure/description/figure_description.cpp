/*
 * Turns a live figure into an ordered JSON tree. describe_figure hands each axes to describe_axes,
 * which refreshes the view limits, writes the shared fields and then sorts the visible artists by
 * dynamic type into one array per family. Small helpers build one record per artist, and
 * line_record and text_record supply the keys that several of them share. Artists are visited in
 * draw order, so each array lists its records in that order. Sample values pass through
 * json_number, which keeps NaN and infinities representable.
 */
#include "figure/description/figure_description.h"

#include "figure/art3d.h"
#include "figure/arrow_patch.h"
#include "figure/axes3d.h"
#include "figure/colorbar.h"
#include "figure/colors.h"
#include "figure/contour.h"
#include "figure/contourf.h"
#include "figure/description/field_records.h"
#include "figure/errorbar.h"
#include "figure/figure.h"
#include "figure/fill_between.h"
#include "figure/image.h"
#include "figure/legend.h"
#include "figure/polar_axes.h"
#include "figure/quiver.h"
#include "figure/scalar_mappable.h"
#include "figure/streamplot.h"
#include "figure/surface3d.h"
#include "figure/table.h"

#include <span>

namespace velorim::figure {

namespace {

// Anything other than the two fractions is reported as "data", so a new Coords value would read as
// data coordinates until it gets its own case.
const char* coords_name(Coords coords) {
    switch (coords) {
        case Coords::AxesFraction: return "axes";
        case Coords::FigureFraction: return "figure";
        default: return "data";
    }
}

Json numbers(std::span<const double> values) { return json_numbers(values); }

// Keeps the order given, so inverted limits such as (10, 0) come out as [10, 0]. Each end goes
// through json_number, so a non-finite limit still has a JSON form.
Json pair(std::pair<double, double> limits) { return Json::array({json_number(limits.first), json_number(limits.second)}); }

// A colour text of the drawing ("red", "#e67e22") as #rrggbb; unknown or "none" as null.
Json colour_text(const std::string& text) {
    const auto colour = try_parse_color(text);
    // A fully transparent colour gives the same null as a text that does not parse, so a reader
    // has a single case to test.
    if (!colour || colour->alpha() == 0) return nullptr;
    return to_hex(*colour);
}

// The opacity of an artist drawn with a colour that may carry its own.
double opacity(const Artist& artist, const QColor& colour) { return artist.alpha() * colour.alphaF(); }

// Common head of the line-like records. Callers add their coordinate keys afterwards, and since
// Json keeps insertion order, these style keys come first in the output.
Json line_record(const Artist& artist, const QColor& colour, double width_pt, const std::string& style,
                 const std::string& marker, double marker_size_pt) {
    // The #rrggbb text cannot carry transparency, so the colour's own alpha is folded into
    // "alpha": an artist alpha of 0.5 with a colour alpha of 0.5 gives 0.25.
    return Json{{"label", artist.label()},  {"color", to_hex(colour)},        {"width_pt", width_pt},
                {"style", style},           {"marker", marker},               {"marker_size", marker_size_pt},
                {"alpha", opacity(artist, colour)}, {"zorder", artist.zorder()}};
}

// Needs the axes as well as the line because a horizontal rule takes its x range from the view.
// The limits must already be refreshed, as describe_axes does, or the rule would be reported with
// stale ends.
Json describe_line(const Line2D& line, const Axes& axes) {
    Json record = line_record(line, line.color(), line.linewidth_pt(), line.linestyle(), line.marker(),
                              line.markersize_pt());
    // An AxhLine arrives here as a Line2D and is told apart by this second cast. With xlim (0, 10)
    // and y = 3 the record gets x [0, 10] and y [3, 3].
    if (const auto* rule = dynamic_cast<const AxhLine*>(&line)) {
        // A rule spans the axes whatever its limits; its two ends are the view's edges.
        const auto [lo, hi] = axes.xlim();
        // The temporary vector lives until the end of the statement and json_numbers copies its
        // values, so the span over it does not dangle.
        record["x"] = numbers(std::vector<double>{lo, hi});
        record["y"] = numbers(std::vector<double>{rule->y(), rule->y()});
        return record;
    }
    record["x"] = numbers(line.xdata());
    record["y"] = numbers(line.ydata());
    return record;
}

// In polar axes a line's x is its angle (radians) and its y its radius.
Json describe_polar_line(const Line2D& line) {
    Json record = line_record(line, line.color(), line.linewidth_pt(), line.linestyle(), line.marker(),
                              line.markersize_pt());
    // Separate key names keep a reader from taking angles for x values; the style keys are the
    // same as for other lines.
    record["theta"] = numbers(line.xdata());
    record["r"] = numbers(line.ydata());
    return record;
}

Json describe_line3d(const Line3D& line) {
    const LineProps& p = line.props();
    Json record = line_record(line, line.color(), p.linewidth_pt, p.linestyle, p.marker, p.markersize_pt);
    record["x"] = numbers(line.xdata());
    record["y"] = numbers(line.ydata());
    record["z"] = numbers(line.zdata());
    return record;
}

Json describe_scatter3d(const Scatter3D& scatter) {
    // A 3D scatter is listed among the lines, so it fills the same keys. The zero width and empty
    // style tell that no line joins the points; the marker and its size are constants here, not
    // values read from the scatter.
    Json record = line_record(scatter, scatter.color(), 0.0, "", "o", 0.0);
    record["x"] = numbers(scatter.xdata());
    record["y"] = numbers(scatter.ydata());
    record["z"] = numbers(scatter.zdata());
    return record;
}

// The band is two curves over one shared x, so y_lower[i] and y_upper[i] both belong to x[i].
Json describe_fill(const FillBetween& fill) {
    return Json{{"label", fill.label()},
                {"color", to_hex(fill.facecolor())},
                {"alpha", opacity(fill, fill.facecolor())},
                {"zorder", fill.zorder()},
                {"x", numbers(fill.xdata())},
                {"y_lower", numbers(fill.y_lower())},
                {"y_upper", numbers(fill.y_upper())}};
}

Json describe_errorbar(const ErrorBar& bars) {
    const ErrorBarProps& p = bars.props();
    // The colour comes from color() and not from the props, whose colour text may be empty to ask
    // for the next cycle colour.
    Json record = line_record(bars, bars.color(), p.linewidth_pt, p.linestyle, p.marker, p.markersize_pt);
    record["x"] = numbers(bars.xdata());
    record["y"] = numbers(bars.ydata());
    record["yerr"] = numbers(bars.yerr());
    // The key is absent when there are no horizontal errors, while "yerr" is written even if
    // empty. Either array can be shorter than x, because ErrorBar trims just x and y to a common
    // length and counts missing errors as 0.
    if (!p.xerr.empty()) record["xerr"] = numbers(p.xerr);
    return record;
}

Json box_record(const TextProps& props) {
    if (!props.has_box) return nullptr;
    const BoxProps& box = props.box;
    // An edge of zero width is reported as null even when it has a colour, since a default Json is
    // null.
    const Json edge = box.linewidth_pt > 0.0 ? colour_text(box.edgecolor) : Json();
    // The box fades with its text: a box alpha of 0.5 under a text alpha of 0.8 is written as 0.4.
    return Json{{"face", colour_text(box.facecolor)}, {"edge", edge},       {"alpha", box.alpha * props.alpha},
                {"pad", box.pad},                     {"rounded", box.style == "round"}};
}

// Holds what 2D and 3D texts have in common. It leaves out the position, which each caller writes
// in its own form.
Json text_record(const std::string& content, const TextProps& props, double zorder) {
    return Json{{"content", content},
                {"fontsize", props.font.size_pt},
                {"color", colour_text(props.color)},
                {"alpha", props.alpha},
                {"family", props.font.family},
                {"bold", props.font.bold},
                {"rotation", props.rotation_deg},
                {"ha", props.ha},
                {"va", props.va},
                {"box", box_record(props)},
                {"zorder", zorder}};
}

Json describe_text(const Text& text) {
    Json record{{"content", text.text()}, {"x", json_number(text.x())}, {"y", json_number(text.y())},
                {"coords", coords_name(text.props().coords)}};
    // update overwrites keys that exist and appends the others. "content" is in both records with
    // the same value, so it keeps its place at the head, followed by the position and then the
    // style.
    record.update(text_record(text.text(), text.props(), text.zorder()));
    return record;
}

Json describe_text3d(const Text3D& text) {
    Json record{{"content", text.text()}, {"x", json_number(text.x())}, {"y", json_number(text.y())},
                {"z", json_number(text.z())}, {"coords", "data"}};
    record.update(text_record(text.text(), text.props(), text.zorder()));
    return record;
}

// The two ends are in the system named by "coords", so they may be data values or fractions. The
// colour is a text here and goes through colour_text, so it can be null.
Json describe_arrow(const ArrowPatch& arrow) {
    const ArrowProps& p = arrow.props();
    return Json{{"x1", json_number(arrow.x1())},  {"y1", json_number(arrow.y1())},
                {"x2", json_number(arrow.x2())},  {"y2", json_number(arrow.y2())},
                {"coords", coords_name(p.coords)}, {"color", colour_text(p.color)},
                {"alpha", p.alpha},               {"width_pt", p.linewidth_pt},
                {"style", p.style},               {"mutation", p.mutation_scale},
                {"label", arrow.label()},         {"zorder", arrow.zorder()}};
}

// No legend gives null, while a legend without texts gives an object with an empty "entries"
// array, so the two cases stay distinct.
Json describe_legend(const Legend* legend) {
    if (!legend) return nullptr;
    Json entries = Json::array();
    for (const std::string& text : legend->texts()) entries.push_back(text);
    return Json{{"loc", legend->options().loc}, {"entries", entries}};
}

// The title is that of the axes that holds the table, which is why the axes is passed along.
Json describe_table(const Table& table, const Axes& axes) {
    Json headers = Json::array();
    Json rows = Json::array();
    for (std::size_t r = 0; r < table.cells().size(); ++r) {
        Json row = Json::array();
        for (const TableCell& cell : table.cells()[r]) row.push_back(cell.text);
        // Three rows with a header give one "headers" row and two "rows"; without a header they
        // give an empty "headers" and three "rows".
        if (r == 0 && table.has_header()) {
            headers = std::move(row);
        } else {
            rows.push_back(std::move(row));
        }
    }
    return Json{{"title", axes.title()}, {"headers", headers}, {"rows", rows}};
}

// What the description tells of artists without a record of their own.
Json describe_other(const Artist& artist) {
    Json record{{"kind", artist.kind()}, {"label", artist.label()}, {"alpha", artist.alpha()},
                {"zorder", artist.zorder()}};
    // Colour-mapped artists also tell their map and value range. For other artists these keys are
    // absent, not null.
    if (const auto* mapped = dynamic_cast<const ScalarMappable*>(&artist)) {
        record["cmap"] = mapped->cmap().name();
        record["vmin"] = json_number(mapped->norm()->vmin());
        record["vmax"] = json_number(mapped->norm()->vmax());
    }
    return record;
}

// Parts of a colour bar, described by the bar's own record.
bool part_of_colorbar(const Artist& artist) {
    // Matched by the kind string, so these names must stay equal to what the artists' kind()
    // returns, or the bar's parts would turn up among the other artists.
    return artist.kind() == "colorbar_strip" || artist.kind() == "colorbar_lines";
}

// What only some kinds of axes have: the view and z axis of 3D axes, the angle and radius
// ranges of polar axes, the range and map of a colour bar.
void add_kind_fields(Json& record, const Axes& axes) {
    // At most one branch runs. Axes that match none lack these keys altogether, unlike "zlabel"
    // and "zlim", which are written as null outside 3D axes.
    if (const auto* axes3d = dynamic_cast<const Axes3D*>(&axes)) {
        record["elev"] = axes3d->elev();
        record["azim"] = axes3d->azim();
    } else if (const auto* polar = dynamic_cast<const PolarAxes*>(&axes)) {
        record["thetalim"] = pair(polar->xlim());
        record["rlim"] = pair(polar->rlim());
    } else if (const auto* bar = dynamic_cast<const ColorbarAxes*>(&axes)) {
        record["colorbar"] = describe_colorbar(*bar);
    }
}

// Every array key is written even when the array is empty, so a reader can use them without
// testing for presence.
Json describe_axes(Axes& axes) {
    // Has to come before the limits are read, both for the fields below and for the ends of a rule
    // in describe_line; otherwise they could predate the latest data.
    axes.autoscale_view();
    const Box box = axes.position();
    Json record{{"kind", axes.kind()},
                {"bounds", numbers(std::vector<double>{box.x0, box.y0, box.width, box.height})},
                {"title", axes.title()},
                {"xlabel", axes.xaxis().label},
                {"ylabel", axes.yaxis().label}};
    const auto* axes3d = dynamic_cast<const Axes3D*>(&axes);
    record["zlabel"] = axes3d ? Json(axes3d->axis_style(2).label) : Json(nullptr);
    record["xlim"] = pair(axes.xlim());
    record["ylim"] = pair(axes.ylim());
    record["zlim"] = axes3d ? pair(axes3d->zlim()) : Json(nullptr);
    record["xscale"] = scale_name(axes.xscale());
    record["yscale"] = scale_name(axes.yscale());
    add_kind_fields(record, axes);

    // The artist is a Line2D in either case; it is the axes that decides whether its data mean x
    // and y or angle and radius.
    const bool polar = dynamic_cast<const PolarAxes*>(&axes) != nullptr;
    Json lines = Json::array(), fills = Json::array(), images = Json::array(), texts = Json::array(),
         arrows = Json::array(), errorbars = Json::array(), contours = Json::array(), quivers = Json::array(),
         streamplots = Json::array(), surfaces = Json::array(), others = Json::array();
    Json table = nullptr;
    for (Artist* artist : axes.draw_order()) {
        if (!artist->visible() || part_of_colorbar(*artist)) continue;
        // The first match wins. A type derived from another one in this chain must be tested
        // before its base, or be told apart inside the base's helper as AxhLine is. An artist type
        // without a branch falls through to "others".
        if (const auto* line = dynamic_cast<const Line2D*>(artist)) {
            lines.push_back(polar ? describe_polar_line(*line) : describe_line(*line, axes));
        } else if (const auto* line3d = dynamic_cast<const Line3D*>(artist)) {
            lines.push_back(describe_line3d(*line3d));
        } else if (const auto* scatter = dynamic_cast<const Scatter3D*>(artist)) {
            lines.push_back(describe_scatter3d(*scatter));
        } else if (const auto* fill = dynamic_cast<const FillBetween*>(artist)) {
            fills.push_back(describe_fill(*fill));
        } else if (const auto* image = dynamic_cast<const ImageArtist*>(artist)) {
            images.push_back(describe_image(*image));
        } else if (const auto* text = dynamic_cast<const Text*>(artist)) {
            texts.push_back(describe_text(*text));
        } else if (const auto* text3d = dynamic_cast<const Text3D*>(artist)) {
            texts.push_back(describe_text3d(*text3d));
        } else if (const auto* arrow = dynamic_cast<const ArrowPatch*>(artist)) {
            arrows.push_back(describe_arrow(*arrow));
        } else if (const auto* bars = dynamic_cast<const ErrorBar*>(artist)) {
            errorbars.push_back(describe_errorbar(*bars));
        } else if (const auto* contour = dynamic_cast<const ContourSet*>(artist)) {
            contours.push_back(describe_contour(*contour));
        } else if (const auto* filled = dynamic_cast<const FilledContourSet*>(artist)) {
            contours.push_back(describe_contourf(*filled));
        } else if (const auto* floor = dynamic_cast<const FlatContourf3D*>(artist)) {
            contours.push_back(describe_flat_contourf(*floor));
        } else if (const auto* quiver = dynamic_cast<const Quiver*>(artist)) {
            quivers.push_back(describe_quiver(*quiver));
        } else if (const auto* stream = dynamic_cast<const Streamplot*>(artist)) {
            streamplots.push_back(describe_streamplot(*stream));
        } else if (const auto* surface = dynamic_cast<const Surface3D*>(artist)) {
            surfaces.push_back(describe_surface(*surface));
        } else if (const auto* grid = dynamic_cast<const Table*>(artist)) {
            // Assigned rather than appended: the record has room for one table, and with several
            // in the same axes the last in draw order stays.
            table = describe_table(*grid, axes);
        } else if (artist->kind() != "legend") {
            // A legend is passed over here because it is fetched through get_legend() below and
            // would otherwise be listed twice.
            others.push_back(describe_other(*artist));
        }
    }
    record["lines"] = std::move(lines);
    record["fills"] = std::move(fills);
    record["images"] = std::move(images);
    record["texts"] = std::move(texts);
    record["arrows"] = std::move(arrows);
    record["errorbars"] = std::move(errorbars);
    record["contours"] = std::move(contours);
    record["quivers"] = std::move(quivers);
    record["streamplots"] = std::move(streamplots);
    record["surfaces"] = std::move(surfaces);
    record["others"] = std::move(others);
    const Legend* legend = axes.get_legend();
    // A hidden legend is reported as null, just like a missing one, in line with the skipping of
    // hidden artists above.
    record["legend"] = legend && legend->visible() ? describe_legend(legend) : Json(nullptr);
    record["table"] = std::move(table);
    return record;
}

}  // namespace

Json describe_figure(Figure& figure) {
    Json axes = Json::array();
    // The figure's order is kept, so a position in this array equals the axes index in the rows of
    // labelled_lines_csv.
    for (const auto& ax : figure.axes()) axes.push_back(describe_axes(*ax));
    return Json{{"size_in", numbers(std::vector<double>{figure.width_in(), figure.height_in()})},
                {"dpi", figure.dpi()},
                {"face", to_hex(figure.facecolor())},
                {"axes", std::move(axes)}};
}

}  // namespace velorim::figure
