"""Two noisy Lorentzian peaks for test_cli_exp3.cpp, and what scipy's curve_fit says of them:
per peak the centre, FWHM = 2γ, height A and area πAγ, with standard errors from pcov propagated
through those forms. Run with /usr/bin/python3 from the repository root; it writes the data file
and prints the figures the test states."""
import numpy as np
from scipy.optimize import curve_fit


def lorentz(x, a, c, g):
    return a * g * g / ((x - c) ** 2 + g * g)


def two(x, a1, c1, g1, a2, c2, g2):
    return lorentz(x, a1, c1, g1) + lorentz(x, a2, c2, g2)


x = np.linspace(0.0, 100.0, 400)
y = two(x, 50.0, 35.0, 4.0, 30.0, 65.0, 6.0) + np.random.default_rng(19).normal(0.0, 0.5, x.size)
np.savetxt("tests/fixtures/experimental/two_lorentzians_noisy.txt", np.column_stack([x, y]), fmt="%.10g", delimiter="\t")
data = np.loadtxt("tests/fixtures/experimental/two_lorentzians_noisy.txt")
p, cov = curve_fit(two, data[:, 0], data[:, 1], p0=[50, 35, 4, 30, 65, 6], xtol=1e-15, ftol=1e-15, gtol=1e-15)
for k in range(2):
    a, c, g = p[3 * k:3 * k + 3]
    C = cov[3 * k:3 * k + 3, 3 * k:3 * k + 3]
    area_gradient = np.array([np.pi * g, 0.0, np.pi * a])
    print(f"centre {c:.10g} {np.sqrt(C[1, 1]):.10g}  fwhm {2 * g:.10g} {2 * np.sqrt(C[2, 2]):.10g}  "
          f"height {a:.10g} {np.sqrt(C[0, 0]):.10g}  area {np.pi * a * g:.10g} {np.sqrt(area_gradient @ C @ area_gradient):.10g}")
