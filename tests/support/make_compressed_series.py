#!/usr/bin/env python3
"""Writes small uncompressed series with pydicom and compressed copies of them made by DCMTK and
GDCM, for the tests of the Windows programs, which run under Wine and cannot start these tools
themselves: ctest runs this before them.

Usage: make_compressed_series.py OUTPUT_FOLDER

OUTPUT_FOLDER/SERIES/original/ holds a series' uncompressed slices and OUTPUT_FOLDER/SERIES/KIND/
the same slices compressed; where a kind's tool is missing, OUTPUT_FOLDER/SERIES/KIND.missing
names it instead. The series:
  mono16  5 positions of 64 x 48 signed 16-bit samples (12 bits stored), the third left out (a
          gap), noise over a ramp so that a JPEG frame takes several fragments of 1 KiB
  rgb8    4 positions of 40 x 30 RGB pixels of 8 bits, pixel by pixel
The kinds, all lossless: jpeg-lossless (1.2.840.10008.1.2.4.70, fragments of 1 KiB, no offset
table), jpeg-lossless-p14 (.4.57, an offset table), jpeg-ls (.4.80), jpeg2000 (.4.90), rle (.5),
deflated (explicit VR little endian deflated, 1.2.840.10008.1.2.1.99) and big-endian (explicit VR
big endian, 1.2.840.10008.1.2.2). The folder is written anew each run."""
import os
import random
import shutil
import subprocess
import sys

import pydicom
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.uid import ExplicitVRLittleEndian

CT_IMAGE = "1.2.840.10008.5.1.4.1.1.2"
SECONDARY_CAPTURE = "1.2.840.10008.5.1.4.1.1.7"

SERIES = {
    "mono16": dict(positions=5, gap=3, rows=64, columns=48, samples=1, bits=16, stored=12,
                   signed=1, sop_class=CT_IMAGE, number=7),
    "rgb8": dict(positions=4, gap=None, rows=30, columns=40, samples=3, bits=8, stored=8,
                 signed=0, sop_class=SECONDARY_CAPTURE, number=8),
}

# Each kind: its tool and the command that compresses file IN into file OUT.
KINDS = {
    "jpeg-lossless": ("dcmcjpeg", lambda i, o: ["dcmcjpeg", "+e1", "+fs", "1", "-ot", i, o]),
    "jpeg-lossless-p14": ("dcmcjpeg", lambda i, o: ["dcmcjpeg", "+el", "+ot", i, o]),
    "jpeg-ls": ("dcmcjpls", lambda i, o: ["dcmcjpls", "+el", i, o]),
    "jpeg2000": ("gdcmconv", lambda i, o: ["gdcmconv", "--j2k", i, o]),
    "rle": ("dcmcrle", lambda i, o: ["dcmcrle", i, o]),
    "deflated": ("dcmconv", lambda i, o: ["dcmconv", "+td", i, o]),
    "big-endian": ("dcmconv", lambda i, o: ["dcmconv", "+tb", i, o]),
}


def pixel_bytes(plan, instance):
    """Noise over a ramp, different in every slice, within the bits stored."""
    rng = random.Random(1000 * plan["number"] + instance)
    values = plan["rows"] * plan["columns"] * plan["samples"]
    if plan["bits"] == 8:
        return bytes((3 * k + 40 * instance + rng.randrange(16)) % 256 for k in range(values))
    low, high = -(1 << (plan["stored"] - 1)), (1 << (plan["stored"] - 1)) - 1
    out = bytearray()
    for k in range(values):
        value = max(low, min(high, (k * 7) % 3000 - 1024 + 50 * instance + rng.randrange(-60, 61)))
        out += (value & 0xFFFF).to_bytes(2, "little")
    return bytes(out)


def write_slice(path, plan, instance):
    uid = "2.25.77%d%03d" % (plan["number"], instance)
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = plan["sop_class"]
    meta.MediaStorageSOPInstanceUID = uid
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.preamble = b"\0" * 128
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = plan["sop_class"]
    ds.SOPInstanceUID = uid
    ds.StudyInstanceUID = "2.25.771"
    ds.SeriesInstanceUID = "2.25.772%d" % plan["number"]
    ds.SeriesNumber = plan["number"]
    ds.Modality = "CT" if plan["samples"] == 1 else "OT"
    ds.InstanceNumber = instance
    ds.ImagePositionPatient = [0.0, 0.0, -2.0 * instance]
    ds.ImageOrientationPatient = [1.0, 0.0, 0.0, 0.0, 1.0, 0.0]
    ds.SliceThickness = 2.0
    ds.PixelSpacing = [0.5, 0.5]
    ds.Rows = plan["rows"]
    ds.Columns = plan["columns"]
    ds.SamplesPerPixel = plan["samples"]
    if plan["samples"] == 1:
        ds.PhotometricInterpretation = "MONOCHROME2"
        ds.RescaleSlope = 1
        ds.RescaleIntercept = -1024
    else:
        ds.PhotometricInterpretation = "RGB"
        ds.PlanarConfiguration = 0
    ds.BitsAllocated = plan["bits"]
    ds.BitsStored = plan["stored"]
    ds.HighBit = plan["stored"] - 1
    ds.PixelRepresentation = plan["signed"]
    ds.PixelData = pixel_bytes(plan, instance)
    ds["PixelData"].VR = "OW" if plan["bits"] == 16 else "OB"
    ds.save_as(path, write_like_original=False)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    for name, plan in SERIES.items():
        original = os.path.join(out, name, "original")
        os.makedirs(original)
        files = []
        for instance in range(1, plan["positions"] + 1):
            if instance != plan["gap"]:
                files.append("IM%04d.dcm" % instance)
                write_slice(os.path.join(original, files[-1]), plan, instance)
        for kind, (tool, command) in KINDS.items():
            if shutil.which(tool) is None:
                with open(os.path.join(out, name, kind + ".missing"), "w") as missing:
                    missing.write(tool + "\n")
                continue
            folder = os.path.join(out, name, kind)
            os.makedirs(folder)
            for file in files:
                subprocess.run(command(os.path.join(original, file), os.path.join(folder, file)),
                               check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
