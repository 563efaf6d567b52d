#!/usr/bin/env python3
"""Tells whether two NIfTI files place voxel grids of the same size at the same place, whatever
the order in which each runs along its axes (dcm2niix flips axes as it likes): the world points
of the eight corner voxels, as each file's sform places them, must be the same points within
TOLERANCE mm. Prints 'same', or what differs.

Usage: same_grid.py A.nii B.nii TOLERANCE"""
import itertools
import sys

import nibabel
import numpy

first, second = (nibabel.load(name) for name in sys.argv[1:3])
tolerance = float(sys.argv[3])


def corners(image):
    shape = image.shape[:3]
    points = []
    for corner in itertools.product(*((0, n - 1) for n in shape)):
        points.append(image.affine @ numpy.array([*corner, 1.0]))
    return sorted(tuple(round(float(v), 2) for v in p[:3]) for p in points), points


if sorted(first.shape[:3]) != sorted(second.shape[:3]):
    print("sizes", first.shape, second.shape)
    sys.exit(0)
_, a = corners(first)
_, b = corners(second)
unmatched = [p for p in a if not any(numpy.max(numpy.abs(p[:3] - q[:3])) <= tolerance for q in b)]
print("same" if not unmatched else "corners apart: " + repr([list(p[:3]) for p in unmatched]))
