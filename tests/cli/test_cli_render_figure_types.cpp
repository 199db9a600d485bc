// The figure description of every theoretical graph type, drawn by velorim-cli render as the
// window draws it: the numbers it holds are the function's own values at the drawn points.
#include "support/cli_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using nlohmann::json;

// The single quotes belong to the value, so it can be placed in a command line as it is.
const std::string THEORETICAL = "'" VELORIM_FIXTURES_DIR "/ui/theoretical_defaults.vlr'";

// The process id keeps test processes that run at the same time off each other's files; within one
// process the name has to differ.
std::string temp(const std::string& name) {
    return testing::TempDir() + "figure_types_" + std::to_string(getpid()) + "_" + name;
}

// Renders the project with the settings and reads the description back.
json described(const std::string& name, const std::string& settings) {
    const std::string path = temp(name + ".json");
    const CliRun run = run_cli("render " + THEORETICAL + " " + settings + " --figure-json '" + path + "'");
    // ASSERT_ macros return without a value and can't be used in a function that returns json.
    // After a failed run with no file written, the parse below gets empty text and throws, which
    // ends the test.
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

double num(const json& value) { return value.get<double>(); }

// The window's grid: n evenly spaced samples from lo to hi, both included.
double grid_at(double lo, double hi, std::size_t n, std::size_t k) {
    // Needs n of at least 2, since n = 1 would divide zero by zero. From -2 to 3 with n = 11, k =
    // 4 gives -2 + 5 · 4 / 10 = 0.
    return lo + (hi - lo) * static_cast<double>(k) / static_cast<double>(n - 1);
}

// These ranges are repeated as plain numbers in the grid helper and in the expected extremes, such
// as -4 and 6 for x·y, so they must change together. As x and y have different ranges, an image
// with its axes swapped doesn't pass.
const char* WINDOW = "--set xmin=-2 --set xmax=3 --set ymin=-1 --set ymax=2 --set resolution_slider=40";

// A failed ASSERT_ in here leaves only this helper; the calling test goes on with its next line.
void expect_grid_of_products(const json& image) {
    const std::size_t rows = image["shape"][0], cols = image["shape"][1];
    // Keeps the loops from passing over an empty image, and the division by rows - 1 in grid_at
    // away from zero.
    ASSERT_GE(rows, 10u);
    ASSERT_EQ(image["z"].size(), rows * cols);
    EXPECT_EQ(image["truncated"], false);
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            const double x = grid_at(-2, 3, cols, j), y = grid_at(-1, 2, rows, i);
            // The values lie row after row, starting with the row at y = -1: index cols - 1 is the
            // point (3, -1) and holds -3, and the next index starts the second row back at x = -2.
            ASSERT_NEAR(num(image["z"][i * cols + j]), x * y, 1e-12) << i << "," << j;
        }
    }
}

TEST(CliRenderFigureTypes, AColourMapHoldsTheFunctionAtEveryGridPointAndItsBar) {
    const json d = described("imshow", std::string(WINDOW) + " --set graph_type=Imshow --set expression_entry='x*y'" +
                                           " --set show_colorbar=1 --set cmap_selector=plasma");
    // The colour bar is described as an axes of its own, after the one that holds the image.
    ASSERT_EQ(d["axes"].size(), 2u);
    const json& image = d["axes"][0]["images"].at(0);
    // nlohmann compares integers and floating-point numbers by value, so -2 also matches -2.0, but
    // with no tolerance.
    EXPECT_EQ(image["extent"], json::array({-2, 3, -1, 2}));
    expect_grid_of_products(image);
    // x·y over [-2, 3] × [-1, 2] spans -4 (at (-2, 2)) to 6 (at (3, 2)).
    const json& bar = d["axes"][1];
    EXPECT_EQ(bar["kind"], "colorbar");
    EXPECT_EQ(bar["colorbar"]["vmin"], -4);
    EXPECT_EQ(bar["colorbar"]["vmax"], 6);
    // The image and its bar each name their colour map, and both must follow the one setting.
    EXPECT_EQ(image["cmap"], "plasma");
    EXPECT_EQ(bar["colorbar"]["cmap"], "plasma");
}

