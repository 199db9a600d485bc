#!/usr/bin/python3
"""Random text files and the table a straightforward Python rendering of the reader's rules
makes of them (decode ignoring invalid UTF-8, strip, "#" comments, decimal commas between
digits, split at blanks/semicolons/commas, first number per token, rows of two or more
numbers, most frequent row length with the first one winning ties).

Run with /usr/bin/python3; writes tests/fixtures/experimental/text_reader/case_NN.{txt,expected}.
"""
import os
import random
import re
from collections import Counter

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "experimental", "text_reader")
DECIMAL_COMMA = re.compile(r"(?<=\d),(?=\d)")
NUMBER = re.compile(r"[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?")
SPLIT = re.compile(r"[\s;,]+")
PIECES = ["0", "1", "2", "5", "9", "12", "3.5", ".", ",", ";", "-", "+", "e", "E", "e-", " ", "  ", "\t", "#",
          "a", "x=", "°", "\u00a0", "\udcb0", "\r\n", "\n", "\r", "1,5", "-.5", "1e3", "7e-2", "12:30"]


def reference(data):
    rows = []
    text = data.decode("utf-8", errors="ignore")
    for line in text.replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        s = line.strip()
        if not s or s[0] == "#":
            continue
        values = []
        for token in SPLIT.split(DECIMAL_COMMA.sub(".", s)):
            m = NUMBER.search(token) if token else None
            if m:
                values.append(float(m.group(0)))
        if len(values) >= 2:
            rows.append(values)
    if not rows:
        return None
    counts = Counter(len(r) for r in rows)
    top = max(counts.values())
    k = next(len(r) for r in rows if counts[len(r)] == top)
    return [r for r in rows if len(r) == k]


def random_file(rng):
    lines = []
    for _ in range(rng.randint(1, 40)):
        width = rng.choice([2, 2, 3, 3, 4])
        if rng.random() < 0.6:
            sep = rng.choice([" ", "\t", ";", "; ", ", "])
            cells = [rng.choice(["%d", "%.3f", "%.2e", "-%.1f"]) % rng.uniform(0, 100) for _ in range(width)]
            if rng.random() < 0.4:
                cells = [c.replace(".", ",") for c in cells]
            lines.append(sep.join(cells))
        else:
            lines.append("".join(rng.choice(PIECES) for _ in range(rng.randint(0, 14))))
    text = "\n".join(lines)
    return text.encode("utf-8", errors="surrogateescape")


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(8)
    for i in range(40):
        data = random_file(rng)
        table = reference(data)
        with open(os.path.join(OUT, f"case_{i:02d}.txt"), "wb") as f:
            f.write(data)
        with open(os.path.join(OUT, f"case_{i:02d}.expected"), "w") as f:
            if table is None:
                f.write("none\n")
            for r in table or []:
                f.write(" ".join(repr(v) for v in r) + "\n")


if __name__ == "__main__":
    main()
