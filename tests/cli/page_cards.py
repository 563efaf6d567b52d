#!/usr/bin/env python3
"""Reads a screenshot of the preview page with Pillow and prints one line per card found, top to
bottom: 'card TOP BOTTOM DARK', DARK the number of black pixels inside it (a preview picture has
hundreds; a picture that did not load has none).

Usage: page_cards.py SCREENSHOT"""
import sys

from PIL import Image

image = Image.open(sys.argv[1]).convert("RGB")
width, height = image.size
pixels = image.load()
# The cards' borders: #3060c0, #c03030 or #a0a0a0, two pixels wide.
BORDERS = {(48, 96, 192), (192, 48, 48), (160, 160, 160)}


def is_edge(y):
    run = 0
    for x in range(width):
        run = run + 1 if pixels[x, y] in BORDERS else 0
        if run >= 200:
            return True
    return False


edges = []
y = 0
while y < height:
    if is_edge(y):
        start = y
        while y < height and is_edge(y):
            y += 1
        edges.append((start, y))
    y += 1
for (top, _), (bottom, _) in zip(edges[0::2], edges[1::2]):
    dark = sum(1 for yy in range(top, bottom) for x in range(width) if pixels[x, yy] == (0, 0, 0))
    print("card", top, bottom, dark)