TEST(CliRenderFigureTypes, ContourVerticesLieOnTheirLevel) {
    // x·y is linear along every grid edge, so the crossings marching squares finds are exact.
    const json d = described("contour", std::string(WINDOW) + " --set graph_type=Contour --set expression_entry='x*y'");
    const json& set = d["axes"][0]["contours"].at(0);
    EXPECT_EQ(set["filled"], false);
    EXPECT_EQ(set["truncated"], false);
    std::size_t vertices = 0;
    for (const json& level : set["lines"]) {
        const double z = num(level["level"]);
        // A level outside the range of x·y over the window, -4 to 6, could have no line at all.
        EXPECT_GE(z, -4.0);
        EXPECT_LE(z, 6.0);
        for (const json& piece : level["pieces"]) {
            ASSERT_EQ(piece["x"].size(), piece["y"].size());
            for (std::size_t k = 0; k < piece["x"].size(); ++k, ++vertices) {
                ASSERT_NEAR(num(piece["x"][k]) * num(piece["y"][k]), z, 1e-9) << "level " << z;
            }
        }
    }
    // Without a count, an empty set of lines would go through the loops above with nothing
    // checked.
    EXPECT_GT(vertices, 100u);
    // Each inline label reads its level's text and sits on its line, inside the window.
    ASSERT_GT(set["labels"].size(), 5u);
    for (const json& label : set["labels"]) {
        const double x = num(label["x"]), y = num(label["y"]), z = num(label["level"]);
        // Between two vertices a drawn line is a chord of the hyperbola x·y = z, where the product
        // is slightly off the level. The tolerance of 0.01 leaves room for that, against 1e-9 at
        // the vertices.
        EXPECT_NEAR(x * y, z, 0.01) << label["content"];
        EXPECT_TRUE(x > -2 && x < 3 && y > -1 && y < 2) << x << "," << y;
        bool named = false;
        // Value and text must match on the same level, and the value exactly, so a label that
        // carries a rounded level is not accepted.
        for (const json& level : set["lines"]) named = named || (level["level"] == label["level"] && level["text"] == label["content"]);
        EXPECT_TRUE(named) << label["content"];
    }
}

TEST(CliRenderFigureTypes, FilledContourRingsStayInsideTheirBand) {
    const json d = described("contourf", std::string(WINDOW) + " --set graph_type=Contourf --set expression_entry='x*y'");
    const json& set = d["axes"][0]["contours"].at(0);
    EXPECT_EQ(set["filled"], true);
    // The levels are the edges of the bands, one more than there are bands, which keeps levels[b +
    // 1] below in range. Adding on the left avoids an unsigned size() - 1 that would wrap round on
    // an empty list.
    ASSERT_EQ(set["bands"].size() + 1, set["levels"].size());
    std::size_t vertices = 0;
    for (std::size_t b = 0; b < set["bands"].size(); ++b) {
        const json& band = set["bands"][b];
        // Neighbouring bands share an edge: the upper value of band b is the lower value of band b
        // + 1, with no gap between them.
        EXPECT_EQ(band["lower"], set["levels"][b]);
        EXPECT_EQ(band["upper"], set["levels"][b + 1]);
        for (const json& ring : band["rings"]) {
            for (std::size_t k = 0; k < ring["x"].size(); ++k, ++vertices) {
                const double z = num(ring["x"][k]) * num(ring["y"][k]);
                // Ring vertices may lie exactly on a level, where rounding can put the product a
                // hair outside the band; the 1e-9 allows for it.
                ASSERT_GE(z, num(band["lower"]) - 1e-9);
                ASSERT_LE(z, num(band["upper"]) + 1e-9);
            }
        }
    }
    EXPECT_GT(vertices, 100u);
}

