#!/usr/bin/python3
"""matplotlib (Agg) timing of the figures bench_figure draws, for comparison in the same session.

Run: /usr/bin/python3 bench/peer_figure.py [--out DIR]
Cases: ten curves of 2000 points with a legend saved to PNG at 300 dpi (tight); a 1e6-point line
drawn at screen size (10 x 7 in at 100 dpi); the same line saved to PNG at 300 dpi (tight).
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

REPS = 5


def curves_figure():
    x = np.linspace(0.0, 10.0, 2000)
    fig = plt.figure(figsize=(10, 7), dpi=100)
    ax = fig.add_subplot()
    for k in range(10):
        ax.plot(x, np.sin(x + 0.3 * k) * (1 + 0.1 * k), label=f"curva {k + 1}")
    ax.legend()
    return fig


def million_figure():
    x = np.linspace(0.0, 100.0, 1_000_000)
    rng = np.random.default_rng(107)
    y = np.sin(x) + 0.1 * rng.standard_normal(x.size)
    fig = plt.figure(figsize=(10, 7), dpi=100)
    ax = fig.add_subplot()
    ax.plot(x, y, lw=1.0)
    return fig


def timed(run):
    run()  # warm-up: lazy imports, font cache
    times = []
    for _ in range(REPS):
        t0 = perf_counter()
        run()
        times.append((perf_counter() - t0) * 1e3)
    return statistics.median(times)


def main():
    out = sys.argv[sys.argv.index("--out") + 1] if "--out" in sys.argv else tempfile.mkdtemp()
    os.makedirs(out, exist_ok=True)

    def curves_png():
        f = curves_figure()
        f.savefig(os.path.join(out, "curves.png"), dpi=300, bbox_inches="tight")
        plt.close(f)

    def million_screen():
        f = million_figure()
        f.canvas.draw()
        plt.close(f)

    def million_png():
        f = million_figure()
        f.savefig(os.path.join(out, "million.png"), dpi=300, bbox_inches="tight")
        plt.close(f)

    for name, run in [("10 curves x 2000 pts + legend -> PNG 300 dpi tight", curves_png),
                      ("1e6-point line drawn at 1000x700 px", million_screen),
                      ("1e6-point line -> PNG 300 dpi tight", million_png)]:
        print(f"{name}: {timed(run):.1f} ms (median of {REPS})", flush=True)


if __name__ == "__main__":
    main()
