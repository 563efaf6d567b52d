#!/usr/bin/env python3
"""Prints what nibabel makes of a Siemens mosaic as one volume in the patient space, in the lines
of pydicom_volume.py: 'size X Y Z', 'origin X Y Z', 'spacing X Y Z', 'direction I(xyz) J(xyz)
K(xyz)' and one 'value I J K V' line per voxel asked for.

Usage: mosaic_volume.py FILE -- I,J,K...
The geometry is nibabel's own reading of the mosaic (its MosaicWrapper's affine, whose first
index runs down the rows); a voxel's value is the sample of tile K (ceil(sqrt(n)) tiles per side,
row by row) at column I and row J, cut from pydicom's pixel array."""
import math
import sys
import warnings

import pydicom

warnings.simplefilter("ignore")
from nibabel.nicom import dicomwrappers  # noqa: E402

arguments = sys.argv[1:]
cut = arguments.index("--")
file, voxels = arguments[0], arguments[cut + 1:]
wrapper = dicomwrappers.wrapper_from_file(file)
affine = wrapper.affine
rows, columns, images = (int(v) for v in wrapper.image_shape)


def axis(index):
    return [float(affine[r][index]) for r in range(3)]


def length(v):
    return math.sqrt(sum(c * c for c in v))


down, across, along = axis(0), axis(1), axis(2)
print("size", columns, rows, images)
print("origin", *(repr(float(affine[r][3])) for r in range(3)))
print("spacing", repr(length(across)), repr(length(down)), repr(length(along)))
print("direction", *(repr(c / length(v)) for v in (across, down, along) for c in v))
pixels = pydicom.dcmread(file).pixel_array
side = math.ceil(math.sqrt(images))
for voxel in voxels:
    i, j, k = (int(v) for v in voxel.split(","))
    print("value", i, j, k, int(pixels[(k // side) * rows + j, (k % side) * columns + i]))