TEST(CliRenderFigureTypes, ArrowsOfARotationAreMinusYAndX) {
    // The window draws arrows of one length along the field and colours them by its speed.
    const json d = described("quiver", std::string(WINDOW) + " --set graph_type='Campo Vetorial' --set expression_entry='-y; x'");
    const json& q = d["axes"][0]["quivers"].at(0);
    ASSERT_GT(q["x"].size(), 20u);
    ASSERT_EQ(q["values"].size(), q["x"].size());
    for (std::size_t k = 0; k < q["x"].size(); ++k) {
        const double x = num(q["x"][k]), y = num(q["y"][k]), speed = num(q["values"][k]);
        // u and v hold only the direction, so multiplying by the speed gives the field back. At
        // (3, 2) the field is (-2, 3) and the speed √13 ≈ 3.606, so u ≈ -0.555 and u · speed = -2.
        ASSERT_NEAR(num(q["u"][k]) * speed, -y, 1e-12) << k;
        ASSERT_NEAR(num(q["v"][k]) * speed, x, 1e-12) << k;
    }
    // The arrows take their colours from the values, so the single colour is null.
    EXPECT_EQ(q["color"], nullptr);
}

TEST(CliRenderFigureTypes, StreamlinesOfARotationCircleTheOriginColouredBySpeed) {
    const json d = described("stream", std::string(WINDOW) + " --set graph_type=Streamplot --set expression_entry='-y; x'");
    const json& s = d["axes"][0]["streamplots"].at(0);
    ASSERT_GT(s["lines"].size(), 5u);
    // Near the origin a step spans a large angle; the integrator's own drift is left out.
    constexpr double NEAR_ORIGIN = 0.3;
    for (const json& line : s["lines"]) {
        // The speeds are paired with the vertices by index in the loop below, so the lengths have
        // to agree first.
        ASSERT_EQ(line["values"].size(), line["x"].size());
        for (std::size_t k = 0; k < line["x"].size(); ++k) {
            const double r = std::hypot(num(line["x"][k]), num(line["y"][k]));
            if (r < NEAR_ORIGIN) continue;
            // The speed of (-y, x) is the radius; each step keeps about the same radius.
            ASSERT_NEAR(num(line["values"][k]), r, 0.05 * r);
            // The 10 % is allowed from one vertex to the next, not over the whole line, so a slow
            // drift of the radius along a long streamline still passes.
            if (k + 1 < line["x"].size())
                ASSERT_NEAR(std::hypot(num(line["x"][k + 1]), num(line["y"][k + 1])), r, 0.1 * r);
        }
        // The check below projects the arrow on the unit tangent (-ay, ax) / r. For an arrow of
        // length 1 that is the cosine of the angle between them, and 0.95 allows about 18 degrees.
        // Leaving out small radii also keeps r from being zero in the division.
        const double ax = num(line["arrow_at"][0]), ay = num(line["arrow_at"][1]), r = std::hypot(ax, ay);
        if (r < NEAR_ORIGIN) continue;
        // The arrow points along the flow, counter-clockwise.
        EXPECT_GT((-ay * num(line["arrow_direction"][0]) + ax * num(line["arrow_direction"][1])) / r, 0.95);
    }
}

