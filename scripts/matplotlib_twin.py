#!/usr/bin/python3
"""Redraws a figure description (velorim-cli render --figure-json) with matplotlib.

The twin uses the same numbers, colours, widths, styles, texts and legend, so the two pictures
can be looked at side by side:

    velorim-cli render P.vlr --data F --out ours.png --figure-json fig.json
    scripts/matplotlib_twin.py fig.json twin.png
    convert ours.png twin.png +append side_by_side.png

Drawn: lines, fills, texts, legend, titles, labels, limits and scales of 2-D axes; images,
contour lines and bands, arrow fields and streamlines; polar curves; 3-D lines and surfaces seen
from the described view; colour bars. Spines follow the workspace's open style (no top/right).
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.colorbar  # noqa: E402
import matplotlib.colors as mcolors  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.collections import LineCollection  # noqa: E402
from matplotlib.patches import PathPatch  # noqa: E402
from matplotlib.path import Path  # noqa: E402
from mpl_toolkits.mplot3d.art3d import Poly3DCollection  # noqa: E402

EXPORT_DPI = 300
CONTOUR_LABEL_PT = 9  # the window's contour label size
LINE_STYLES = {"-": "-", "--": "--", ":": ":", "-.": "-.", "": "None"}


def nums(values):
    """Description numbers as floats: null is NaN, "inf"/"-inf" are infinities."""
    return np.array([np.nan if v is None else float(v) for v in values], dtype=float)


def norm_of(record):
    return mcolors.Normalize(vmin=nums([record["vmin"]])[0], vmax=nums([record["vmax"]])[0])


def draw_images(ax, desc):
    for image in desc.get("images", []):
        rows, cols = image["shape"]
        if image.get("truncated"):
            rows, cols = len(image["sample_rows"]), len(image["sample_cols"])
        z = np.ma.masked_invalid(nums(image["z"]).reshape(rows, cols))
        ax.imshow(z, origin="lower", extent=image["extent"], cmap=image["cmap"], norm=norm_of(image),
                  alpha=image["alpha"], zorder=image["zorder"], aspect="auto", interpolation="nearest")


def ring_path(rings):
    vertices, codes = [], []
    for ring in rings:
        pts = list(zip(nums(ring["x"]), nums(ring["y"])))
        if len(pts) < 3:
            continue
        vertices += pts + [pts[0]]
        codes += [Path.MOVETO] + [Path.LINETO] * (len(pts) - 1) + [Path.CLOSEPOLY]
    return Path(vertices, codes) if vertices else None


def draw_contours(ax, desc):
    for contours in desc.get("contours", []):
        if contours["filled"]:
            for band in contours.get("bands", []):
                path = ring_path(band["rings"])
                if path is not None:
                    ax.add_patch(PathPatch(path, facecolor=band["color"], edgecolor="none",
                                           alpha=contours["alpha"], zorder=contours["zorder"]))
            continue
        colours = {}
        for level in contours["lines"]:
            colours[level["level"]] = level["color"]
            for piece in level["pieces"]:
                ax.plot(nums(piece["x"]), nums(piece["y"]), color=level["color"], linewidth=1.5,
                        alpha=contours["alpha"], zorder=contours["zorder"])
        for label in contours.get("labels", []):
            ax.text(label["x"], label["y"], label["content"], rotation=label["rotation"], ha="center",
                    va="center", fontsize=CONTOUR_LABEL_PT, color=colours.get(label["level"], "black"),
                    bbox=dict(facecolor="white", edgecolor="none", pad=0.5), zorder=contours["zorder"] + 0.1)


def draw_fields(ax, desc):
    for q in desc.get("quivers", []):
        args = [nums(q["x"]), nums(q["y"]), nums(q["u"]), nums(q["v"])]
        if q["values"]:
            ax.quiver(*args, nums(q["values"]), cmap=q["cmap"], norm=norm_of(q), pivot=q["pivot"],
                      alpha=q["alpha"], zorder=q["zorder"])
        else:
            ax.quiver(*args, color=q["color"], pivot=q["pivot"], alpha=q["alpha"], zorder=q["zorder"])
    for s in desc.get("streamplots", []):
        cmap = plt.get_cmap(s["cmap"])
        norm = norm_of(s)
        for line in s["lines"]:
            pts = np.column_stack([nums(line["x"]), nums(line["y"])])
            if len(pts) < 2:
                continue
            segments = np.stack([pts[:-1], pts[1:]], axis=1)
            if s["color"] is None:
                values = nums(line["values"])
                colours = cmap(norm(0.5 * (values[:-1] + values[1:])))
                head = cmap(norm(values[len(values) // 2]))
            else:
                colours, head = s["color"], s["color"]
            ax.add_collection(LineCollection(segments, colors=colours, linewidths=s["width_pt"],
                                             alpha=s["alpha"], zorder=s["zorder"]))
            (ax_x, ax_y), (dx, dy) = line["arrow_at"], line["arrow_direction"]
            ax.annotate("", xy=(ax_x + 1e-3 * dx, ax_y + 1e-3 * dy), xytext=(ax_x, ax_y),
                        arrowprops=dict(arrowstyle="-|>", color=head, lw=s["width_pt"], mutation_scale=10),
                        zorder=s["zorder"])


def draw_polar(fig, desc):
    ax = fig.add_axes(desc["bounds"], projection="polar")
    for line in desc.get("lines", []):
        ax.plot(nums(line["theta"]), nums(line["r"]), color=line["color"], linewidth=line["width_pt"],
                linestyle=LINE_STYLES.get(line["style"], "-"), alpha=line["alpha"], zorder=line["zorder"],
                label=line["label"] or None)
    ax.set_xlim(desc["thetalim"])
    ax.set_ylim(desc["rlim"])
    ax.set_title(desc.get("title", ""))
    legend = desc.get("legend")
    if legend and legend.get("entries"):
        ax.legend(loc=legend.get("loc", "best"))


def draw_3d(fig, desc):
    ax = fig.add_axes(desc["bounds"], projection="3d")
    for surface in desc.get("surfaces", []):
        x, y = np.meshgrid(nums(surface["x"]), nums(surface["y"]))
        z = nums(surface["z"]).reshape(x.shape)
        ax.plot_surface(x, y, z, cmap=surface["cmap"], norm=norm_of(surface), alpha=surface["alpha"],
                        rcount=len(surface["drawn_rows"]), ccount=len(surface["drawn_cols"]), linewidth=0)
    for floor in desc.get("contours", []):
        for band in floor.get("bands", []):
            polygons = [list(zip(nums(r["x"]), nums(r["y"]), [floor["offset"]] * len(r["x"]))) for r in band["rings"]]
            ax.add_collection3d(Poly3DCollection(polygons, facecolor=band["color"], edgecolor="none",
                                                 alpha=floor["alpha"]))
    for line in desc.get("lines", []):
        ax.plot(nums(line["x"]), nums(line["y"]), nums(line["z"]), color=line["color"],
                linewidth=line["width_pt"], linestyle=LINE_STYLES.get(line["style"], "-"), alpha=line["alpha"])
    ax.set_xlim(desc["xlim"])
    ax.set_ylim(desc["ylim"])
    ax.set_zlim(desc["zlim"])
    ax.view_init(elev=desc["elev"], azim=desc["azim"])
    ax.set_title(desc.get("title", ""))
    ax.set_xlabel(desc.get("xlabel", ""))
    ax.set_ylabel(desc.get("ylabel", ""))
    ax.set_zlabel(desc.get("zlabel") or "")


def draw_colorbar(fig, desc):
    bar = desc["colorbar"]
    ax = fig.add_axes(desc["bounds"])
    cmap = plt.get_cmap(bar["cmap"])
    levels = bar["levels"]
    if levels and bar["filled"]:
        norm = mcolors.BoundaryNorm(levels, cmap.N)
    else:
        norm = mcolors.Normalize(vmin=bar["vmin"], vmax=bar["vmax"])
    matplotlib.colorbar.ColorbarBase(ax, cmap=cmap, norm=norm, label=bar["label"] or None)


def draw_axes(fig, desc):
    x0, y0, w, h = desc["bounds"]
    ax = fig.add_axes([x0, y0, w, h])
    draw_images(ax, desc)
    draw_contours(ax, desc)
    draw_fields(ax, desc)
    for line in desc.get("lines", []):
        ax.plot(line["x"], line["y"], color=line["color"], linewidth=line["width_pt"],
                linestyle=LINE_STYLES.get(line["style"], "-"), marker=line["marker"] or None,
                markersize=line["marker_size"], alpha=line["alpha"], zorder=line["zorder"],
                label=line["label"] or None)
    for fill in desc.get("fills", []):
        ax.fill_between(fill["x"], fill["y_lower"], fill["y_upper"], color=fill["color"],
                        alpha=fill["alpha"], zorder=fill["zorder"], linewidth=0,
                        label=fill.get("label") or None)
    for text in desc.get("texts", []):
        box = text.get("box")
        bbox = None
        if box:
            style = f"round,pad={box['pad']}" if box.get("rounded") else f"square,pad={box['pad']}"
            bbox = dict(boxstyle=style, facecolor=box["face"], edgecolor=box["edge"], alpha=box["alpha"])
        ax.text(text["x"], text["y"], text["content"], fontsize=text["fontsize"], color=text["color"],
                family=text["family"], fontweight="bold" if text["bold"] else "normal",
                rotation=text["rotation"], ha=text["ha"], va=text["va"], bbox=bbox,
                transform=ax.transAxes if text["coords"] == "axes" else ax.transData, zorder=text["zorder"])
    ax.set_xscale(desc.get("xscale", "linear"))
    ax.set_yscale(desc.get("yscale", "linear"))
    ax.set_xlim(desc["xlim"])
    ax.set_ylim(desc["ylim"])
    ax.set_title(desc.get("title", ""))
    ax.set_xlabel(desc.get("xlabel", ""))
    ax.set_ylabel(desc.get("ylabel", ""))
    ax.spines["top"].set_visible(False)
    ax.spines["right"].set_visible(False)
    legend = desc.get("legend")
    if legend and legend.get("entries"):
        # The description lists artists by z-order; the legend keeps its own entry order.
        handles, labels = ax.get_legend_handles_labels()
        by_label = dict(zip(labels, handles))
        entries = [e for e in legend["entries"] if e in by_label]
        ax.legend([by_label[e] for e in entries], entries, loc=legend.get("loc", "best"))


def main():
    if len(sys.argv) != 3:
        sys.exit("uso: matplotlib_twin.py FIGURA.json SAIDA.png")
    with open(sys.argv[1], encoding="utf-8") as f:
        desc = json.load(f)
    fig = plt.figure(figsize=desc["size_in"], dpi=desc["dpi"], facecolor=desc.get("face", "white"))
    drawers = {"2d": draw_axes, "polar": draw_polar, "3d": draw_3d, "colorbar": draw_colorbar}
    for axes in desc["axes"]:
        drawers.get(axes.get("kind", "2d"), draw_axes)(fig, axes)
    # As velorim-cli exports: 300 dpi, cropped to the drawing.
    fig.savefig(sys.argv[2], dpi=EXPORT_DPI, bbox_inches="tight")


if __name__ == "__main__":
    main()
