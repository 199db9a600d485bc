// Writes one PNG and one PDF per artist kind into the tests' gallery folder for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "figure/arrow_patch.h"
#include "figure/errorbar.h"
#include "figure/export.h"
#include "figure/figure.h"
#include "figure/fill_between.h"
#include "figure/legend.h"
#include "figure/table.h"
#include "support/gallery_output.h"
#include "support/samples.h"

using namespace velorim::figure;

namespace {

using velorim::test_support::linspace;
using velorim::test_support::map;

// A PNG and a PDF at print resolution, cropped to the drawing; `kinds` are the artists the
// picture is about, each of which must show.
void save_both(Figure& fig, const std::string& name, const std::vector<std::string>& kinds) {
    // The last true asks for the PDF beside the PNG. The artist names in `kinds` pass through
    // unchanged, so a picture that loses one of them fails its test even though the tests here
    // hold no EXPECT of their own.
    velorim::test_support::save_gallery(fig, name, kinds, {{300.0, true, 0.1}, true});
}

}  // namespace

TEST(Gallery, LinesMarkersAndLegend) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    const auto x = linspace(-10, 10, 400);
    const char* styles[] = {"-", "--", ":", "-."};
    // The index shifts the phase and scales the height, so curve i is sin(v + i) · (1 + 0.2i) with
    // amplitudes 1.0, 1.2, 1.4 and 1.6. Without this the four styles would lie on top of each
    // other and could not be compared.
    for (int i = 0; i < 4; ++i) {
        LineProps p;
        p.linestyle = styles[i];
        p.label = std::string("estilo ") + styles[i];
        p.linewidth_pt = 2.0;
        ax.plot(x, map(x, [&](double v) { return std::sin(v + i) * (1 + 0.2 * i); }), p);
    }
    const char* markers[] = {"o", "s", "^", "v", "D", "+", "x", "*", "."};
    // Each marker is a line of a single point with its stroke turned off. They stand in a row at x
    // = -9, -7, … 7, and y = -1.8 keeps the row just below the deepest curve, which goes down to
    // about -1.6.
    for (int i = 0; i < 9; ++i) {
        LineProps p;
        p.linestyle = "";
        p.marker = markers[i];
        p.markevery = 1;
        std::vector<double> mx = {-9.0 + 2.0 * i};
        std::vector<double> my = {-1.8};
        ax.plot(mx, my, p);
    }
    ax.set_title("Linhas, marcadores e legenda", 16.0, 10.0);
    ax.set_xlabel("x (m)", 14.0);
    ax.set_ylabel("y (V)", 14.0);
    ax.legend(LegendOptions{});
    save_both(fig, "lines", {"line", "legend"});
}

TEST(Gallery, FillErrorbarAxhline) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    const auto x = linspace(0, 10, 50);
    // The curve decays from 3 at x = 0 to about 0.25 at x = 10. The band of ±0.3 around it
    // therefore dips to about -0.05 at the right end and crosses the zero line drawn further down.
    const auto y = map(x, [](double v) { return std::exp(-v / 4) * 3; });
    FillProps fp;
    fp.alpha = 0.3;
    fp.label = "banda";
    ax.fill_between(x, map(y, [](double v) { return v + 0.3; }), map(y, [](double v) { return v - 0.3; }), fp);
    ErrorBarProps ep;
    ep.label = "Dados";
    ep.capsize_pt = 4;
    ep.color = "#2c3e50";
    ep.marker = "s";
    std::vector<double> ex = {1, 3, 5, 7, 9};
    // The points sit on the same decay curve as the band. Their errors of 0.25 are smaller than
    // its half width of 0.3, so bars and caps should end inside the fill. The error vector needs
    // one entry for each of the five x values.
    ax.errorbar(ex, map(ex, [](double v) { return std::exp(-v / 4) * 3; }), std::vector<double>(5, 0.25), ep);
    LineProps lp;
    lp.color = "gray";
    lp.linestyle = "--";
    lp.label = "zero";
    ax.axhline(0.0, lp);
    ax.grid().visible = true;
    ax.grid().linestyle = "--";
    ax.grid().alpha = 0.5;
    LegendOptions lo;
    lo.shadow = true;
    ax.legend(lo);
    // The "line" entry stands for the axhline, as nothing is plotted with plot() here.
    save_both(fig, "fill_errorbar", {"fill", "errorbar", "line", "legend"});
}

