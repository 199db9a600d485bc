#!/usr/bin/python3
"""Reference optima from scipy for the least-squares agreement tests.

Writes tests/fixtures/experimental/least_squares_reference.json: for each problem the data, the
start, the bounds (TRF), scipy's optimum from curve_fit(method="lm") and
least_squares(method="trf"), and curve_fit's parameter covariance (pcov) without and with the
bounds, each with the optimum it belongs to. The covariance fits use central differences
(jac="3-point"): with its default forward differences pcov carries only about six digits.
Run with /usr/bin/python3 (Debian's numpy/scipy)."""
import json
import math
import os

import numpy as np
from scipy.optimize import curve_fit, least_squares
from scipy.special import erf

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "fixtures", "experimental", "least_squares_reference.json")


def noise(n, seed):
    # A fixed, platform-free sequence in [-1, 1].
    return np.array([math.sin(seed * 12.9898 + i * 78.233) * 43758.5453 % 2 - 1 for i in range(n)])


def gaussian(x, A, mu, s): return A * np.exp(-(x - mu) ** 2 / (2 * max(abs(s), 1e-15) ** 2))
def exp_decay(x, A, tau, C): return A * np.exp(-x / (tau if tau != 0 else 1e-15)) + C
def lorentzian(x, A, x0, g):
    g = max(abs(g), 1e-15)
    return A * g * g / ((x - x0) ** 2 + g * g)
def sigmoid(x, A, k, x0): return A / (1 + np.exp(-k * (x - x0)))
def erf_func(x, A, k, x0, C): return A * erf(k * (x - x0)) + C
def damped_osc(x, A, tau, w, phi, C): return A * np.exp(-x / tau) * np.cos(w * x + phi) + C
def tl(t, Ip, th, tc): return Ip * (1 - th / (1 + 2 * tc / t)) ** 2
def tl_off(t, Ip, th, tc, C): return tl(t, Ip, th, tc) + C


PROBLEMS = [
    # name, model, x, true params, noise amplitude, p0, lower, upper
    ("gaussian", "Gaussiano", gaussian, np.linspace(-5, 5, 81), [3.0, 0.4, 1.2], 0.05, [2.5, 0.0, 1.0],
     [0, -10, 0.01], [10, 10, 10]),
    ("exp_decay", "Exp. Decaimento", exp_decay, np.linspace(0, 10, 60), [5.0, 2.0, 0.5], 0.05, [4.0, 1.2, 0.0],
     [0, 0.1, -5], [20, 1.5, 5]),
    ("lorentzian", "Lorentziano", lorentzian, np.linspace(-4, 6, 70), [2.0, 1.0, 0.7], 0.03, [1.5, 0.8, 1.0],
     [0, -5, 0.01], [10, 5, 5]),
    ("sigmoid", "Sigmoide", sigmoid, np.linspace(-6, 6, 50), [2.0, 1.5, 0.5], 0.02, [1.0, 1.0, 0.0],
     [0, 0, -3], [5, 10, 3]),
    ("erf", "Função Erro (Erf)", erf_func, np.linspace(-3, 3, 40), [1.0, 2.0, 0.2, 0.3], 0.02, [0.8, 1.5, 0.0, 0.0],
     [0, 0.1, -1, -1], [3, 5, 1, 1]),
    ("damped_osc", "Oscilação Amortecida", damped_osc, np.linspace(0, 12, 120), [2.0, 4.0, 2.0, 0.3, 0.1], 0.03,
     [1.8, 3.0, 2.05, 0.2, 0.0], [0, 0.5, 1, -3, -1], [5, 10, 3, 3, 1]),
    ("thermal_lens", "Lente Térmica (Shen)", tl, np.linspace(0.001, 0.2, 100), [1.0, 0.12, 0.004], 0.002,
     [1.0, 0.1, 0.01], [0, -20, 1e-12], [np.inf, 20, 1.0]),
    ("thermal_lens_offset_bounded", "Lente Térmica + Offset", tl_off, np.linspace(0.001, 0.2, 100),
     [1.0, -0.15, 0.01, 0.05], 0.002, [0.9, -0.1, 0.02, 0.042], [0, -20, 1e-12, 0.04], [np.inf, 20, 1.0, 0.045]),
]


def main():
    out = []
    for i, (name, model, f, x, true, amp, p0, lb, ub) in enumerate(PROBLEMS):
        y = f(x, *true) + amp * noise(len(x), i + 1)
        lm, _ = curve_fit(f, x, y, p0=p0, method="lm", maxfev=30000)
        trf = least_squares(lambda p: f(x, *p) - y, p0, bounds=(lb, ub), method="trf", max_nfev=20000)
        free_at, free_cov = curve_fit(f, x, y, p0=lm, method="trf", jac="3-point", diff_step=1e-6, max_nfev=20000,
                                      ftol=1e-15, xtol=1e-15, gtol=1e-15)
        bounded_at, bounded_cov = curve_fit(f, x, y, p0=p0, bounds=(lb, ub), method="trf", jac="3-point", diff_step=1e-6,
                                            max_nfev=20000, ftol=1e-15, xtol=1e-15, gtol=1e-15)
        out.append(dict(name=name, model=model, x=x.tolist(), y=y.tolist(), p0=p0,
                        lower=[None if not np.isfinite(v) else v for v in lb],
                        upper=[None if not np.isfinite(v) else v for v in ub],
                        lm=lm.tolist(), trf=trf.x.tolist(), trf_cost=float(trf.cost),
                        trf_active=[int(a) for a in trf.active_mask],
                        cov_unbounded_at=free_at.tolist(), cov_unbounded=free_cov.tolist(),
                        cov_bounded_at=bounded_at.tolist(), cov_bounded=bounded_cov.tolist()))
    with open(OUT, "w") as fh:
        json.dump(out, fh, indent=1)


if __name__ == "__main__":
    main()
