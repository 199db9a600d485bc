#!/usr/bin/python3
"""Writes tests/fixtures/expr/numpy_expressions.tsv: random expressions of the language with their
values under Python's own grammar and numpy's element-wise arithmetic, at fixed sample points.
The same text must give the same numbers in Velorim (precedence, signs, IEEE results).
Run with Debian's interpreter: /usr/bin/python3 tests/core/expr/gen_numpy_expressions.py
"""
import os
import random
import warnings

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "fixtures", "expr", "numpy_expressions.tsv")
SAMPLES = np.array([-2.5, -1.0, -0.3, 0.0, 0.7, 1.0, 2.0, 4.5])
FUNCTIONS = ["sin", "cos", "tan", "arcsin", "arccos", "arctan", "sinh", "cosh", "tanh", "exp", "sqrt", "log",
             "log10", "abs"]
NUMBERS = ["2", "0.5", "3.", ".25", "1e-1", "10", "1.5E1", "7"]
NAMES = dict({f: getattr(np, f) for f in FUNCTIONS if f != "abs"}, abs=np.abs, pi=np.pi, e=np.e)


def primary(rng, depth):
    r = rng.random()
    if depth <= 0 or r < 0.3:
        return rng.choice(["x", "x", "x", "pi", "e"] + NUMBERS)
    if r < 0.6:
        return f"{rng.choice(FUNCTIONS)}({expr_sum(rng, depth - 1)})"
    return f"({expr_sum(rng, depth - 1)})"


def power(rng, depth):
    base = primary(rng, depth)
    if rng.random() < 0.25:
        return f"{base}**{signed(rng, depth - 1)}"
    return base


def signed(rng, depth):
    if rng.random() < 0.2:
        return rng.choice(["-", "+", "- "]) + signed(rng, depth)
    return power(rng, depth)


def term(rng, depth):
    out = signed(rng, depth)
    for _ in range(rng.choice([0, 0, 1, 2])):
        out += rng.choice(["*", "/", " * ", "/ "]) + signed(rng, depth - 1)
    return out


def expr_sum(rng, depth):
    out = term(rng, depth)
    for _ in range(rng.choice([0, 1, 1, 2])):
        out += rng.choice(["+", "-", " + ", " -"]) + term(rng, depth - 1)
    return out


def text(v):
    if np.isnan(v):
        return "nan"
    if np.isinf(v):
        return "inf" if v > 0 else "-inf"
    return repr(float(v))


def main():
    rng = random.Random(20261220)
    lines = ["# expression\tvalues at x = " + " ".join(repr(float(s)) for s in SAMPLES)]
    seen = set()
    while len(lines) < 121:
        e = expr_sum(rng, 2)
        if e in seen or "x" not in e or len(e) > 70:
            continue
        seen.add(e)
        try:
            with warnings.catch_warnings(), np.errstate(all="ignore"):
                warnings.simplefilter("ignore")
                values = eval(e, {"__builtins__": {}}, dict(NAMES, x=SAMPLES.copy()))
        except (ArithmeticError, TypeError, ValueError):
            continue
        if np.iscomplexobj(values):  # a Python float power of a negative base; the language gives NaN
            continue
        values = np.broadcast_to(np.asarray(values, dtype=float), SAMPLES.shape)
        if np.count_nonzero(np.isfinite(values)) < 4:
            continue
        lines.append(e + "\t" + " ".join(text(v) for v in values))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
