#!/usr/bin/python3
"""Peer timing for the smart fit ("Ajuste Inteligente (IA)") and the automatic search of bench_fit:
numpy/scipy on the same files (bench/peer/data), with the same signature, trial order, initial
guesses, thermal-lens multi-start search and stopping rules.

Run with Debian's interpreter right after bench_fit so that both sides share one session:
    /usr/bin/python3 bench/peer_fit.py [--reps 3] [--out /tmp/peer-fit]
Times the smart fit on thermal_lens_5000.tsv (BM_SmartFitThermalLens5000) and the 25-model
automatic search on modelsearch_gausslike_1000.tsv (BM_AutomaticSearch1000); writes peer_fit.json
into --out. Catalogue models, initial guesses, curve_fit settings and the offset-form search come
from bench/peer/bench_peer.py.
"""
import json
import math
import os
import statistics
import sys
import warnings
from time import perf_counter

os.environ.setdefault("OMP_NUM_THREADS", "1")
os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")

import numpy as np
from scipy.optimize import least_squares
from scipy.signal import find_peaks

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "peer"))
import bench_peer as bp  # noqa: E402

DATA = os.path.join(HERE, "peer", "data")
TL_FILE = "thermal_lens_5000.tsv"
SEARCH_FILE = "modelsearch_gausslike_1000.tsv"

N_BINS = 48
PEAK_PROMINENCE = 0.06       # of the y span
MONOTONIC_SHARE = 0.8        # of the coarse steps
STRAIGHT_LINE_R2 = 0.985
INFLECTION_SHARE = 0.15      # of the derivative's span
INFLECTION_SLOPE = 0.1       # of span_y/span_x
EXP_CORRELATION = 0.93
SYMMETRY_CORRELATION = 0.9
HEAVY_TAIL_WIDTH = 0.4       # of the x span
NEGATIVE_TOLERANCE = 0.02    # of the y span
MIN_TL_SAMPLES = 10
SMART_STOP_R2 = 0.998

TL_MODELS = ("Lente Térmica (Shen)", "Lente Térmica + Offset")

# Rules of the trial order, applied in this order; names repeated by a later rule keep their first place.
PRIORITY_RULES = [
    (lambda s: s["tl_like"], TL_MODELS + ("Exp. Decaimento", "Exp. Crescimento")),
    (lambda s: s["oscillatory"], ("Senoidal", "Oscilação Amortecida")),
    (lambda s: s["single_peak"] and s["symmetric"] and not s["heavy_tail"], ("Gaussiano", "Pseudo-Voigt", "Lorentziano")),
    (lambda s: s["single_peak"] and s["heavy_tail"], ("Lorentziano", "Pseudo-Voigt", "Fano", "Gaussiano")),
    (lambda s: s["single_peak"] and not s["heavy_tail"] and not s["symmetric"],
     ("Gaussiano", "Lorentziano", "Quadrático", "Fano")),
    (lambda s: s["multi_peak"], ("Duplo Gaussiano", "Duplo Lorentziano")),
    (lambda s: s["exp_like"], ("Exp. Decaimento", "Exp. Esticada (KWW)", "Duplo Exponencial")),
    (lambda s: s["sigmoid_like"], ("Sigmoide", "Tangente Hiperbólica", "Função Erro (Erf)")),
    (lambda s: s["monotonic"] and not s["exp_like"] and not s["tl_like"], ("Linear", "Lei de Potência", "Cúbico")),
    (lambda s: s["all_positive"] and s["monotonic"], ("Hill (Cooperatividade)", "Hipérbole (Michaelis)", "Log-Normal")),
]


def read_tsv(name):
    d = np.loadtxt(os.path.join(DATA, name), comments="#", delimiter="\t")
    return d[:, 0].copy(), d[:, 1].copy()


def gausslike_data():
    x = np.linspace(0.0, 20.0, 1000)
    return x, 4.0 * np.exp(-(x - 9.0) ** 2 / (2 * 1.8**2)) + 0.3 + 0.04 * bp.normal(105, 1000)


# ----------------------------------------------------------------------------------------------
# Signature and trial order
# ----------------------------------------------------------------------------------------------

