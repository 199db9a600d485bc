#!/usr/bin/python3
"""A straight line under the model searches: y = 2x + 1 plus small Gaussian noise, and numpy's
least-squares polynomials of degree 1 to 3 on it with the figures that compare them.

Writes tests/fixtures/experimental/search_line.json: x, y and, for "Linear", "Quadrático" and
"Cúbico", the coefficients (highest power first), SSR, R², adjusted R², and the least-squares
AICc = n·ln(SSR/n) + 2p + 2p(p+1)/(n−p−1) and BIC = n·ln(SSR/n) + p·ln(n).
Run with /usr/bin/python3 (Debian's numpy)."""
import json
import math
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "fixtures", "experimental", "search_line.json")

rng = np.random.default_rng(20261221)
x = np.linspace(0.5, 10.0, 40)
y = 2.0 * x + 1.0 + rng.normal(0.0, 0.1, x.size)
n = x.size
sst = float(np.sum((y - y.mean()) ** 2))

models = {}
for name, degree in (("Linear", 1), ("Quadrático", 2), ("Cúbico", 3)):
    design = np.vander(x, degree + 1)
    coef, *_ = np.linalg.lstsq(design, y, rcond=None)
    ssr = float(np.sum((design @ coef - y) ** 2))
    p = degree + 1
    r2 = 1.0 - ssr / sst
    models[name] = {
        "popt": coef.tolist(),
        "ssr": ssr,
        "r2": r2,
        "r2_adj": 1.0 - (1.0 - r2) * (n - 1) / (n - p),
        "aicc": n * math.log(ssr / n) + 2 * p + 2 * p * (p + 1) / (n - p - 1),
        "bic": n * math.log(ssr / n) + p * math.log(n),
    }

with open(OUT, "w", encoding="utf-8") as f:
    json.dump({"x": x.tolist(), "y": y.tolist(), "models": models}, f, ensure_ascii=False, indent=1)
    f.write("\n")
