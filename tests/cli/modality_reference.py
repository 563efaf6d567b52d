#!/usr/bin/env python3
"""Writes to OUT the modality values pydicom gives the pixels of each FILE, in the order given:
apply_modality_lut of the pixel array, rounded to the nearest integer with halves away from zero,
as little-endian signed 16-bit samples. Fails when a value does not fit them."""
import sys

import numpy as np
import pydicom
from pydicom.pixel_data_handlers.util import apply_modality_lut

out, files = sys.argv[1], sys.argv[2:]
with open(out, "wb") as fp:
    for name in files:
        ds = pydicom.dcmread(name)
        values = np.asarray(apply_modality_lut(ds.pixel_array, ds), dtype=np.float64)
        # The part after the point is exact, so halves are told apart from values near them.
        whole = np.trunc(values)
        rest = values - whole
        rounded = whole + np.where(rest >= 0.5, 1.0, np.where(rest <= -0.5, -1.0, 0.0))
        if rounded.min() < -32768 or rounded.max() > 32767:
            sys.exit(f"{name}: values from {rounded.min()} to {rounded.max()} do not fit 16 bits")
        fp.write(rounded.astype("<i2").tobytes())
