"""Reference values for linear interpolation over a Delaunay triangulation.

Writes tests/fixtures/plot/delaunay_linear.csv: 40 scattered points of sin(x)*cos(y), then a
9 x 9 query grid with scipy's linear griddata (NaN outside the hull). Run with /usr/bin/python3.
"""
import os

import numpy as np
from scipy.interpolate import griddata

rng = np.random.default_rng(7)
x = rng.uniform(-2.0, 3.0, 40)
y = rng.uniform(-1.0, 2.0, 40)
z = np.sin(x) * np.cos(y)
qx, qy = np.meshgrid(np.linspace(-2.5, 3.5, 9), np.linspace(-1.5, 2.5, 9))
qz = griddata((x, y), z, (qx, qy), method="linear")

out = os.path.join(os.path.dirname(__file__), "..", "fixtures", "plot", "delaunay_linear.csv")
with open(out, "w") as f:
    f.write("# kind,x,y,z (point: data sample; query: griddata linear, nan outside the hull)\n")
    for a, b, c in zip(x, y, z):
        f.write(f"point,{a!r},{b!r},{c!r}\n")
    for a, b, c in zip(qx.ravel(), qy.ravel(), qz.ravel()):
        f.write(f"query,{a!r},{b!r},{c!r}\n")
