#!/usr/bin/python3
"""matplotlib (Agg) timing of the figures bench_figure_fields draws, for comparison in the same session.

Run: /usr/bin/python3 bench/peer_figure_fields.py [--out DIR]
Cases (PNG at 300 dpi, tight): filled contours of sin(x)cos(y) on 400 x 400 with 50 levels and a colour
bar; contour lines with 20 labelled levels; a 3D surface sampled 50 x 50 with filled contours on a floor
at a z offset, view (30, 250); streamlines at density 1.2 of (y, -x) on 40 x 40; a 20 x 20 arrow field.
Also one redraw of the 3D figure at screen size after a change of azimuth (a mouse rotation step).
"""
import os
import statistics
import sys
import tempfile
from time import perf_counter

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from mpl_toolkits.mplot3d import Axes3D  # noqa: E402,F401

REPS = 5

x1 = np.linspace(-10.0, 10.0, 400)
X, Y = np.meshgrid(x1, x1)
Z = np.sin(X) * np.cos(Y)
sx = np.linspace(-3, 3, 40)
SX, SY = np.meshgrid(sx, sx)
qx = np.linspace(-3, 3, 20)
QX, QY = np.meshgrid(qx, qx)


def fig():
    return plt.figure(figsize=(10, 7), dpi=100)


def contourf_fig():
    f = fig()
    ax = f.add_subplot()
    cs = ax.contourf(X, Y, Z, levels=50, cmap="viridis")
    f.colorbar(cs, ax=ax)
    return f


def contour_fig():
    f = fig()
    ax = f.add_subplot()
    cs = ax.contour(X, Y, Z, levels=20, cmap="viridis")
    ax.clabel(cs, inline=True, fontsize=8)
    return f


def surface_fig():
    f = fig()
    ax = f.add_subplot(projection="3d")
    off = float(Z.min()) - 1.0
    ax.plot_surface(X, Y, Z, rcount=50, ccount=50, cmap="viridis", linewidth=0, antialiased=True)
    ax.contourf(X, Y, Z, zdir="z", offset=off, levels=20, cmap="viridis")
    ax.set_zlim(off, float(Z.max()))
    ax.view_init(30, 250)
    return f


def stream_fig():
    f = fig()
    ax = f.add_subplot()
    ax.streamplot(SX, SY, SY, -SX, density=1.2)
    return f


def quiver_fig():
    f = fig()
    ax = f.add_subplot()
    ax.quiver(QX, QY, QY, -QX)
    return f


def main():
    out = sys.argv[sys.argv.index("--out") + 1] if "--out" in sys.argv else tempfile.mkdtemp(prefix="peer-fields-")
    os.makedirs(out, exist_ok=True)
    cases = [("contourf 50 levels + colorbar -> PNG 300 dpi tight", contourf_fig),
             ("contour 20 labelled levels -> PNG 300 dpi tight", contour_fig),
             ("surface 50x50 + floor contourf -> PNG 300 dpi tight", surface_fig),
             ("streamplot density 1.2, 40x40 -> PNG 300 dpi tight", stream_fig),
             ("quiver 20x20 -> PNG 300 dpi tight", quiver_fig)]
    for name, build in cases:
        times = []
        for r in range(REPS + 1):
            t0 = perf_counter()
            f = build()
            f.savefig(os.path.join(out, "peer.png"), dpi=300, bbox_inches="tight")
            plt.close(f)
            if r:
                times.append((perf_counter() - t0) * 1e3)
        print(f"{name}: median {statistics.median(times):.0f} ms, min {min(times):.0f} ms")
    f = surface_fig()
    f.canvas.draw()
    ax = f.axes[0]
    times = []
    for k in range(REPS + 1):
        ax.view_init(30, 252 + 2 * k)
        t0 = perf_counter()
        f.canvas.draw()
        if k:
            times.append((perf_counter() - t0) * 1e3)
    print(f"surface 50x50 rotation redraw at screen size: median {statistics.median(times):.0f} ms")


if __name__ == "__main__":
    main()
