#!/usr/bin/python3
"""Reference values for the signal numerics, computed with Debian's numpy/scipy.

Run with /usr/bin/python3 from anywhere; writes tests/fixtures/experimental/{savgol,simpson,als}_cases.txt.
Each case is a header line "case NAME key=value ..." followed by named rows of numbers.
"""
import os

import numpy as np
from scipy import sparse
from scipy.integrate import simpson
from scipy.signal import savgol_filter
from scipy.sparse.linalg import spsolve

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "experimental")
rng = np.random.default_rng(20261220)


def row(name, values):
    return name + " " + " ".join(repr(float(v)) for v in values) + "\n"


def write(name, cases):
    with open(os.path.join(OUT, name), "w") as f:
        for header, rows in cases:
            f.write("case " + header + "\n")
            for key, values in rows:
                f.write(row(key, values))


def savgol_cases():
    cases = []
    for label, n, w in (("noisy_quadratic", 40, 11), ("barely_fits", 12, 11), ("wide", 101, 21), ("smallest", 6, 5), ("beyond_fixed_kernels", 200, 41)):
        t = np.arange(n)
        y = 0.02 * (t - n / 3) ** 2 + rng.normal(0, 1, n) + 50
        cases.append((f"{label} window={w} order=3", [("y", y), ("expected", savgol_filter(y, w, 3, mode="interp"))]))
    return cases


def parabola_last_interval(x, y):
    c = np.polyfit(x[-3:] - x[-2], y[-3:], 2)
    p = np.polyint(c)
    return np.polyval(p, x[-1] - x[-2]) - np.polyval(p, 0.0)


def simpson_reference(x, y):
    # Odd counts: scipy's composite rule for uneven spacing. Even counts: that rule on all but the
    # last sample plus the exact integral of the parabola through the last three.
    if len(x) % 2 == 1:
        return simpson(y, x=x)
    return simpson(y[:-1], x=x[:-1]) + parabola_last_interval(x, y)


def simpson_cases():
    cases = []
    for label, n, offset in (("uneven_odd", 11, 0.0), ("uneven_even", 10, 0.0), ("offset_even", 30, 1500.0), ("four", 4, 0.0)):
        x = offset + np.cumsum(rng.uniform(0.2, 1.5, n))
        y = np.sin(x / 3.0) * 10 + rng.normal(0, 0.5, n)
        cases.append((label, [("x", x), ("y", y), ("expected", [simpson_reference(x, y)])]))
    return cases


def als(y, lam, p, niter):
    n = len(y)
    d = sparse.diags([1.0, -2.0, 1.0], [0, 1, 2], shape=(n - 2, n), format="csc")
    h = (lam * (d.T @ d)).tocsc()
    w = np.ones(n)
    z = np.zeros(n)
    for _ in range(niter):
        z = spsolve((sparse.diags(w, 0, shape=(n, n), format="csc") + h).tocsc(), w * y)
        w = np.where(y > z, p, 1.0 - p)
    return y - z


def als_cases():
    cases = []
    for label, n, lam in (("raman_like", 300, 1e5), ("stiff_small", 60, 1e3), ("three_points", 3, 10.0),
                           ("stiffest_accepted", 200, 1e9)):
        x = np.linspace(0, 10, n)
        y = 5 + 0.8 * x + 30 * np.exp(-((x - 4) / 0.3) ** 2) + 12 * np.exp(-((x - 7) / 0.5) ** 2) + rng.normal(0, 0.3, n)
        cases.append((f"{label} lam={lam!r} p=0.01 niter=15", [("y", y), ("expected", als(y, lam, 0.01, 15))]))
    return cases


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write("savgol_cases.txt", savgol_cases())
    write("simpson_cases.txt", simpson_cases())
    write("als_cases.txt", als_cases())
