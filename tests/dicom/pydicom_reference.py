#!/usr/bin/env python3
"""Prints what pydicom reads of one DICOM file, as 'key value' lines, for the reader's tests:
whether it has top-level Pixel Data, the offset of its first value byte, and a few attributes.
A deflated data set's offset counts in the file of its meta group and the inflated data set."""
import io
import sys
import zlib

import pydicom
from pydicom.filereader import data_element_generator, read_preamble, _read_file_meta_info

path = sys.argv[1]
ds = pydicom.dcmread(path, force=True, defer_size=64)
meta = getattr(ds, "file_meta", None)
syntax = meta.get("TransferSyntaxUID", "1.2.840.10008.1.2") if meta else "1.2.840.10008.1.2"
offset = None
with open(path, "rb") as fp:
    if read_preamble(fp, True) is not None:
        _read_file_meta_info(fp)
    data_set_at = fp.tell()
    if syntax == "1.2.840.10008.1.2.1.99":
        fp = io.BytesIO(b"\0" * data_set_at + zlib.decompress(fp.read(), -zlib.MAX_WBITS))
        fp.seek(data_set_at)
    implicit = ds.is_implicit_VR if ds.is_implicit_VR is not None else syntax == "1.2.840.10008.1.2"
    little = syntax != "1.2.840.10008.1.2.2"
    for element in data_element_generator(fp, implicit, little):
        if element.tag == 0x7FE00010:
            offset = element.value_tell
            break

print("accepted", 0 if offset is None else 1)
print("offset", offset or 0)
for key in ("Rows", "Columns", "BitsAllocated", "InstanceNumber"):
    print(key, int(ds.get(key) or 0))
for key, count in (("ImagePositionPatient", 3), ("PixelSpacing", 2)):
    values = ds.get(key)
    values = [float(v) for v in values] if values is not None and len(values) == count else [0.0] * count
    print(key, " ".join(repr(v) for v in values))
