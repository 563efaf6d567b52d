#!/usr/bin/env python3
"""Prints what pydicom makes of a stack of DICOM slice files as one volume in the patient space,
for the tests that read pelorin-convert's headers back through ITK:
'size X Y Z', 'origin X Y Z', 'spacing X Y Z', 'direction I(xyz) J(xyz) K(xyz)' and one
'value I J K V' line per voxel asked for.

Usage: pydicom_volume.py [--modality] SLOT... -- I,J,K...
With --modality, each value is the modality value: sample x Rescale Slope + Rescale Intercept.
Each SLOT is a slice file, in block order, or '-' for an absent position (a fill block, which
holds the smallest sample of the files). The origin is the first file's Image Position (Patient);
the column and row axes are its Image Orientation (Patient); the slice axis runs from the first
file's position to the last's, over as many steps as there are slots less one, or along the
normal (row x column) where those positions lie on it."""
import math
import sys

import pydicom

arguments = sys.argv[1:]
modality = arguments[:1] == ["--modality"]
if modality:
    arguments = arguments[1:]
cut = arguments.index("--")
slots, voxels = arguments[:cut], arguments[cut + 1:]
files = [pydicom.dcmread(slot) if slot != "-" else None for slot in slots]
present = [ds for ds in files if ds is not None]
first, last = present[0], present[-1]


def vector(values):
    return [float(v) for v in values]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def unit(v):
    size = math.sqrt(sum(c * c for c in v))
    return [c / size for c in v]


orientation = vector(first.ImageOrientationPatient)
row, column = unit(orientation[:3]), unit(orientation[3:])
normal = unit(cross(row, column))
origin = vector(first.ImagePositionPatient)
displacement = [b - a for a, b in zip(origin, vector(last.ImagePositionPatient))]
along = sum(d * n for d, n in zip(displacement, normal))
length = math.sqrt(sum(d * d for d in displacement))
if len(slots) == 1 or length == 0:
    slice_axis, step = normal, float(first.SliceThickness)
elif math.degrees(math.acos(min(1.0, abs(along) / length))) > 0.01:
    slice_axis, step = unit(displacement), length / (len(slots) - 1)
else:
    slice_axis, step = [math.copysign(1, along) * n for n in normal], abs(along) / (len(slots) - 1)

spacing = vector(first.PixelSpacing)
print("size", first.Columns, first.Rows, len(slots))
print("origin", *(repr(v) for v in origin))
print("spacing", repr(spacing[1]), repr(spacing[0]), repr(step))
print("direction", *(repr(v) for v in row + column + slice_axis))
pixels = [ds.pixel_array if ds is not None else None for ds in files]
fill = min(int(p.min()) for p in pixels if p is not None)
for voxel in voxels:
    i, j, k = (int(v) for v in voxel.split(","))
    value = fill if pixels[k] is None else int(pixels[k][j, i])
    if modality:
        value = value * float(first.get("RescaleSlope", 1)) + float(first.get("RescaleIntercept", 0))
    print("value", i, j, k, value)
