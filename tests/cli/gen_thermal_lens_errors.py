"""Standard errors of the simple thermal-lens fit of bench/peer/data/thermal_lens_5000.tsv by
scipy's curve_fit, for test_cli_fit.cpp. Run with /usr/bin/python3 from the repository root."""
import numpy as np
from scipy.optimize import curve_fit


def lens(t, ip, theta, tc):
    return ip * (1.0 - theta * t / (t + 2.0 * tc)) ** 2


data = np.loadtxt("bench/peer/data/thermal_lens_5000.tsv", skiprows=1)
popt, pcov = curve_fit(lens, data[:, 0], data[:, 1], p0=[1.0, 0.1, 0.002], xtol=1e-15, ftol=1e-15, gtol=1e-15)
print("popt", ", ".join(f"{v:.10g}" for v in popt))
print("stderr", ", ".join(f"{v:.10g}" for v in np.sqrt(np.diag(pcov))))
