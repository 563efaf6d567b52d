#!/usr/bin/env python3
"""Writes a DICOM file of several images into FOLDER, and what pydicom makes of it: PREFIX.raw,
its images' samples in slice order (the file's frames in their order, a mosaic's tiles row by
row), and PREFIX.txt, one line 'x y z' per image: its position, from the functional groups
where the file has them.

Usage: make_frames_fixture.py KIND FOLDER PREFIX
KIND: enhanced-shared  an enhanced CT of one oblique stack of 5 frames, every macro shared but
                       the positions and the rescale
      enhanced-frames  the same with each frame's pixel measures and orientation its own
      enhanced-mr      an enhanced MR of 2 temporal positions of 3 frames each
      classic-spacing  a classic multi-frame CT of 4 frames: the first frame's Image Position,
                       Spacing Between Slices, which its Frame Increment Pointer names
      nm-slice-vector  a classic NM file whose Frame Increment Pointer names its Slice Vector
      mosaic           a Siemens mosaic of 36 images of 12 x 10 in 6 x 6 tiles
      mosaic-no-count  the same without Number Of Images In Mosaic (0019,100A)
      enhanced-short   enhanced-shared whose Per-frame Functional Groups miss the last frame
      enhanced-planes  an enhanced CT survey of 2 frames in each of an axial, a coronal and a
                       sagittal plane, in that order"""
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom.tag import Tag
from pydicom_files import item, new_dataset, set_grey_samples, write_file

kind, folder, prefix = sys.argv[1:4]
ENHANCED_CT = "1.2.840.10008.5.1.4.1.1.2.1"
ENHANCED_MR = "1.2.840.10008.5.1.4.1.1.4.1"
CT = "1.2.840.10008.5.1.4.1.1.2"
NM = "1.2.840.10008.5.1.4.1.1.20"
MR = "1.2.840.10008.5.1.4.1.1.4"


def new_file(sop_class, modality, frames, rows, columns):
    ds = new_dataset(sop_class, "2.25.7301")
    ds.StudyInstanceUID = "2.25.7302"
    ds.SeriesInstanceUID = "2.25.7303"
    ds.SeriesNumber = 4
    ds.InstanceNumber = 1
    ds.Modality = modality
    if frames > 1:
        ds.NumberOfFrames = frames
    set_grey_samples(ds, rows, columns)
    return ds


def samples(count, seed):
    # Every sample differs from its neighbours, so that a misplaced byte shows.
    return ((np.arange(count, dtype=np.int64) * 7919 + seed) % 60000 - 30000).astype("<i2")


# An oblique stack: rows along (0.8, 0.6, 0), columns along (0, 0, -1).
ROW, COLUMN = [0.8, 0.6, 0.0], [0.0, 0.0, -1.0]
NORMAL = list(np.cross(ROW, COLUMN))


def enhanced(per_frame_measures):
    frames, rows, columns = 5, 6, 4
    ds = new_file(ENHANCED_CT, "CT", frames, rows, columns)
    shared = Dataset()
    if not per_frame_measures:
        shared.PixelMeasuresSequence = item(PixelSpacing=[0.7, 0.9], SliceThickness=1.5)
        shared.PlaneOrientationSequence = item(ImageOrientationPatient=ROW + COLUMN)
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    groups = []
    for k in range(frames):
        g = Dataset()
        g.PlanePositionSequence = item(
            ImagePositionPatient=[10.0 + 1.5 * k * NORMAL[0], -20.0 + 1.5 * k * NORMAL[1], 5.25])
        g.PixelValueTransformationSequence = item(RescaleIntercept=-1024 + k, RescaleSlope=1,
                                                  RescaleType="HU")
        g.FrameContentSequence = item(StackID="1", InStackPositionNumber=k + 1,
                                      DimensionIndexValues=[1, k + 1])
        if per_frame_measures:
            g.PixelMeasuresSequence = item(PixelSpacing=[0.7, 0.9], SliceThickness=1.5)
            g.PlaneOrientationSequence = item(ImageOrientationPatient=ROW + COLUMN)
        groups.append(g)
    ds.PerFrameFunctionalGroupsSequence = Sequence(groups)
    return ds


def enhanced_mr():
    frames, rows, columns = 6, 4, 5
    ds = new_file(ENHANCED_MR, "MR", frames, rows, columns)
    shared = Dataset()
    shared.PixelMeasuresSequence = item(PixelSpacing=[1.25, 1.25], SliceThickness=3.0)
    shared.PlaneOrientationSequence = item(ImageOrientationPatient=[1, 0, 0, 0, 1, 0])
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    groups = []
    for t in range(2):
        for k in range(3):
            g = Dataset()
            g.PlanePositionSequence = item(ImagePositionPatient=[-30.0, -40.0, 12.0 + 3.0 * k])
            g.FrameContentSequence = item(StackID="1", InStackPositionNumber=k + 1,
                                          TemporalPositionIndex=t + 1,
                                          DimensionIndexValues=[1, t + 1, k + 1])
            groups.append(g)
    ds.PerFrameFunctionalGroupsSequence = Sequence(groups)
    return ds


