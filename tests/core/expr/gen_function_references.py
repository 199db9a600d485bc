#!/usr/bin/python3
"""Writes tests/fixtures/expr/function_references.tsv: reference values of the language's special
functions from scipy.special, one case per line: function, arguments, real and imaginary parts.
Run with Debian's interpreter: /usr/bin/python3 tests/core/expr/gen_function_references.py
"""
import os

import numpy as np
import scipy
from scipy import special

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "fixtures", "expr", "function_references.tsv")

LEGENDRE = [(0, 0.3), (1, -0.7), (2, 0.5), (3, -0.2), (5, 0.9), (10, 0.35), (40, -0.61), (7, 1.5), (4, -2.0)]
BESSEL = [(0, 1.5), (0, -1.5), (1, 2.0), (1, -2.0), (2, -3.7), (3, -0.4), (-1, 2.5), (-2, -2.5),
          (0.5, 1.2), (2.5, 7.0), (-0.5, 3.0), (1.5, 0.0), (0, 0.0), (10, 35.0), (0.5, -1.2)]
SPH_HARM = [(0, 0, 0.3, 0.4), (0, 1, 0.2, 0.9), (1, 1, 0.7, 1.1), (-1, 1, 0.7, 1.1), (1, 2, 2.0, 0.3),
            (-2, 3, -1.0, 2.5), (2, 2, 0.5, 1.0), (3, 5, 4.0, 0.8), (-4, 6, 1.3, 2.9)]


def main():
    lines = ["# function\targs\treal\timag (scipy " + scipy.__version__ + ")"]
    for n, x in LEGENDRE:
        lines.append(f"legendre\t{n} {x!r}\t{special.eval_legendre(n, x)!r}\t0.0")
    for v, x in BESSEL:
        lines.append(f"bessel\t{v!r} {x!r}\t{special.jv(v, x)!r}\t0.0")
    for m, n, theta, phi in SPH_HARM:
        y = complex(special.sph_harm(m, n, theta, phi))
        lines.append(f"sph_harm\t{m} {n} {theta!r} {phi!r}\t{y.real!r}\t{y.imag!r}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    np.seterr(all="ignore")
    main()
