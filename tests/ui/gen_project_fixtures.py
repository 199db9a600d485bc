"""Writes the project files a fresh panel of each environment saves, as Python's json module
writes them (ASCII escapes, two-space indent, no final line end).

Run with /usr/bin/python3 from the repository root; writes tests/fixtures/ui/*.vlr.
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "fixtures", "ui")

SOLID = "Cont\u00ednua   \u2500\u2500\u2500\u2500"

# Values of the controls both panels share, as a fresh panel reports them. The first 3D view
# looks from azimuth 250, inside the azimuth slider's range.
COMMON_START = {
    "xmin": "-10", "xmax": "10", "ymin": "-10", "ymax": "10",
    "title": "", "xlabel": "", "ylabel": "", "zlabel": "",
    "cmap": "viridis", "font_size": 14.0, "linewidth": 2.0, "alpha": 0.9, "alpha_floor": 0.85,
    "azim": 250.0, "elev": 30.0, "resolution": 200.0,
    "dark_mode": 0, "show_grid": 0, "box_style": 0, "overlay_mode": 0, "fix_axis_window": 0,
    "show_x_labels": 1, "show_y_labels": 1, "show_z_labels": 1,
    "style_3d": "Cubo Completo", "curve_colors": "",
}

KEY_ORDER = [
    "mode", "graph_type", "expression", "params_box", "xmin", "xmax", "ymin", "ymax", "title",
    "xlabel", "ylabel", "zlabel", "cmap", "font_size", "linewidth", "alpha", "alpha_floor", "azim",
    "elev", "resolution", "dark_mode", "show_grid", "box_style", "overlay_mode", "fix_axis_window",
    "show_x_labels", "show_y_labels", "show_z_labels", "norm_type", "fit_type", "apply_smooth",
    "smooth_window", "cross_sections", "cross_count", "cross_positions", "style_3d", "curve_colors",
    "exp_line_style", "exp_marker", "exp_marker_size", "exp_color",
]


def theoretical():
    values = dict(COMMON_START)
    values.update({
        "mode": "theoretical", "graph_type": "2D", "expression": "sin(x)", "params_box": "BOX=\n",
        # experimental controls absent
        "norm_type": "Nenhuma", "fit_type": "Nenhum", "apply_smooth": False, "smooth_window": 11,
        "cross_sections": 0, "cross_count": 3.0, "cross_positions": "20, 50, 80",
        "exp_line_style": SOLID, "exp_marker": "Nenhum", "exp_marker_size": 6, "exp_color": "",
    })
    return values


def experimental():
    values = dict(COMMON_START)
    values.update({
        "mode": "experimental", "graph_type": "", "expression": "", "params_box": "BOX=\n",
        "norm_type": "Nenhuma", "fit_type": "Nenhum", "apply_smooth": 0, "smooth_window": 11.0,
        # theoretical controls absent
        "cross_sections": False, "cross_count": 3, "cross_positions": "20, 50, 80",
        "exp_line_style": SOLID, "exp_marker": "Nenhum", "exp_marker_size": 6.0, "exp_color": "",
    })
    return values


def write(name, values):
    ordered = {key: values[key] for key in KEY_ORDER}
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="") as f:
        json.dump(ordered, f, indent=2)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("theoretical_defaults.vlr", theoretical())
    write("experimental_defaults.vlr", experimental())
