#!/usr/bin/env python3
"""Reads a preview picture with Pillow and prints, for each of its panels (the runs of columns
that hold anything but black, left to right), 'panel WIDTH HEIGHT' and the box of its white
pixels and of its red (fill) pixels as fractions of the panel: 'white LEFT TOP RIGHT BOTTOM',
'red TOP BOTTOM' (or 'red none').

Usage: preview_panels.py PICTURE"""
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
pixels = image.load()


def is_drawn(x):
    return any(pixels[x, y] != (0, 0, 0) for y in range(height))


x = 0
while x < width:
    if not is_drawn(x):
        x += 1
        continue
    start = x
    while x < width and is_drawn(x):
        x += 1
    rows = [y for y in range(height) if any(pixels[c, y] != (0, 0, 0) for c in range(start, x))]
    top, bottom = rows[0], rows[-1] + 1
    w, h = x - start, bottom - top
    white = [(c, y) for c in range(start, x) for y in range(top, bottom)
             if min(pixels[c, y]) > 240]
    red = [y for c in range(start, x) for y in range(top, bottom)
           if pixels[c, y][0] > 100 and pixels[c, y][1] < pixels[c, y][0] // 2]
    print("panel", w, h)
    if white:
        print("white", min(c for c, _ in white) - start, min(y for _, y in white) - top,
              max(c for c, _ in white) + 1 - start, max(y for _, y in white) + 1 - top)
    print("red", (min(red) - top, max(red) + 1 - top) if red else "none")
