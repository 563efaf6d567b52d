#!/usr/bin/env python3
"""Prints what pydicom makes of an enhanced multi-frame file of one stack as one volume in the
patient space, in the lines of pydicom_volume.py: 'size X Y Z', 'origin X Y Z', 'spacing X Y Z',
'direction I(xyz) J(xyz) K(xyz)' and one 'value I J K V' line per voxel asked for.

Usage: enhanced_volume.py FILE -- I,J,K...
Each frame's position and orientation are its Per-frame Functional Groups' (else the Shared
ones'); the origin is the first frame's position, the slice axis runs from it to the last
frame's over the frames less one, and the values are pydicom's frames in the file's order."""
import math
import sys

import pydicom

arguments = sys.argv[1:]
cut = arguments.index("--")
ds, voxels = pydicom.dcmread(arguments[0]), arguments[cut + 1:]
shared = ds.SharedFunctionalGroupsSequence[0]


def macro(frame, name):
    for groups in (frame, shared):
        if name in groups:
            return getattr(groups, name)[0]
    sys.exit("no " + name)


frames = list(ds.PerFrameFunctionalGroupsSequence)
positions = [[float(v) for v in macro(f, "PlanePositionSequence").ImagePositionPatient]
             for f in frames]
orientation = [float(v)
               for v in macro(frames[0], "PlaneOrientationSequence").ImageOrientationPatient]
spacing = [float(v) for v in macro(frames[0], "PixelMeasuresSequence").PixelSpacing]
step = [(b - a) / (len(frames) - 1) for a, b in zip(positions[0], positions[-1])]
size = math.sqrt(sum(c * c for c in step))
print("size", ds.Columns, ds.Rows, len(frames))
print("origin", *(repr(v) for v in positions[0]))
print("spacing", repr(spacing[1]), repr(spacing[0]), repr(size))
print("direction", *(repr(v) for v in orientation + [c / size for c in step]))
pixels = ds.pixel_array
for voxel in voxels:
    i, j, k = (int(v) for v in voxel.split(","))
    print("value", i, j, k, int(pixels[k][j, i]))
