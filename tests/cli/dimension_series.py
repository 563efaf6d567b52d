#!/usr/bin/env python3
"""Writes a series of repeated volumes whose dimension attributes tell the volumes apart, with
pydicom, into FOLDER, and each volume's blocks as a conversion writes them into PREFIX_k.raw (k
from 1, in the order of the values that split them). The Instance Numbers run along the positions
within each volume, but at each position they take the volumes in an order of their own, so that
the k-th slice at a position in Instance Number order is not always of volume k.

Usage: dimension_series.py KIND FOLDER PREFIX
KIND: temporal       5 time points of 4 positions: Temporal Position Identifier, Trigger Time 40 ms
                     a time point apart (each slice a little later than the one before)
      echo           3 echoes of 4 positions: Echo Numbers 2, 5 and 9
      diffusion      3 volumes of 4 positions: b = 0, then b = 1000 along y and along x, in the
                     order the series first gives them
      echo-time      2 time points of 2 echoes each, 3 positions: neither alone tells the four
                     volumes apart, both together do
      enhanced-mr    an enhanced MR of 2 temporal positions of 3 positions, its frames stored in
                     a mixed order, its trigger delays 30 ms apart"""
import os
import sys

import numpy as np
from pydicom.dataset import Dataset
from pydicom.sequence import Sequence
from pydicom_files import item, new_dataset, set_grey_samples, write_file

kind, folder, prefix = sys.argv[1:4]
os.makedirs(folder, exist_ok=True)
MR = "1.2.840.10008.5.1.4.1.1.4"
ENHANCED_MR = "1.2.840.10008.5.1.4.1.1.4.1"
ROWS, COLUMNS = 3, 2


def base(sop_class, uid):
    ds = new_dataset(sop_class, uid)
    ds.StudyInstanceUID = "2.25.8801"
    ds.SeriesInstanceUID = "2.25.8802"
    ds.SeriesNumber = 7
    ds.Modality = "MR"
    set_grey_samples(ds, ROWS, COLUMNS)
    return ds


def samples(volume, position):
    return (np.arange(ROWS * COLUMNS, dtype="<i2") + 1000 * volume + 10 * position).astype("<i2")


# Each volume's attributes, in the order of the volumes the conversion writes.
if kind == "temporal":
    volumes = [dict(TemporalPositionIdentifier=t + 1, trigger=40.0 * t) for t in range(5)]
    positions = 4
elif kind == "echo":
    volumes = [dict(EchoNumbers=e) for e in (2, 5, 9)]
    positions = 4
elif kind == "diffusion":
    volumes = [dict(b=0.0), dict(b=1000.0, direction=[0.0, 1.0, 0.0]),
               dict(b=1000.0, direction=[1.0, 0.0, 0.0])]
    positions = 4
elif kind == "echo-time":
    volumes = [dict(TemporalPositionIdentifier=t, EchoNumbers=e) for t in (1, 2) for e in (1, 2)]
    positions = 3
elif kind == "enhanced-mr":
    volumes = [dict(t=1), dict(t=2)]
    positions = 3
else:
    sys.exit("unknown kind " + kind)

count = len(volumes)
# At position p the volumes come in this order of Instance Numbers (or of frames): the volumes
# turned by p, so that the first volume's slice is first at position 0 only.
orders = [[(k + p) % count for k in range(count)] for p in range(positions)]
if kind == "diffusion":
    orders[0] = list(range(count))  # the first position gives the values in their order

if kind == "enhanced-mr":
    ds = base(ENHANCED_MR, "2.25.8803")
    ds.InstanceNumber = 1
    ds.NumberOfFrames = count * positions
    shared = Dataset()
    shared.PixelMeasuresSequence = item(PixelSpacing=[1.25, 1.25], SliceThickness=3.0)
    shared.PlaneOrientationSequence = item(ImageOrientationPatient=[1, 0, 0, 0, 1, 0])
    ds.SharedFunctionalGroupsSequence = Sequence([shared])
    groups, data = [], []
    for p in range(positions):
        for k in orders[p]:
            g = Dataset()
            g.PlanePositionSequence = item(ImagePositionPatient=[-30.0, -40.0, 12.0 + 3.0 * p])
            g.FrameContentSequence = item(StackID="1", InStackPositionNumber=p + 1,
                                          TemporalPositionIndex=volumes[k]["t"])
            g.CardiacSynchronizationSequence = item(NominalCardiacTriggerDelayTime=30.0 * k)
            groups.append(g)
            data.append(samples(k, p))
    ds.PerFrameFunctionalGroupsSequence = Sequence(groups)
    ds.PixelData = b"".join(d.tobytes() for d in data)
    write_file(ds, os.path.join(folder, "enhanced.dcm"))
else:
    for p in range(positions):
        for rank, k in enumerate(orders[p]):
            instance = p * count + rank + 1
            ds = base(MR, "2.25.88%02d%02d" % (k, p))
            ds.InstanceNumber = instance
            ds.AcquisitionNumber = 1
            ds.ImagePositionPatient = [-0.5, -0.75, -2.5 * p]
            ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
            ds.PixelSpacing = [0.5, 0.5]
            ds.SliceThickness = 2.5
            v = volumes[k]
            for key in ("TemporalPositionIdentifier", "EchoNumbers"):
                if key in v:
                    setattr(ds, key, v[key])
            if "trigger" in v:
                ds.TriggerTime = "%g" % (v["trigger"] + 0.5 * p)
            if "b" in v:
                ds.add_new(0x00189087, "FD", v["b"])
                if "direction" in v:
                    ds.add_new(0x00189089, "FD", v["direction"])
            ds.PixelData = samples(k, p).tobytes()
            write_file(ds, os.path.join(folder, "IM%03d.dcm" % (100 - instance)))

for k in range(count):
    with open("%s_%d.raw" % (prefix, k + 1), "wb") as out:
        out.write(b"".join(samples(k, p).tobytes() for p in range(positions)))
