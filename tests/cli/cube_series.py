#!/usr/bin/env python3
"""Writes a series of 12 axial slices of 16 rows x 32 columns, with pydicom: grey (500) but for a
bright cube (1500) in columns 12 to 23, rows 4 to 11 and slices 3 to 8 (counted from 0), pixel
spacing 1 mm between rows and 0.5 mm between columns, slices 2 mm apart, head first; one window
value (center 500, width 1000), as scanners store it. Slices named in LEFT_OUT (by their place,
from 0) are not written: the series has gaps there.

Usage: cube_series.py FOLDER [LEFT_OUT,...]"""
import os
import sys

import numpy
from pydicom_files import new_dataset, set_grey_samples, write_file

folder = sys.argv[1]
left_out = {int(v) for v in sys.argv[2].split(",")} if len(sys.argv) > 2 else set()
os.makedirs(folder, exist_ok=True)
for k in range(12):
    if k in left_out:
        continue
    pixels = numpy.full((16, 32), 500, dtype=numpy.int16)
    if 3 <= k <= 8:
        pixels[4:12, 12:24] = 1500
    ds = new_dataset("1.2.840.10008.5.1.4.1.1.2", "2.25.881%d" % k)
    ds.Modality = "CT"
    ds.SeriesInstanceUID = "2.25.8802"
    ds.StudyInstanceUID = "2.25.8801"
    ds.SeriesNumber = 2
    ds.InstanceNumber = k + 1
    ds.SliceThickness = "2"
    ds.ImagePositionPatient = [0, 0, -2.0 * k]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [1.0, 0.5]
    ds.WindowCenter = "500"
    ds.WindowWidth = "1000"
    set_grey_samples(ds, *pixels.shape)
    ds.PixelData = pixels.tobytes()
    write_file(ds, os.path.join(folder, "CT%02d.dcm" % k))
