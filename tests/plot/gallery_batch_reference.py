"""The batch gallery's content drawn by matplotlib, for a side-by-side look.

Run with /usr/bin/python3; writes <out>/batch_*.png (default: ./gallery_mpl). The pictures are
for people only; no test reads them.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else "gallery_mpl"
os.makedirs(OUT, exist_ok=True)
PALETTE = ["#f1c40f", "#e91e63", "#1abc9c", "#2ecc71", "#7f8c8d",
           "#3498db", "#9b59b6", "#e67e22", "#16a085", "#2980b9"]
FIT_RED = "#e74c3c"
SAFE = {"red": "#2980b9"}


def save(fig, name):
    fig.savefig(os.path.join(OUT, f"batch_{name}.png"), dpi=100)
    plt.close(fig)


def gauss(x, a, mu, s):
    return a * np.exp(-((x - mu) ** 2) / (2 * s * s))


def samples():
    out = []
    for i in range(6):
        p = (1.0 + 0.3 * i, 3.0 + 0.8 * i, 0.8 + 0.1 * i)
        x = np.linspace(0, 10, 80)
        y = gauss(x, *p) + 0.04 * np.sin(37 * x + i)
        out.append(dict(label=f"amostra_0{i + 1}", x=x, y=y, color="red" if i == 2 else None,
                        popt=p if i < 5 else None, r2=0.995 - 0.002 * i))
    return out


def overlay(ax, ss, marker=None):
    fitted = False
    for i, s in enumerate(ss):
        c = SAFE.get(s["color"] or PALETTE[i % 10], s["color"] or PALETTE[i % 10])
        s["color"] = c
        me = max(1, len(s["x"]) // 25)
        ax.plot(s["x"], s["y"], "-", lw=2.6, color=c, alpha=0.9, zorder=3, label=s["label"],
                marker=marker, markevery=me)
        if s["popt"] is not None:
            xf = np.linspace(s["x"][0], s["x"][-1], 1500)
            ax.plot(xf, gauss(xf, *s["popt"]), "-", lw=1.7, color=FIT_RED, alpha=1.0, zorder=6)
            fitted = True
    if fitted:
        ax.plot([], [], "-", color=FIT_RED, lw=1.7, label="Ajuste teórico")
    ax.legend(fontsize=9, framealpha=0.9)


def fmt(v):
    return f"{v:.3e}" if v != 0 and (abs(v) < 1e-3 or abs(v) >= 1e4) else f"{v:.4f}"


def table(ax, ss, title):
    headers = ["Amostra", "A", "μ", "σ", "FWHM", "R²"]
    rows = []
    for s in ss:
        if s["popt"] is None:
            rows.append([s["label"]] + ["—"] * 5)
        else:
            a, mu, sg = s["popt"]
            rows.append([s["label"], fmt(a), fmt(mu), fmt(sg), fmt(2.3548 * abs(sg)), f"{s['r2']:.4f}"])
    ax.axis("off")
    ax.set_title(title, fontsize=14, fontweight="bold", color="#1a2a3a", pad=12)
    t = ax.table(cellText=rows, colLabels=headers, loc="center", cellLoc="center")
    t.auto_set_font_size(False)
    t.set_fontsize(11)
    t.scale(1, 1.6)
    for (r, c), cell in t.get_celld().items():
        cell.set_edgecolor("#c9d6e0")
        if r == 0:
            cell.set_facecolor("#1a2a3a")
            cell.set_text_props(color="white", fontweight="bold")
        else:
            cell.set_facecolor(["#ffffff", "#eef3f7"][(r - 1) % 2])
            if c == 0:
                cell.set_text_props(fontweight="bold")
    t.auto_set_column_width(list(range(len(headers))))


def calibration(ax, y, cats=None, err=None, ylabel="Parâmetro"):
    y = np.asarray(y, float)
    x = np.arange(len(y), dtype=float)
    slope, icpt = np.polyfit(x, y, 1)
    ss_res = np.sum((y - (slope * x + icpt)) ** 2)
    ss_tot = np.sum((y - y.mean()) ** 2)
    r2 = 1 - ss_res / ss_tot if ss_tot > 0 else 1.0
    fx = np.linspace(x.min(), x.max(), 200)
    if err is not None:
        ax.errorbar(x, y, yerr=err, fmt="s", color="#2c3e50", markersize=8, capsize=4, zorder=5, label="Dados")
    else:
        ax.plot(x, y, "s", color="#2c3e50", markersize=8, zorder=5, label="Dados")
    ax.plot(fx, slope * fx + icpt, "-", color=FIT_RED, lw=2.0, label="Ajuste Linear", zorder=4)
    if cats:
        ax.set_xticks(x)
        ax.set_xticklabels(cats)
    ax.set_ylabel(ylabel)
    eq = f"y = {slope:.4g}·x + {icpt:.4g}"
    ax.text(0.04, 0.96, f"{eq}\nR² = {r2:.4f}", transform=ax.transAxes, va="top", fontsize=10,
            family="monospace", zorder=10,
            bbox=dict(boxstyle="round,pad=0.4", facecolor="white", alpha=0.9, edgecolor="gray"))
    ax.legend(fontsize=9, framealpha=0.9)


def stack(ax, ss):
    for i, s in enumerate(ss):
        y = s["y"].copy()
        if y.max() > y.min():
            y = (y - y.min()) / (y.max() - y.min())
        ys = y + i * 0.6
        c = s["color"] or PALETTE[i % 10]
        ax.plot(s["x"], ys, "-", lw=1.2, color=c, label=s["label"])
        ax.text(s["x"][-1], ys[-1], "  " + s["label"], va="center", ha="left", fontsize=8, color=c)
    ax.set_yticks([])
    ax.legend(loc="upper left", fontsize=9, framealpha=0.9)


fig, ax = plt.subplots(figsize=(10, 7))
overlay(ax, samples(), "o")
ax.set_xlabel("Deslocamento (u.a.)")
ax.set_ylabel("Intensidade")
save(fig, "overlay")

fig, ax = plt.subplots(figsize=(10, 7))
calibration(ax, [0.12, 0.25, 0.31, 0.47, 0.55, 0.69], ["0,5 mM", "1 mM", "2 mM", "4 mM", "8 mM", "16 mM"],
            [0.02, 0.03, 0.02, 0.04, 0.03, 0.05], "θ")
ax.set_title("Calibração: θ vs. Amostra")
save(fig, "calibration")

fig, ax = plt.subplots(figsize=(10, 7))
calibration(ax, [0.4, 0.4, 0.4])
save(fig, "calibration_flat")

fig, ax = plt.subplots(figsize=(10, 7))
table(ax, samples(), "Parâmetros de Ajuste por Amostra")
save(fig, "table")

fig = plt.figure(figsize=(10, 7))
gs = fig.add_gridspec(2, 1, height_ratios=[2.2, 1.0], hspace=0.35)
top, bottom = fig.add_subplot(gs[0]), fig.add_subplot(gs[1])
ss = samples()
overlay(top, ss)
top.set_title("Ajuste em lote por amostra", fontsize=12, pad=8)
table(bottom, ss, "Parâmetros de Ajuste por Amostra")
save(fig, "fit_table")

fig, ax = plt.subplots(figsize=(10, 7))
ss = samples()
overlay(plt.figure().add_subplot(), ss)
stack(ax, ss)
ax.set_xlabel("Deslocamento (u.a.)")
save(fig, "spectra_stack")