TEST(Gallery, TextBoxesAndArrows) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.set_xlim(0, 10);
    ax.set_ylim(0, 11);
    const char* styles[] = {"->", "<-", "<->", "-|>", "<|-|>", "]-", "]-[", "fancy", "simple", "wedge"};
    // One row per style: the arrow runs from x = 1 to 5 at height 10.3 - i and its own style
    // string is written at x = 5.5. Ten rows go from 10.3 down to 1.3, inside the y limits of 0 to
    // 11; a longer list needs wider limits or closer rows.
    for (int i = 0; i < 10; ++i) {
        ArrowProps ap;
        ap.style = styles[i];
        ap.color = "darkred";
        ap.linewidth_pt = 2.0;
        ap.mutation_scale = 20;
        ax.arrow(1, 10.3 - i, 5, 10.3 - i, ap);
        TextProps tp;
        tp.font.family = "monospace";
        tp.va = "center";
        ax.text(5.5, 10.3 - i, styles[i], tp);
    }
    // Serves as a template: `result` and `sq` below are copies of it, so a change here also
    // reaches those two wherever they do not override the field.
    TextProps box;
    box.coords = Coords::AxesFraction;
    box.ha = "center";
    box.va = "center";
    box.font.size_pt = 12;
    box.has_box = true;
    box.box.pad = 0.5;
    box.box.edgecolor = "gray";
    box.box.alpha = 0.7;
    box.box.linewidth_pt = 1.5;
    ax.text(0.8, 0.5, "Anotação", box);
    // Keeps the gray edge, the box and the axes-fraction coordinates of `box`. With "left" and
    // "top" the point (0.72, 0.96) is the upper left anchor, so the two lines grow down and to the
    // right.
    TextProps result = box;
    result.font.family = "monospace";
    result.font.size_pt = 10;
    result.ha = "left";
    result.va = "top";
    result.box.pad = 0.4;
    result.box.alpha = 0.9;
    result.box.linewidth_pt = 1.0;
    ax.text(0.72, 0.96, "y = a·x + b\nR² = 0.9987", result);
    // Starts from fresh properties and not from `box`, so it keeps the default coordinates, as the
    // style names beside the arrows do.
    TextProps rot;
    rot.rotation_deg = 30;
    rot.font.size_pt = 14;
    rot.font.bold = true;
    rot.color = "navy";
    ax.text(7, 2, "rotacionado", rot);
    // Copied from `box`, not from `result`, so it is centred on its point and keeps the 12 pt
    // size.
    TextProps sq = box;
    sq.box.style = "square";
    sq.box.facecolor = "lightyellow";
    sq.box.edgecolor = "black";
    ax.text(0.8, 0.25, "caixa quadrada", sq);
    save_both(fig, "text_arrows", {"arrow", "text"});
}

TEST(Gallery, Table) {
    Figure fig;
    Axes& ax = fig.add_subplot(1, 1, 0);
    ax.set_axis_off(true);
    ax.set_title("Parâmetros ajustados", 14.0, 12.0);
    TableProps tp;
    tp.fontsize_pt = 11;
    tp.row_scale = 1.6;
    // The returned handle gives access to the cells after the table has been built. All styling
    // has to be done before save_both draws the figure.
    auto table = ax.table({"Amostra", "A", "τ (s)", "R²"},
                          {{"S1", "1.02", "0.35", "0.998"}, {"Amostra longa 2", "0.97", "0.41", "0.995"},
                           {"S3", "1.10", "0.29", "0.990"}},
                          tp);
    // Row 0 is the header, dark with white bold text. The body starts at row 1 and alternates by
    // parity: rows 1 and 3 are white, row 2 is tinted.
    for (int c = 0; c < table->cols(); ++c) {
        table->cell(0, c).face = QColor("#1a2a3a");
        table->cell(0, c).text_color = Qt::white;
        table->cell(0, c).bold = true;
        for (int r = 1; r < table->rows(); ++r) {
            table->cell(r, c).face = QColor(r % 2 ? "#ffffff" : "#eef3f7");
            table->cell(r, c).edge = QColor("#c9d6e0");
            table->cell(r, 0).bold = true;
        }
        table->cell(0, c).edge = QColor("#c9d6e0");
    }
    save_both(fig, "table", {"table"});
}

TEST(Gallery, GridsTwinAndTicks) {
    Figure fig;
    GridOptions g;
    g.rows = 2;
    g.cols = 2;
    // The panels cover x ranges from 1e-9 up to 1e6, so a shared x axis would squash most of them
    // to nothing.
    g.sharex = false;
    g.height_ratios = {2, 1};
    fig.subplot_params().hspace = 0.35;
    auto axs = fig.subplots(g);
    const auto x = linspace(1e-9, 3e-9, 100);
    // The slope adds only 0.0005 to 0.0015 to 1000.001, so y runs from 1000.0015 to 1000.0025.
    // Plain tick labels would differ only in their last digits, which calls for an offset, while x
    // calls for a power of ten.
    axs[0]->plot(x, map(x, [](double v) { return 1000.001 + v * 5e5; }));
    axs[0]->set_title("offset e 1e−9");
    const auto x2 = linspace(0, 1e6, 50);
    axs[1]->plot(x2, map(x2, [](double v) { return -v * 30; }));
    axs[1]->set_title("grandes");
    axs[1]->spine("top").visible = false;
    axs[1]->spine("right").visible = false;
    const auto x3 = linspace(0, 6.28, 100);
    axs[2]->plot(x3, map(x3, [](double v) { return std::sin(v); }), [] { LineProps p; p.label = "sin"; return p; }());
    // The twin shares the x axis but has a y scale of its own. On the scale of the sine, which
    // spans ±1, the ±100 curve would flatten the other one.
    Axes& twin = axs[2]->twinx();
    twin.plot(x3, map(x3, [](double v) { return 100 * std::cos(v); }), [] { LineProps p; p.color = "#e74c3c"; p.label = "derivada"; return p; }());
    twin.set_ylabel("derivada");
    axs[2]->set_ylabel("sin");
    // A single point has no segment to stroke, so the marker is all there is to see, and the data
    // give both axes a range of zero width.
    axs[3]->plot(std::vector<double>{2.0}, std::vector<double>{3.0}, [] { LineProps p; p.linestyle = ""; p.marker = "o"; return p; }());
    axs[3]->set_box_aspect(1.0);
    axs[3]->yaxis().labels_visible = false;
    axs[3]->set_title("ponto único, quadrado");
    save_both(fig, "grids", {"line"});
}

