#!/usr/bin/env python3
"""Compares a volume of pelorin-convert (its NRRD header and raw samples) with dcm2niix's NIfTI
file of the same series: every voxel of the volume must lie, within TOLERANCE mm, at the centre
of a voxel of the NIfTI image (dcm2niix's own placement, its RAS axes turned to DICOM's LPS),
and hold the same sample. Prints the largest distance found.

Usage: dcm2niix_compare.py NHDR NII TOLERANCE [positions]
With 'positions' the samples are not compared (a mosaic that is no whole multiple of its tiles,
whose samples no two converters cut alike)."""
import os
import sys

import nibabel
import numpy as np

nhdr, nii, tolerance = sys.argv[1], sys.argv[2], float(sys.argv[3])
only_positions = sys.argv[4:] == ["positions"]
fields = {}
with open(nhdr) as header:
    for line in header:
        if ": " in line:
            key, value = line.rstrip("\n").split(": ", 1)
            fields[key] = value


def triples(text):
    return [[float(v) for v in part.strip("()").split(",")] for part in text.split()]


sizes = [int(v) for v in fields["sizes"].split()]
origin = np.array(triples(fields["space origin"])[0])
axes = np.array(triples(fields["space directions"]))  # one row per index i, j, k
kinds = {"int16": "<i2", "uint16": "<u2", "int8": "i1", "uint8": "u1"}
data = np.fromfile(os.path.join(os.path.dirname(nhdr), fields["data file"]),
                   dtype=kinds[fields["type"]]).reshape(sizes[2], sizes[1], sizes[0])

image = nibabel.load(nii)
theirs = np.asarray(image.dataobj)
to_ras = np.diag([-1.0, -1.0, 1.0])
inverse = np.linalg.inv(image.affine)
worst = 0.0
for k in range(sizes[2]):
    for j in range(sizes[1]):
        for i in range(sizes[0]):
            lps = origin + i * axes[0] + j * axes[1] + k * axes[2]
            index = (inverse @ np.append(to_ras @ lps, 1.0))[:3]
            nearest = np.round(index)
            centre = to_ras @ (image.affine @ np.append(nearest, 1.0))[:3]
            worst = max(worst, float(np.linalg.norm(centre - lps)))
            inside = all(0 <= n < s for n, s in zip(nearest, theirs.shape[:3]))
            if not inside or worst > tolerance:
                sys.exit("voxel %d,%d,%d at %s lies %.4f mm from dcm2niix's nearest voxel %s"
                         % (i, j, k, lps, worst, nearest))
            a, b, c = (int(n) for n in nearest)
            if not only_positions and int(theirs[a, b, c]) != int(data[k, j, i]):
                sys.exit("voxel %d,%d,%d holds %d, dcm2niix's %s holds %d"
                         % (i, j, k, data[k, j, i], nearest, theirs[a, b, c]))
print("largest distance %.6f mm" % worst)
