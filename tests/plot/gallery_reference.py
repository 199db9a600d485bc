"""The plot gallery's content drawn by matplotlib, for a side-by-side look.

Run with /usr/bin/python3; writes <out>/plot_*.png (default: ./gallery_mpl). The pictures are
for people only; no test reads them.
"""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from scipy.interpolate import griddata  # noqa: E402

OUT = sys.argv[1] if len(sys.argv) > 1 else "gallery_mpl"
os.makedirs(OUT, exist_ok=True)
BOX = "A = 2, k = 1.5"
PALETTE = ["#2980b9", "#e74c3c", "#27ae60", "#e67e22", "#8e44ad"]


def box(ax):
    target = ax.text2D if hasattr(ax, "text2D") else ax.text
    target(0.98, 0.02, BOX, transform=ax.transAxes, ha="right", va="bottom", fontsize=12, zorder=10,
           bbox=dict(boxstyle="round,pad=0.5", facecolor="white", edgecolor="gray", alpha=0.8))


def save(fig, name):
    fig.savefig(os.path.join(OUT, f"plot_{name}.png"), dpi=100)
    plt.close(fig)


def grid(x0, x1, y0, y1, n):
    return np.meshgrid(np.linspace(x0, x1, n), np.linspace(y0, y1, n))


def surface(ax, X, Y, Z, cmap, style, floor, alpha_s=0.9, alpha_f=0.85, xl="x", yl="y"):
    zmin, zmax = np.nanmin(Z), np.nanmax(Z)
    norm = plt.Normalize(zmin, zmax)
    n = Z.shape[0]
    if style == "Estética Wigner":
        xmin, xmax, ymin, ymax = X.min(), X.max(), Y.min(), Y.max()
        fx, fy = grid(xmin, xmax, ymin, ymax, 20)
        ax.plot_surface(fx, fy, np.full_like(fx, zmin), color="whitesmoke", rstride=1, cstride=1,
                        alpha=alpha_f, zorder=1)
        ax.contourf(X, Y, Z, zdir="z", offset=zmin, levels=15, cmap=cmap, norm=norm, zorder=2, alpha=alpha_f)
        k = max(1, n // 100)
        s = ax.plot_surface(X, Y, Z, cmap=cmap, norm=norm, rstride=k, cstride=k, alpha=alpha_s,
                            antialiased=True, zorder=4)
        ax.set_axis_off()
        ex = 1.25 * xmax if xmax > 0 else 0.8 * xmax
        ey = 1.25 * ymax if ymax > 0 else 0.8 * ymax
        ax.plot([xmin, ex], [0, 0], [zmin, zmin], "k-", lw=1.5, zorder=0)
        ax.plot([ex], [0], [zmin], "k>", markersize=7, zorder=0)
        ax.text(1.12 * ex, 0, zmin, xl, color="black", fontsize=18, ha="center", va="center", zorder=0)
        ax.plot([0, 0], [ymin, ey], [zmin, zmin], "k-", lw=1.5, zorder=0)
        ax.plot([0], [ey], [zmin], "k>", markersize=7, zorder=0)
        ax.text(0, 1.15 * ey, zmin, yl, color="black", fontsize=18, ha="center", va="center", zorder=0)
        ax.set_xlim(xmin, 1.1 * ex)
        ax.set_ylim(ymin, 1.1 * ey)
        ax.set_zlim(zmin, zmax)
    else:
        s = ax.plot_surface(X, Y, Z, cmap=cmap, norm=norm, rcount=50, ccount=50, alpha=alpha_s,
                            antialiased=False, linewidth=0)
        if floor and style != "Invisível":
            off = zmin - 0.2 * (zmax - zmin)
            ax.contourf(X, Y, Z, zdir="z", offset=off, levels=15, cmap=cmap, norm=norm, alpha=alpha_f)
            ax.set_zlim(off, zmax)
    return s


def scattered():
    # Not the same random stream as the C++ gallery; the same kind of cloud.
    rng = np.random.default_rng(11)
    x = rng.uniform(-3, 3, 400)
    y = rng.uniform(-3, 3, 400)
    return x, y, np.exp(-(x**2 + y**2) / 2) * np.cos(x), -y, x - 0.3 * y


# Curves
fig, ax = plt.subplots(figsize=(10, 7))
x = np.linspace(-10, 10, 1000)
with np.errstate(all="ignore"):
    for i, (lab, y) in enumerate([("A*sin(k*x)", 2 * np.sin(1.5 * x)), ("cos(x)*exp(-x/5)", np.cos(x) * np.exp(-x / 5)),
                                  ("sqrt(x)", np.sqrt(x)), ("1/x", 1 / x)]):
        ax.plot(x, y, color=PALETTE[i], lw=2.0, label=lab)
ax.legend()
box(ax)
save(fig, "curves_2d")

fig = plt.figure(figsize=(10, 7))
ax = fig.add_subplot(projection="polar")
t = np.linspace(0, 2 * np.pi, 500)
for i, (lab, r) in enumerate([("sin(3*x)", np.sin(3 * t)), ("1+cos(x)", 1 + np.cos(t)), ("0.5", 0.5 + 0 * t)]):
    ax.plot(np.append(t, t[0]), np.append(r, r[0]), color=PALETTE[i], lw=2.0, label=lab)
box(ax)
save(fig, "polar")

fig, ax = plt.subplots(figsize=(10, 7))
t = np.linspace(0, 6.3, 800)
ax.plot(np.sin(3 * t), np.sin(2 * t), lw=2)
box(ax)
save(fig, "parametric")

# Surfaces
for name, expr, rng_, n, cmap, style, floor in [
    ("surface_cube_floor", lambda X, Y: np.sin(np.sqrt(X**2 + Y**2)), 5, 200, "viridis", "Cubo Completo", True),
    ("surface_wigner", lambda X, Y: np.exp(-(X**2 + Y**2) / 2) * (X**2 + Y**2 - 1), 3, 120, "coolwarm",
     "Estética Wigner", False),
    ("surface_invisible", lambda X, Y: np.cos(X) * np.sin(Y), 4, 80, "plasma", "Invisível", True),
    ("surface_sqrt", lambda X, Y: np.sqrt(X) * np.cos(Y), 4, 100, "viridis", "Cubo Completo", True),
]:
    fig = plt.figure(figsize=(10, 7))
    ax = fig.add_subplot(projection="3d")
    X, Y = grid(-rng_, rng_, -rng_, rng_, n)
    with np.errstate(all="ignore"):
        Z = expr(X, Y)
    s = surface(ax, X, Y, Z, cmap, style, floor, xl="q", yl="p")
    if name == "surface_cube_floor":
        for i, (yv, lw, lab) in enumerate([(0.0, 2.5, "y = 0"), (2.5, 2.0, "y = 2.5")]):
            row = int(np.argmin(np.abs(Y[:, 0] - yv)))
            ax.plot(X[row], Y[row], Z[row], color=["#c0392b", "#2c3e50"][i], lw=lw, label=lab, zorder=10)
        ax.legend()
        fig.colorbar(s, ax=ax, shrink=0.5)
    ax.view_init(30, 250)
    box(ax)
    save(fig, name)

# Maps
X, Y = grid(-5, 5, -3, 3, 200)
fig, ax = plt.subplots(figsize=(10, 7))
im = ax.imshow(np.sin(X) * np.cos(Y), extent=[-5, 5, -3, 3], origin="lower", cmap="inferno", aspect="auto")
fig.colorbar(im, ax=ax)
box(ax)
save(fig, "map_2d")

X, Y = grid(-3, 3, -3, 3, 200)
fig, ax = plt.subplots(figsize=(10, 7))
cs = ax.contour(X, Y, X * Y, levels=20, cmap="viridis")
ax.clabel(cs, inline=True, fontsize=9)
box(ax)
save(fig, "contour")

X, Y = grid(-5, 5, -5, 5, 200)
fig, ax = plt.subplots(figsize=(10, 7))
cf = ax.contourf(X, Y, np.sin(X) * np.cos(Y), levels=50, cmap="RdBu")
fig.colorbar(cf, ax=ax)
box(ax)
save(fig, "contourf")

X, Y = grid(-3, 3, -3, 3, 20)
U, V = Y, -X
sp = np.sqrt(U**2 + V**2)
sp[sp == 0] = 1
fig, ax = plt.subplots(figsize=(10, 7))
ax.quiver(X, Y, U / sp, V / sp, sp, cmap="plasma", alpha=0.85, pivot="middle")
box(ax)
save(fig, "vector_field")

X, Y = grid(-3, 3, -3, 3, 40)
U, V = 1 - X**2 + Y, 1 + X - Y**2
fig, ax = plt.subplots(figsize=(10, 7))
ax.streamplot(X, Y, U, V, color=np.sqrt(U**2 + V**2), cmap="plasma", linewidth=1.5, density=1.2)
box(ax)
save(fig, "streamplot")

# Column data
x, y, z, u, v = scattered()
fig = plt.figure(figsize=(10, 7))
ax = fig.add_subplot(projection="3d")
ax.scatter(x, y, z, c="#2980b9", alpha=0.8, s=30, depthshade=True, label="Dados")
ax.view_init(30, 250)
ax.legend()
save(fig, "scatter_3d")

for style in ["Cubo Completo", "Estética Wigner"]:
    xi, yi = np.linspace(x.min(), x.max(), 80), np.linspace(y.min(), y.max(), 80)
    XI, YI = np.meshgrid(xi, yi)
    ZI = griddata((x, y), z, (XI, YI), method="linear")
    ZI = np.where(np.isnan(ZI), np.nanmin(z), ZI)
    fig = plt.figure(figsize=(10, 7))
    ax = fig.add_subplot(projection="3d")
    norm = plt.Normalize(ZI.min(), ZI.max())
    if style == "Estética Wigner":
        fx, fy = np.meshgrid(np.linspace(x.min(), x.max(), 20), np.linspace(y.min(), y.max(), 20))
        ax.plot_surface(fx, fy, np.full_like(fx, ZI.min()), color="whitesmoke", alpha=0.7, zorder=1)
        ax.contourf(XI, YI, ZI, zdir="z", offset=ZI.min(), levels=15, cmap="viridis", norm=norm, zorder=2, alpha=0.7)
        ax.set_axis_off()
    ax.plot_surface(XI, YI, ZI, cmap="viridis", norm=norm, alpha=0.9, antialiased=True, linewidth=0)
    ax.view_init(30, 250)
    save(fig, "surface_experimental_" + ("cube" if style[0] == "C" else "wigner"))

fig, ax = plt.subplots(figsize=(10, 7))
sp = np.sqrt(u[:150] ** 2 + v[:150] ** 2)
sp[sp == 0] = 1
ax.quiver(x[:150], y[:150], u[:150] / sp, v[:150] / sp, sp, cmap="plasma", alpha=0.85, pivot="middle", label="Campo")
ax.legend()
save(fig, "vector_field_experimental")

inside = np.hypot(x, y) < 2
xi, yi = np.linspace(x[inside].min(), x[inside].max(), 60), np.linspace(y[inside].min(), y[inside].max(), 60)
XI, YI = np.meshgrid(xi, yi)
UI = griddata((x[inside], y[inside]), u[inside], (XI, YI), method="linear", fill_value=0)
VI = griddata((x[inside], y[inside]), v[inside], (XI, YI), method="linear", fill_value=0)
fig, ax = plt.subplots(figsize=(10, 7))
ax.streamplot(XI, YI, UI, VI, color=np.sqrt(UI**2 + VI**2), cmap="plasma", linewidth=1.5, density=1.2)
save(fig, "streamplot_experimental")
