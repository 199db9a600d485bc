#!/usr/bin/python3
"""numpy timings for the expressions of bench_expr, on the same inputs, single thread.

Run with Debian's interpreter right after bench_expr so that both sides share one session:
    /usr/bin/python3 bench/peer_expr.py [--reps 15]
Inputs follow bench/peer/bench_peer.py group b01: x = linspace(-10, 10, N); the grids are
meshgrid(linspace(-10, 10, 400)) with x along the columns; sigma = 9.
"""
import os
import statistics
import sys
from time import perf_counter

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np

NS = dict(sin=np.sin, cos=np.cos, exp=np.exp, sqrt=np.sqrt, sigma=9.0)
CASES = [
    ("sin_sqrt_400x400", "sin(sqrt(x**2+y**2))", "grid"),
    ("gauss_cos_400x400", "exp(-(x**2+y**2)/(2*sigma**2))*cos(3*x)", "grid"),
    ("sin_1e6", "sin(x)", "line"),
    ("exp_cos_cube_1e6", "exp(-x**2)*cos(5*x)+x**3/1000", "line"),
]


def median_ms(fn, reps, target_s=0.02):
    fn()
    t0 = perf_counter()
    fn()
    first = perf_counter() - t0
    number = max(1, int(target_s / max(first, 1e-7)))
    times = []
    for _ in range(reps):
        t0 = perf_counter()
        for _ in range(number):
            fn()
        times.append((perf_counter() - t0) / number * 1e3)
    return statistics.median(times)


def main():
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 15
    axis = np.linspace(-10.0, 10.0, 400)
    X, Y = np.meshgrid(axis, axis)
    line = np.linspace(-10.0, 10.0, 1_000_000)
    print(f"numpy {np.__version__}, median of {reps} repetitions")
    for name, expr, kind in CASES:
        code = compile(expr, "<expr>", "eval")
        env = dict(NS, x=X, y=Y) if kind == "grid" else dict(NS, x=line)
        print(f"{name:<22} {median_ms(lambda: eval(code, env), reps):9.3f} ms   {expr}")


if __name__ == "__main__":
    main()
