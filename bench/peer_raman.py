#!/usr/bin/python3
"""Peer timing for the Raman deconvolution: scipy.optimize.least_squares(method="trf") on the
problem bench_raman.cpp solves (8 pseudo-Voigt peaks, 4000 points), from the same start and
bounds, with the default 2-point Jacobian and max_nfev 60000.

Run with Debian's interpreter: /usr/bin/python3 bench/peer_raman.py [--reps N] [--check]
--check also fits the three-Lorentzian recovery spectrum of the tests and prints the centres.
"""
import math
import sys
import time

import numpy as np
from scipy.optimize import least_squares
from scipy.signal import find_peaks

# Same spectrum as bench_raman.cpp: (A, x0, sigma, gamma, eta) on x = linspace(200, 1800, 4000).
PEAKS = [(900.0, 320.0, 9.0, 7.0, 0.4), (500.0, 465.0, 12.0, 10.0, 0.6), (1200.0, 620.0, 6.0, 5.0, 0.3),
         (700.0, 790.0, 15.0, 12.0, 0.5), (1000.0, 1000.0, 8.0, 6.0, 0.7), (400.0, 1180.0, 20.0, 18.0, 0.5),
         (850.0, 1350.0, 10.0, 9.0, 0.2), (600.0, 1590.0, 14.0, 11.0, 0.8)]
N = 4000


def pv(x, A, x0, s, g, eta):
    g2 = max(abs(g), 1e-15) ** 2
    s1 = max(abs(s), 1e-15)
    e = min(max(eta, 0.0), 1.0)
    d = x - x0
    return A * (e * g2 / (d * d + g2) + (1 - e) * np.exp(-d * d / (2 * s1 * s1)))


def lor(x, A, x0, g):
    g2 = max(abs(g), 1e-15) ** 2
    return A * g2 / ((x - x0) ** 2 + g2)


def spectrum():
    x = np.linspace(200.0, 1800.0, N)
    y = np.zeros_like(x)
    for p in PEAKS:
        y += pv(x, *p)
    # Deterministic ripple instead of random noise, reproduced exactly in C++.
    y += 5.0 * np.sin(0.37 * np.arange(N))
    return x, y


def start(x, y, n, k):
    """Start and bounds of the deconvolution (detection, merge rule, width guess)."""
    N = len(y)
    base, span = y.min(), y.max() - y.min()
    d = max(3, N // (3 * n))
    peaks, _ = find_peaks(y, height=base + 0.15 * span, distance=d)
    if len(peaks) < n:
        idx = sorted(set([int(j * (N - 1) // (n + 1)) for j in range(1, n + 1)]) | set(peaks.tolist()))[:n]
    else:
        idx = sorted(peaks[np.argsort(y[peaks])[::-1][:n]].tolist())
    w = max((x[-1] - x[0]) / (4 * n), 1e-6)
    p0, lo, hi = [], [], []
    for i in idx:
        p0 += [max(y[i] - base, 0.05 * span), x[i], w] + ([w, 0.5] if k == 5 else [])
    while len(p0) < n * k:
        p0 += [0.1 * span, x[N // 2], w] + ([w, 0.5] if k == 5 else [])
    span_x = x[-1] - x[0]
    for _ in range(n):
        lo += [0, x[0], 1e-6] + ([1e-6, 0] if k == 5 else [])
        hi += [np.inf, x[-1], span_x] + ([span_x, 1] if k == 5 else [])
    return np.array(p0), (np.array(lo), np.array(hi))


def model(x, p, n, k, f):
    return sum(f(x, *p[j * k:(j + 1) * k]) for j in range(n))


def fit(x, y, n, k, f):
    p0, bounds = start(x, y, n, k)
    return least_squares(lambda p: model(x, p, n, k, f) - y, p0, bounds=bounds, method="trf", max_nfev=60000)


def main():
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 5
    x, y = spectrum()
    times = []
    for _ in range(reps):
        t0 = time.perf_counter()
        res = fit(x, y, 8, 5, pv)
        times.append(time.perf_counter() - t0)
    yp = model(x, res.x, 8, 5, pv)
    r2 = 1 - np.sum((y - yp) ** 2) / np.sum((y - y.mean()) ** 2)
    print(f"scipy least_squares trf, 8 pseudo-Voigt peaks, {N} points: median {1e3 * np.median(times):.1f} ms, "
          f"min {1e3 * min(times):.1f} ms over {reps}; nfev={res.nfev} njev={res.njev} R2={r2:.6f}")
    print("centres:", " ".join(f"{c:.3f}" for c in res.x[1::5]))
    if "--check" in sys.argv:
        xs = np.linspace(400.0, 650.0, 1001)
        ys = 20.0 + sum(lor(xs, A, c, g) for A, c, g in [(1000, 480, 15), (600, 515, 12), (800, 560, 20)])
        r = fit(xs, ys, 3, 3, lor)
        print("recovery centres:", r.x[1::3], "status", r.status)


if __name__ == "__main__":
    main()