TEST(Gallery, DarkThemeOpenFrameAndLegendStyles) {
    Figure fig;
    const QColor bg("#1a1a2e");
    fig.set_facecolor(bg);
    GridOptions g;
    g.cols = 2;
    auto axs = fig.subplots(g);
    const auto x = linspace(0, 10, 200);
    for (Axes* ax : axs) {
        ax->set_facecolor(bg);
        for (AxisStyle* s : {&ax->xaxis(), &ax->yaxis()}) {
            s->tick_color = Qt::white;
            s->label_color = Qt::white;
            s->label_size_pt = 12;
            s->axis_label_color = Qt::white;
        }
        // The frame, ticks and labels are set to white one by one because the facecolor calls
        // change only the background. Both panels get all four spines here; the first one then
        // loses its top and right.
        for (const char* side : {"left", "right", "top", "bottom"}) ax->spine(side).color = Qt::white;
        ax->grid().visible = true;
        ax->grid().color = Qt::white;
        ax->grid().linestyle = "--";
        ax->grid().alpha = 0.5;
        LineProps a;
        a.label = "dados";
        a.color = "#2980b9";
        a.marker.push_back('o');
        a.markevery = 20;
        ax->plot(x, map(x, [](double v) { return std::sin(v); }), a);
        LineProps b;
        b.label = "ajuste";
        b.color = "#e74c3c";
        b.zorder = 6;
        ax->plot(x, map(x, [](double v) { return 0.9 * std::sin(v); }), b);
        ax->set_xlabel("tempo (s)", 14);
    }
    axs[0]->spine("top").visible = false;
    axs[0]->spine("right").visible = false;
    axs[0]->set_title("Tema escuro, moldura aberta", 16, 10);
    LegendOptions lo;
    lo.loc = "lower left";
    // The frame is filled with the background colour and outlined in white. The second legend has
    // no frame at all, so its white text stands directly on the axes.
    lo.facecolor = bg;
    lo.text_color = Qt::white;
    lo.edgecolor = Qt::white;
    lo.fontsize_pt = 12;
    axs[0]->legend(lo);
    LegendOptions plain;
    plain.frameon = false;
    plain.loc = "upper center";
    plain.text_color = Qt::white;
    axs[1]->legend(plain);
    axs[1]->xaxis().direction = "in";
    axs[1]->yaxis().direction = "inout";
    axs[1]->xaxis().labels_visible = false;
    axs[1]->set_title("ticks para dentro, sem números em x", 12);
    save_both(fig, "dark_theme", {"line", "legend"});
}

TEST(Gallery, BadInputDrawsSanely) {
    Figure fig;
    GridOptions g;
    g.rows = 2;
    g.cols = 2;
    auto axs = fig.subplots(g);
    const double nan = std::nan("");
    // The NaN at x = 2 and the infinity at x = 4 cut the curve into 0–1, the lone point 3, and
    // 5–6. Point 3 has no finite neighbour to be joined to, so only its marker can show it.
    axs[0]->plot(std::vector<double>{0, 1, 2, 3, 4, 5, 6}, std::vector<double>{1, 2, nan, 4, INFINITY, 3, 2},
                 [] { LineProps p; p.marker = "o"; return p; }());
    axs[0]->set_title("NaN e inf fazem lacunas");
    // Empty vectors give the axes no values from which to take limits.
    axs[1]->plot(std::vector<double>{}, std::vector<double>{});
    axs[1]->set_title("sem dados");
    // Both y values are 5, so limits taken straight from the data would have no height to map onto
    // the panel.
    axs[2]->plot(std::vector<double>{0, 1}, std::vector<double>{5, 5});
    axs[2]->set_title("faixa de largura zero");
    // The x values are 1000 plus one and two millionths, so their labels need an offset and a
    // factor at once. The y values are large and negative and only 0.4 apart.
    axs[3]->plot(std::vector<double>{1000.000001, 1000.000002}, std::vector<double>{-20000.5, -20000.1});
    axs[3]->set_title("offset e fator juntos");
    save_both(fig, "bad_input", {"line"});
}
