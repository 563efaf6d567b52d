#!/usr/bin/env python3
"""Writes DICOM files of kinds the sample maker does not make, with pydicom, for the converter's
tests: an enhanced multi-frame image, RGB slices, and a file relabelled with another transfer
syntax (its bytes unchanged), as a syntax no decoder reads.

Usage: make_dicom_fixture.py multiframe FILE FRAMES ROWS COLUMNS
       make_dicom_fixture.py rgb FILE ROWS COLUMNS INSTANCE Z
       make_dicom_fixture.py relabel FILE TRANSFER_SYNTAX_UID
       make_dicom_fixture.py extended-offsets FILE

extended-offsets rewrites an encapsulated multi-frame file with each frame in two fragments,
an empty Basic Offset Table and an Extended Offset Table (7FE0,0001/0002) that tells them apart.

An RGB slice's sample of row j, column i, component c is (7 * (j * COLUMNS + i) + 50 * c +
INSTANCE) % 256, stored pixel by pixel. A multi-frame image holds 16-bit samples whose value is
their index modulo 65536, and keeps its Pixel Spacing in the functional groups, as enhanced images
do."""
import struct
import sys

import pydicom
from pydicom.encaps import generate_pixel_data_frame
from pydicom.sequence import Sequence
from pydicom_files import dataset, item, new_dataset, set_grey_samples, write_file

ENHANCED_MR = "1.2.840.10008.5.1.4.1.1.4.1"
SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"


def new_file(sop_class, instance):
    ds = new_dataset(sop_class, "2.25.99%d" % instance)
    ds.StudyInstanceUID = "2.25.991"
    ds.SeriesInstanceUID = "2.25.992"
    ds.SeriesNumber = 5
    ds.InstanceNumber = instance
    return ds


def multiframe(path, frames, rows, columns):
    ds = new_file(ENHANCED_MR, 1)
    ds.Modality = "MR"
    ds.NumberOfFrames = frames
    set_grey_samples(ds, rows, columns, signed=False)
    ds.SharedFunctionalGroupsSequence = item(
        PixelMeasuresSequence=item(PixelSpacing=[0.8, 0.8], SliceThickness=1.0))
    ds.PerFrameFunctionalGroupsSequence = Sequence([
        dataset(PlanePositionSequence=item(ImagePositionPatient=[0.0, 0.0, -1.0 * k]))
        for k in range(frames)
    ])
    samples = frames * rows * columns
    ds.PixelData = b"".join((s % 65536).to_bytes(2, "little") for s in range(samples))
    write_file(ds, path)


def rgb(path, rows, columns, instance, z):
    ds = new_file(SECONDARY_CAPTURE, instance)
    ds.Modality = "OT"
    ds.Rows = rows
    ds.Columns = columns
    ds.SamplesPerPixel = 3
    ds.PhotometricInterpretation = "RGB"
    ds.PlanarConfiguration = 0
    ds.BitsAllocated = 8
    ds.BitsStored = 8
    ds.HighBit = 7
    ds.PixelRepresentation = 0
    ds.PixelSpacing = [0.5, 0.25]
    ds.SliceThickness = 2.0
    ds.ImagePositionPatient = [0.0, 0.0, z]
    ds.SliceLocation = z
    ds.PixelData = bytes(
        (7 * p + 50 * c + instance) % 256 for p in range(rows * columns) for c in range(3)
    )
    write_file(ds, path)


def extended_offsets(path):
    ds = pydicom.dcmread(path)
    frames = list(generate_pixel_data_frame(ds.PixelData, int(ds.NumberOfFrames)))
    value = b"\xfe\xff\x00\xe0" + struct.pack("<I", 0)
    offsets, lengths, at = [], [], 0
    for frame in frames:
        half = (len(frame) // 4) * 2
        offsets.append(at)
        lengths.append(len(frame))
        for part in (frame[:half], frame[half:]):
            value += b"\xfe\xff\x00\xe0" + struct.pack("<I", len(part)) + part
            at += 8 + len(part)
    ds.PixelData = value
    ds["PixelData"].is_undefined_length = True
    ds.ExtendedOffsetTable = struct.pack("<%dQ" % len(offsets), *offsets)
    ds.ExtendedOffsetTableLengths = struct.pack("<%dQ" % len(lengths), *lengths)
    ds.save_as(path)


def relabel(path, uid):
    ds = pydicom.dcmread(path)
    ds.file_meta.TransferSyntaxUID = uid
    ds.save_as(path)


if __name__ == "__main__":
    kind, path, *numbers = sys.argv[1:]
    if kind == "relabel":
        relabel(path, numbers[0])
    elif kind == "extended-offsets":
        extended_offsets(path)
    elif kind == "multiframe":
        multiframe(path, *(int(n) for n in numbers))
    elif kind == "rgb":
        rows, columns, instance, z = numbers
        rgb(path, int(rows), int(columns), int(instance), float(z))
    else:
        sys.exit("unknown kind " + kind)
