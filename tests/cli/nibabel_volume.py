#!/usr/bin/env python3
"""Prints what nibabel makes of a NIfTI file, in the form of pydicom_volume.py, for the tests that
read pelorin-convert's NIfTI files back: 'size X Y Z', 'origin X Y Z', 'spacing X Y Z' and
'direction I(xyz) J(xyz) K(xyz)' in DICOM's patient space (left-posterior-superior), from the
sform that nibabel places the voxels by; 'codes SFORM QFORM UNITS'; and one 'value I J K V'
line per voxel asked for, its value scaled by scl_slope and scl_inter.

Usage: nibabel_volume.py FILE I,J,K..."""
import math
import sys

import nibabel

image = nibabel.load(sys.argv[1])
header = image.header
affine = image.affine
# RAS to LPS: x and y turned.
lps = [[-affine[0][c] for c in range(4)], [-affine[1][c] for c in range(4)],
       [affine[2][c] for c in range(4)]]
columns = [[lps[r][c] for r in range(3)] for c in range(3)]
spacings = [math.sqrt(sum(v * v for v in column)) for column in columns]
print("size", *image.shape[:3])
print("origin", *(repr(float(lps[r][3])) for r in range(3)))
print("spacing", *(repr(float(s)) for s in spacings))
print("direction", *(repr(float(v / s)) for column, s in zip(columns, spacings) for v in column))
print("codes", int(header["sform_code"]), int(header["qform_code"]), int(header["xyzt_units"]))
data = image.get_fdata()
for voxel in sys.argv[2:]:
    i, j, k = (int(v) for v in voxel.split(","))
    print("value", i, j, k, repr(float(data[i, j, k])))