def _coarse(x, y, n_bins=N_BINS):
    x, y = np.asarray(x, dtype=np.float64), np.asarray(y, dtype=np.float64)
    n = len(y)
    if n <= n_bins:
        return x.copy(), y.copy()
    edges = [j * n // n_bins for j in range(n_bins + 1)]
    bins = [(a, b) for a, b in zip(edges[:-1], edges[1:]) if b > a]
    return (np.array([x[a:b].mean() for a, b in bins]), np.array([y[a:b].mean() for a, b in bins]))


def _n_prominent(v, prominence):
    return len(find_peaks(v, prominence=prominence)[0])


def _pearson(a, b):
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        return float(np.corrcoef(a, b)[0, 1])


def _line_r2(x, y):
    try:
        with warnings.catch_warnings(), np.errstate(all="ignore"):
            warnings.simplefilter("ignore")
            slope, intercept = np.polyfit(x, y, 1)
    except (np.linalg.LinAlgError, ValueError):
        return 0.0
    ss_tot = float(np.sum((y - y.mean()) ** 2))
    if ss_tot == 0:
        return 1.0
    return 1 - float(np.sum((y - (slope * x + intercept)) ** 2)) / ss_tot


def _inflections(xc, yc, span_x, span_y):
    if _line_r2(xc, yc) > STRAIGHT_LINE_R2:
        return 0
    dyc = np.gradient(yc, xc)
    dprom = max(INFLECTION_SHARE * float(dyc.max() - dyc.min()), INFLECTION_SLOPE * span_y / span_x)
    return _n_prominent(dyc, dprom) + _n_prominent(-dyc, dprom)


def _signature(x, y):
    x, y = np.asarray(x, dtype=np.float64), np.asarray(y, dtype=np.float64)
    n = len(y)
    span_y = float(y.max() - y.min()) or 1.0
    span_x = float(x[-1] - x[0]) or 1.0
    xc, yc = _coarse(x, y)
    m = len(yc)
    steps = np.diff(yc)
    mono_inc = bool(np.sum(steps > 0) >= MONOTONIC_SHARE * (m - 1))
    mono_dec = bool(np.sum(steps < 0) >= MONOTONIC_SHARE * (m - 1))
    prom = PEAK_PROMINENCE * span_y
    peaks = find_peaks(yc, prominence=prom)[0]
    n_peaks, n_troughs = len(peaks), _n_prominent(-yc, prom)
    oscillatory = n_peaks + n_troughs >= 4
    inflections = _inflections(xc, yc, span_x, span_y)
    exp_like = bool(np.all(yc > 0)) and abs(_pearson(xc, np.log(np.maximum(yc, 1e-30)))) > EXP_CORRELATION
    symmetric = heavy_tail = False
    if n_peaks == 1:
        k = int(peaks[0])
        left, right_reversed = yc[:k], yc[k + 1:][::-1]
        w = min(len(left), len(right_reversed))
        if w >= 3:
            symmetric = _pearson(left[len(left) - w:], right_reversed[:w]) > SYMMETRY_CORRELATION
        above = np.flatnonzero(yc >= yc[k] / 2)
        if len(above) > 1 and span_x > 0:
            heavy_tail = float(xc[above[-1]] - xc[above[0]]) / span_x > HEAVY_TAIL_WIDTH
    monotonic = mono_inc or mono_dec
    all_positive = bool(np.all(x > 0) and np.all(y > -NEGATIVE_TOLERANCE * span_y))
    sig = dict(mono_inc=mono_inc, mono_dec=mono_dec, monotonic=monotonic, n_peaks=n_peaks, n_troughs=n_troughs,
               single_peak=n_peaks == 1, multi_peak=n_peaks >= 2, oscillatory=oscillatory, exp_like=exp_like,
               symmetric=bool(symmetric), heavy_tail=bool(heavy_tail),
               sigmoid_like=monotonic and 1 <= inflections <= 2 and not oscillatory and not exp_like,
               all_positive=all_positive,
               tl_like=all_positive and monotonic and n > MIN_TL_SAMPLES and inflections <= 2 and not oscillatory)
    return sig, inflections


def _priority(sig, models=bp.MODELS):
    order = []
    for holds, names in PRIORITY_RULES:
        if holds(sig):
            order += [n for n in names if n not in order]
    return order + [name for name, _ in models if name not in order]


# ----------------------------------------------------------------------------------------------
# Smart search
# ----------------------------------------------------------------------------------------------

def _tl_search_simple(t, y, starts, bounds):
    """bench_peer.tl_search for the simple Shen form (no offset)."""
    best = (-np.inf, None)
    t_start = perf_counter()
    log = []
    for p0 in starts:
        try:
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                res = least_squares(lambda p: bp.m_thermal_lens(t, *p) - y, p0, bounds=bounds, method="trf",
                                    max_nfev=20000)
        except Exception as e:
            log.append(dict(ok=False, err=str(e)))
            continue
        if not res.success:
            log.append(dict(ok=False, nfev=int(res.nfev), status=int(res.status)))
            continue
        rr = bp.r2(y, bp.m_thermal_lens(t, *res.x))
        log.append(dict(ok=True, nfev=int(res.nfev), r2=rr))
        if rr > best[0]:
            best = (rr, res.x.copy())
        if best[0] > 0.9985 or perf_counter() - t_start > 2.0:
            break
    return best, log


def fit_thermal_lens_robust(x, y, name):
    starts, (lb, ub), _ = bp.tl_grid(x, y)
    if name == "Lente Térmica (Shen)":
        (rr, popt), log = _tl_search_simple(x, y, [s[:3] for s in starts], (lb[:3], ub[:3]))
    else:
        (rr, popt), log = bp.tl_search(x, y, starts, (lb, ub), early_stop=True)
    if popt is None:
        raise RuntimeError("no thermal-lens start succeeded")
    return popt, rr, len(log)


def _fit_one(name, func, x, y, smart):
    """(popt, r2, thermal-lens starts or None); raises when the fit fails."""
    p0 = bp.p0_for(name, x, y)
    if smart and name in TL_MODELS:
        return fit_thermal_lens_robust(x, y, name)
    if len(p0) > len(x):
        raise ValueError("more parameters than samples")
    popt = bp._cf(func, x, y, p0)[0]
    with np.errstate(all="ignore"):
        return popt, bp.r2(y, func(x, *popt)), None


def search(x, y, smart):
    """Smart fit (signature order, early stop) or automatic search (catalogue order, all 25)."""
    models = dict(bp.MODELS)
    names = _priority(_signature(x, y)[0]) if smart else [name for name, _ in bp.MODELS]
    best = dict(model=None, r2=-math.inf)
    tried = []
    for name in names:
        t0 = perf_counter()
        try:
            popt, rr, starts = _fit_one(name, models[name], x, y, smart)
        except Exception as e:
            tried.append(dict(model=name, ok=False, ms=(perf_counter() - t0) * 1e3, err=f"{type(e).__name__}"))
            continue
        tried.append(dict(model=name, ok=True, ms=(perf_counter() - t0) * 1e3, r2=rr, starts=starts))
        if rr > best["r2"]:
            best = dict(model=name, r2=rr, popt=[float(v) for v in popt])
        if smart and best["r2"] > SMART_STOP_R2:
            break
    return dict(best=best, tried=tried)


# ----------------------------------------------------------------------------------------------

def timed(label, x, y, smart, reps):
    runs = []

    def once():
        runs.append(search(x, y, smart))
        return runs[-1]

    # The smart fit lasts seconds, so it gets no warm-up run.
    out, st = bp.bench(once, reps=reps, warmup=0 if smart else 1, number=1)
    runs = runs[-reps:]
    per_model = {}
    for run in runs:
        for t in run["tried"]:
            per_model.setdefault(t["model"], []).append(t["ms"])
    last = runs[-1]["tried"]
    rows = [dict(t, ms=statistics.median(per_model[t["model"]])) for t in last]
    best = out["best"]
    print(f"{label}: median {st['median_ms']:.1f} ms, min {st['min_ms']:.1f} ms over {reps}; "
          f"best {best['model']} R2={best['r2']:.6f}; {len(rows)} models tried")
    for t in rows:
        extra = f"R2={t['r2']:.6f}" if t["ok"] else f"failed ({t['err']})"
        if t.get("starts"):
            extra += f", {t['starts']} starts"
        print(f"    {t['model']:<26} {t['ms']:9.1f} ms  {extra}")
    return dict(median_ms=st["median_ms"], min_ms=st["min_ms"], reps=reps, best_model=best["model"],
                best_r2=best["r2"], best_popt=best.get("popt"), models_tried=len(rows), per_model=rows)


def main():
    reps = int(sys.argv[sys.argv.index("--reps") + 1]) if "--reps" in sys.argv else 3
    out_dir = os.path.abspath(sys.argv[sys.argv.index("--out") + 1]) if "--out" in sys.argv else "/tmp/peer-fit"
    tx, ty = read_tsv(TL_FILE)
    gx, gy = read_tsv(SEARCH_FILE)
    same_tl = all(np.array_equal(a, b) for a, b in zip((tx, ty), bp.tl_data()))
    same_search = all(np.array_equal(a, b) for a, b in zip((gx, gy), gausslike_data()))
    print(f"inputs equal to bench_peer's generators: {TL_FILE} {same_tl}, {SEARCH_FILE} {same_search}")

    sig, inflections = _signature(tx, ty)
    order = _priority(sig)
    print("signature of the thermal-lens transient:",
          ", ".join(f"{k}={v}" for k, v in sig.items()) + f" (inflections {inflections})")
    print("trial order:", "; ".join(order))

    smart = timed("smart fit, thermal lens 5,000 pts", tx, ty, True, reps)
    auto = timed("automatic search, gauss-like 1,000 pts", gx, gy, False, reps)
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, "peer_fit.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(dict(inputs_match_generators={TL_FILE: same_tl, SEARCH_FILE: same_search},
                       signature=dict(sig, inflections=inflections), trial_order=order,
                       smart_fit_thermal_lens_5000=smart, automatic_search_1000=auto), f, indent=1,
                  ensure_ascii=False)
    print("wrote", path)


if __name__ == "__main__":
    main()
