#!/usr/bin/python3
"""Files for the experimental window's tests and benchmarks.

Run with /usr/bin/python3; writes into tests/fixtures/ui/:
- one_column.xlsx: a sheet with a title and one column of numbers (1, 4, 9, 16);
- truncated.xlsx: the first 300 bytes of a valid workbook;
- binary.dat: bytes that are no text;
- text_only.csv: a table of words;
- tl_5000.txt: a thermal-lens transient of 5000 samples (Shen's form with an offset,
  I0 = 1, θ = 0.12, tc = 1.5 ms, offset 0.02) with Gaussian noise of σ = 2e-4 from a fixed seed.
"""
import importlib.util
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "fixtures", "ui")
spec = importlib.util.spec_from_file_location("xlsx", os.path.join(HERE, "..", "core", "experimental", "gen_xlsx_fixtures.py"))
xlsx = importlib.util.module_from_spec(spec)
spec.loader.exec_module(xlsx)


def main():
    os.makedirs(OUT, exist_ok=True)
    xlsx.OUT = OUT
    rows = xlsx.row(1, [xlsx.sst("A1", 0)])
    for r, v in enumerate([1, 4, 9, 16], start=2):
        rows += xlsx.row(r, [xlsx.num(f"A{r}", v)])
    xlsx.write_book("one_column.xlsx", [xlsx.sheet(rows)], strings=["área (cm²)"])
    with open(os.path.join(OUT, "one_column.xlsx"), "rb") as f:
        whole = f.read()
    with open(os.path.join(OUT, "truncated.xlsx"), "wb") as f:
        f.write(whole[:300])
    with open(os.path.join(OUT, "binary.dat"), "wb") as f:
        f.write(bytes([0, 159, 146, 150, 255, 254, 0, 0, 7, 8, 200, 201] * 20))
    with open(os.path.join(OUT, "text_only.csv"), "w", encoding="utf-8") as f:
        f.write("nome;cor\nalfa;azul\nbeta;verde\n")
    rng = random.Random(15)
    with open(os.path.join(OUT, "tl_5000.txt"), "w") as f:
        f.write("# t (s)\tI (u.a.)\n")
        for i in range(5000):
            t = 2e-5 + i * (0.1 - 2e-5) / 4999
            model = 1.0 * (1 - 0.12 / (1 + 2 * 0.0015 / t)) ** 2 + 0.02
            f.write(f"{t:.8e}\t{model + rng.gauss(0.0, 2e-4):.8e}\n")


if __name__ == "__main__":
    main()
