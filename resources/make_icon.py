#!/usr/bin/python3
"""Draws Velorim's icon (icone.ico at the repository root): a deep-blue tile with a plotted
curve rising out of a 'V' of two axes. Run with Debian's python3-pil; the product only reads
the resulting file."""
import math
import os
from PIL import Image, ImageDraw

S = 1024  # drawn large, then reduced, for clean antialiasing


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def tile():
    img = Image.new("RGBA", (S, S), (0, 0, 0, 0))
    grad = Image.new("RGBA", (S, S))
    top, bottom = (31, 106, 165, 255), (12, 42, 82, 255)
    gd = ImageDraw.Draw(grad)
    for row in range(S):
        gd.line([(0, row), (S, row)], fill=lerp(top, bottom, row / (S - 1)))
    mask = Image.new("L", (S, S), 0)
    ImageDraw.Draw(mask).rounded_rectangle([40, 40, S - 40, S - 40], radius=200, fill=255)
    img.paste(grad, (0, 0), mask)
    return img


def draw_mark(img):
    d = ImageDraw.Draw(img)
    white = (245, 248, 252, 255)
    # The V: two axes meeting at the bottom.
    left, apex, right = (250, 250), (512, 800), (774, 250)
    d.line([left, apex, right], fill=white, width=70, joint="curve")
    for p in (left, apex, right):
        d.ellipse([p[0] - 35, p[1] - 35, p[0] + 35, p[1] + 35], fill=white)
    # A damped oscillation crossing the V, the kind of curve the program draws.
    pts = []
    for i in range(2001):
        t = i / 2000
        x = 170 + t * 684
        y = 560 - 170 * math.exp(-2.2 * t) * math.cos(4.2 * math.pi * t)
        pts.append((x, y))
    # Stamped discs give a smooth thick stroke; PIL's joints are ragged on dense polylines.
    for p in pts:
        d.ellipse([p[0] - 23, p[1] - 23, p[0] + 23, p[1] + 23], fill=(255, 166, 43, 255))


def main():
    img = tile()
    draw_mark(img)
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icone.ico")
    big = img.resize((256, 256), Image.LANCZOS)
    big.save(out, format="ICO", sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (128, 128), (256, 256)])
    print(os.path.normpath(out))


if __name__ == "__main__":
    main()
