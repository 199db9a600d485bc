#!/usr/bin/python3
"""numpy timings for the expressions of bench_expr, on the same inputs, single thread.

Each case is timed twice: as written (numpy allocates every result and temporary afresh, paying
its page faults, as the renderers' calls do) and with the output and temporaries preallocated
and reused through out= (what numpy costs without those faults).

Run with Debian's interpreter right after bench_expr so that both sides share one session:
    /usr/bin/python3 bench/peer_expr.py [--reps 15] [--tsv]
--tsv prints one line per case, name, fresh and reused milliseconds, for bench/compare_numpy.py.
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
    ("sin_sin_400x400", "sin(x)*sin(y)", "grid"),
] + [
    (f"{name}/{n}", expr, n)
    for n in (100_000, 1_000_000, 10_000_000)
    for name, expr in (("sin", "sin(x)"), ("exp_cos_cube", "exp(-x**2)*cos(5*x)+x**3/1000"))
]


def reused(expr, x, y):
    """The same computation into buffers allocated once."""
    a, b, c = np.empty_like(x), np.empty_like(x), np.empty_like(x)
    if expr == "sin(x)":
        return lambda: np.sin(x, out=a)
    if expr == "sin(sqrt(x**2+y**2))":
        def f():
            np.multiply(x, x, out=a); np.multiply(y, y, out=b); np.add(a, b, out=a)
            np.sqrt(a, out=a); return np.sin(a, out=a)
        return f
    if expr == "sin(x)*sin(y)":
        def f():
            np.sin(x, out=a); np.sin(y, out=b); return np.multiply(a, b, out=a)
        return f
    if expr.startswith("exp(-(x**2+y**2)"):
        def f():
            np.multiply(x, x, out=a); np.multiply(y, y, out=b); np.add(a, b, out=a)
            np.multiply(a, -1.0 / (2 * 9.0 ** 2), out=a); np.exp(a, out=a)
            np.multiply(x, 3.0, out=b); np.cos(b, out=b); return np.multiply(a, b, out=a)
        return f
    def f():
        np.multiply(x, x, out=a); np.negative(a, out=a); np.exp(a, out=a)
        np.multiply(x, 5.0, out=b); np.cos(b, out=b); np.multiply(a, b, out=a)
        np.power(x, 3, out=c); np.divide(c, 1000.0, out=c); return np.add(a, c, out=a)
    return f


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
    tsv = "--tsv" in sys.argv
    axis = np.linspace(-10.0, 10.0, 400)
    X, Y = np.meshgrid(axis, axis)
    if not tsv:
        print(f"numpy {np.__version__}, median of {reps} repetitions; fresh outputs | reused buffers")
    for name, expr, kind in CASES:
        code = compile(expr, "<expr>", "eval")
        if kind == "grid":
            env, x, y = dict(NS, x=X, y=Y), X, Y
        else:
            x = np.linspace(-10.0, 10.0, kind)
            env, y = dict(NS, x=x), x
        fresh = median_ms(lambda: eval(code, env), reps)
        kept = median_ms(reused(expr, x, y), reps)
        if tsv:
            print(f"{name}\t{fresh:.6f}\t{kept:.6f}", flush=True)
        else:
            print(f"{name:<24} {fresh:9.3f} ms | {kept:9.3f} ms   {expr}")


if __name__ == "__main__":
    main()
