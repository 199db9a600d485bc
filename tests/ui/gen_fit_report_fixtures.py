#!/usr/bin/python3
"""The straight line of tests/fixtures/experimental/search_line.json under the automatic search:
numpy's least-squares polynomials of degree 1 and 4 on it (the line and the quartic, which has
the best R² of the search) with their AICc = n·ln(SSR/n) + 2p + 2p(p+1)/(n−p−1), for
test_fit_report.cpp. Writes tests/fixtures/ui/fit_report_line.json. Run with /usr/bin/python3."""
import json
import math
import os

import numpy as np

HERE = os.path.dirname(__file__)
SOURCE = os.path.join(HERE, "..", "fixtures", "experimental", "search_line.json")
OUT = os.path.join(HERE, "..", "fixtures", "ui", "fit_report_line.json")

with open(SOURCE, encoding="utf-8") as f:
    data = json.load(f)
x = np.array(data["x"])
y = np.array(data["y"])
n = x.size
out = {}
for name, degree in (("Linear", 1), ("Quártico", 4)):
    design = np.vander(x, degree + 1)
    coef, *_ = np.linalg.lstsq(design, y, rcond=None)
    ssr = float(np.sum((design @ coef - y) ** 2))
    p = degree + 1
    out[name] = {"popt": coef.tolist(), "aicc": n * math.log(ssr / n) + 2 * p + 2 * p * (p + 1) / (n - p - 1)}
out["delta_linear"] = out["Linear"]["aicc"] - out["Quártico"]["aicc"]

with open(OUT, "w", encoding="utf-8") as f:
    json.dump(out, f, ensure_ascii=False, indent=1)
    f.write("\n")
