#!/usr/bin/python3
"""Redraws a figure description (velorim-cli render --figure-json) with matplotlib.

The twin uses the same numbers, colours, widths, styles, texts and legend, so the two pictures
can be looked at side by side:

    velorim-cli render P.vlr --data F --out ours.png --figure-json fig.json
    scripts/matplotlib_twin.py fig.json twin.png
    convert ours.png twin.png +append side_by_side.png

Only what a 2-D figure description holds is drawn (lines, fills, texts, error bars, legend,
titles, labels, limits, scales); spines follow the workspace's open style (no top/right).
"""
import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

EXPORT_DPI = 300
LINE_STYLES = {"-": "-", "--": "--", ":": ":", "-.": "-.", "": "None"}


def draw_axes(fig, desc):
    x0, y0, w, h = desc["bounds"]
    ax = fig.add_axes([x0, y0, w, h])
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
    for axes in desc["axes"]:
        if axes.get("kind", "2d") in ("2d", "cartesian", "axes"):
            draw_axes(fig, axes)
    # As velorim-cli exports: 300 dpi, cropped to the drawing.
    fig.savefig(sys.argv[2], dpi=EXPORT_DPI, bbox_inches="tight")


if __name__ == "__main__":
    main()