def enhanced_planes():
    planes = [([1.0, 0.0, 0.0], [0.0, 1.0, 0.0]), ([1.0, 0.0, 0.0], [0.0, 0.0, -1.0]),
              ([0.0, 1.0, 0.0], [0.0, 0.0, -1.0])]
    frames, rows, columns = 6, 4, 3
    ds = new_file(ENHANCED_CT, "CT", frames, rows, columns)
    shared = Dataset()
    shared.PixelMeasuresSequence = item(PixelSpacing=[0.7, 0.9], SliceThickness=2.0)
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    groups = []
    for p, (row, column) in enumerate(planes):
        normal = np.cross(row, column)
        for k in range(2):
            g = Dataset()
            g.PlanePositionSequence = item(ImagePositionPatient=[
                5.0 * p + 2.0 * k * normal[0], -3.0 + 2.0 * k * normal[1], 7.0 + 2.0 * k * normal[2]])
            g.PlaneOrientationSequence = item(ImageOrientationPatient=row + column)
            g.FrameContentSequence = item(StackID=str(p + 1), InStackPositionNumber=k + 1)
            groups.append(g)
    ds.PerFrameFunctionalGroupsSequence = Sequence(groups)
    return ds


def classic(sop_class, modality, pointer, slice_vector=None):
    frames, rows, columns = 4, 3, 5
    ds = new_file(sop_class, modality, frames, rows, columns)
    ds.ImagePositionPatient = [1.0, 2.0, 3.0]
    ds.ImageOrientationPatient = ROW + COLUMN
    ds.PixelSpacing = [0.5, 0.5]
    ds.SliceThickness = 2.0
    ds.SpacingBetweenSlices = 2.5
    ds.FrameIncrementPointer = pointer
    if slice_vector is not None:
        ds.SliceVector = slice_vector
        ds.NumberOfSlices = max(slice_vector)
    return ds


def mosaic():
    images, side, rows, columns = 36, 6, 12, 10
    ds = new_file(MR, "MR", 1, rows * side, columns * side)
    ds.Manufacturer = "SIEMENS"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "M", "ND", "MOSAIC"]
    ds.PixelSpacing = [2.0, 2.5]
    ds.SliceThickness = 3.0
    ds.SpacingBetweenSlices = 3.5
    ds.ImageOrientationPatient = ROW + COLUMN
    ds.ImagePositionPatient = [-50.0, 40.0, 70.0]
    ds.add_new(0x00190010, "LO", "SIEMENS MR HEADER")
    ds.add_new(0x0019100A, "US", images)
    return ds, images, side, rows, columns


positions = []
if kind.startswith("mosaic"):
    ds, images, side, rows, columns = mosaic()
    if kind == "mosaic-no-count":
        del ds[0x0019100A]
    data = samples(ds.Rows * ds.Columns, 11).reshape(ds.Rows, ds.Columns)
    tiles = [data[(k // side) * rows:(k // side + 1) * rows,
                  (k % side) * columns:(k % side + 1) * columns] for k in range(images)]
    blocks = b"".join(t.tobytes() for t in tiles)
    # The first tile's centre is the mosaic's; each further tile a spacing along the normal.
    spacing = [float(v) for v in ds.PixelSpacing]
    corner = [float(v) for v in ds.ImagePositionPatient]
    first = [corner[i] + ROW[i] * spacing[1] * (ds.Columns - columns) / 2 +
             COLUMN[i] * spacing[0] * (ds.Rows - rows) / 2 for i in range(3)]
    positions = [[first[i] + k * 3.5 * NORMAL[i] for i in range(3)] for k in range(images)]
    ds.PixelData = data.tobytes()
else:
    if kind == "enhanced-shared":
        ds = enhanced(False)
    elif kind == "enhanced-short":
        ds = enhanced(False)
        del ds.PerFrameFunctionalGroupsSequence[-1]
    elif kind == "enhanced-frames":
        ds = enhanced(True)
    elif kind == "enhanced-planes":
        ds = enhanced_planes()
    elif kind == "enhanced-mr":
        ds = enhanced_mr()
    elif kind == "classic-spacing":
        ds = classic(CT, "CT", Tag(0x0018, 0x0088))
    elif kind == "nm-slice-vector":
        ds = classic(NM, "NM", Tag(0x0054, 0x0080), [1, 2, 3, 4])
    else:
        sys.exit("unknown kind " + kind)
    frames = int(ds.NumberOfFrames)
    data = samples(frames * ds.Rows * ds.Columns, 5)
    ds.PixelData = data.tobytes()
    blocks = ds.PixelData
    if "PerFrameFunctionalGroupsSequence" in ds:
        for g in ds.PerFrameFunctionalGroupsSequence:
            positions.append([float(v) for v in g.PlanePositionSequence[0].ImagePositionPatient])
    else:
        first = [float(v) for v in ds.ImagePositionPatient]
        steps = [v - 1 for v in ds.SliceVector] if "SliceVector" in ds else range(frames)
        step = float(ds.SpacingBetweenSlices)
        positions = [[first[i] + s * step * NORMAL[i] for i in range(3)] for s in steps]

write_file(ds, folder + "/" + kind + ".dcm")
with open(prefix + ".raw", "wb") as out:
    out.write(blocks)
with open(prefix + ".txt", "w") as out:
    for p in positions:
        out.write("%r %r %r\n" % tuple(p))