TEST(CliRenderFigureTypes, ASurfaceIsItsGridOfValuesSeenFromTheChosenView) {
    const json d = described("surface", std::string(WINDOW) + " --set graph_type='3D Superfície'" +
                                            " --set expression_entry='x**2+y**2' --set elev_slider=25 --set azim_slider=40" +
                                            " --set zlabel_entry=Altura");
    const json& a = d["axes"][0];
    EXPECT_EQ(a["kind"], "3d");
    EXPECT_EQ(a["elev"], 25);
    EXPECT_EQ(a["azim"], 40);
    EXPECT_EQ(a["zlabel"], "Altura");
    const json& s = a["surfaces"].at(0);
    const std::size_t rows = s["shape"][0], cols = s["shape"][1];
    // Unlike z, which has a value for each grid point, x and y hold one coordinate for each column
    // and each row.
    ASSERT_EQ(s["x"].size(), cols);
    ASSERT_EQ(s["y"].size(), rows);
    for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
            const double x = grid_at(-2, 3, cols, j), y = grid_at(-1, 2, rows, i);
            ASSERT_NEAR(num(s["x"][j]), x, 1e-12);
            ASSERT_NEAR(num(s["z"][i * cols + j]), x * x + y * y, 1e-12) << i << "," << j;
        }
    }
    // From 0 at the origin to 13 at (3, 2); the floor map lies below.
    EXPECT_LE(num(a["zlim"][0]), 0.0);
    // The top of the axis is the largest value itself, 3² + 2² = 13, with no margin added.
    EXPECT_NEAR(num(a["zlim"][1]), 13.0, 1e-12);
}

TEST(CliRenderFigureTypes, APolarCurveIsItsRadiusAtEachAngle) {
    const json d = described("polar", "--set graph_type=Polar --set expression_entry='1+cos(x)'");
    const json& a = d["axes"][0];
    EXPECT_EQ(a["kind"], "polar");
    EXPECT_EQ(a["thetalim"][0], 0);
    // The curve covers a full turn although WINDOW isn't passed here; x in the expression is the
    // angle.
    EXPECT_NEAR(num(a["thetalim"][1]), 2 * std::numbers::pi, 1e-12);
    EXPECT_EQ(a["rlim"][0], 0);
    // The radius 1 + cos(x) is largest at angle 0, where it is 2, so a smaller limit would cut the
    // curve.
    EXPECT_GE(num(a["rlim"][1]), 2.0);
    const json& line = a["lines"].at(0);
    ASSERT_GT(line["theta"].size(), 50u);
    for (std::size_t k = 0; k < line["theta"].size(); ++k) {
        // The radius is worked out from the angle in the description, so the test doesn't depend
        // on how the angles are spaced.
        ASSERT_NEAR(num(line["r"][k]), 1 + std::cos(num(line["theta"][k])), 1e-12);
    }
}

TEST(CliRenderFigureTypes, AMosaicDescribesEveryPanel) {
    const json d = described("mosaic", std::string(WINDOW) +
                                           " --set expression_entry='mosaic(2,2, 3D Superficie:x*y, 2D:x**2, Polar:2+sin(x), Imshow:x*y)'");
    // The axes follow the order of the panels in the expression, and the indices below rely on it.
    // Exactly four also means that neither the surface nor the image brings a colour bar axes.
    ASSERT_EQ(d["axes"].size(), 4u);
    const json& surface = d["axes"][0]["surfaces"].at(0);
    const std::size_t cols = surface["shape"][1];
    // Index cols - 1 is the end of the first row, where x·y = 3 · -1 = -3. A grid stored column by
    // column, or starting from the top row, would hold another number there.
    EXPECT_NEAR(num(surface["z"][cols - 1]), 3.0 * -1.0, 1e-12) << "first row at y = -1, last column at x = 3";
    const json& parabola = d["axes"][1]["lines"].at(0);
    for (std::size_t k = 0; k < parabola["x"].size(); ++k)
        ASSERT_NEAR(num(parabola["y"][k]), std::pow(num(parabola["x"][k]), 2), 1e-12);
    const json& rose = d["axes"][2]["lines"].at(0);
    for (std::size_t k = 0; k < rose["theta"].size(); ++k)
        ASSERT_NEAR(num(rose["r"][k]), 2 + std::sin(num(rose["theta"][k])), 1e-12);
    EXPECT_EQ(d["axes"][2]["kind"], "polar");
    // The panel's image is on the same window as a single colour map, so the same grid check
    // applies.
    expect_grid_of_products(d["axes"][3]["images"].at(0));
    // A linear scale is expected for the 3D and polar panels too, not just for the flat ones.
    for (const json& a : d["axes"]) EXPECT_EQ(a["yscale"], "linear");
}

}  // namespace
