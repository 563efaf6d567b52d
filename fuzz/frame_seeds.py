#!/usr/bin/env python3
"""Writes seeds for the frame decoding fuzzer into the folder given as its argument: small
images compressed by DCMTK and GDCM (each tool that is installed), as the fuzzer's inputs lay
them out: six bytes of layout (codec, rows - 1, columns - 1, sample kind, samples and sign,
frames - 1), then the encapsulated Pixel Data value, offset table and fragments as stored.

Usage: frame_seeds.py FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile

import pydicom

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "..", "tests", "cli", "make_dicom_fixture.py")

# codec index of the fuzzer: 0 RLE, 1 JPEG, 2 JPEG-LS, 3 JPEG 2000
TOOLS = [
    ("rle", 0, ["dcmcrle"]),
    ("jpeg_lossless", 1, ["dcmcjpeg", "+e1"]),
    ("jpeg_baseline", 1, ["dcmcjpeg", "+eb"]),
    ("jpeg_ls", 2, ["dcmcjpls"]),
    ("jpeg_2000", 3, ["gdcmconv", "--j2k"]),
]


def main(folder):
    os.makedirs(folder, exist_ok=True)
    work = tempfile.mkdtemp()
    try:
        rgb = os.path.join(work, "rgb.dcm")
        grey = os.path.join(work, "grey.dcm")
        subprocess.run([sys.executable, FIXTURE, "rgb", rgb, "8", "12", "1", "0"], check=True)
        subprocess.run([sys.executable, FIXTURE, "multiframe", grey, "2", "8", "12"], check=True)
        # (file, sample kind: 0 8-bit, 1 16-bit; samples and sign: 1 RGB; frames - 1)
        sources = [(rgb, 0, 1, 0), (grey, 1, 0, 1)]
        for name, codec, tool in TOOLS:
            if shutil.which(tool[0]) is None:
                continue
            for source, kind, samples, frames in sources:
                out = os.path.join(work, name + os.path.basename(source))
                if subprocess.run(tool + [source, out], capture_output=True).returncode != 0:
                    continue
                value = pydicom.dcmread(out).PixelData
                layout = bytes([codec, 7, 11, kind, samples, frames])
                seed = os.path.join(folder, name + "_" + os.path.basename(source) + ".seed")
                with open(seed, "wb") as f:
                    f.write(layout + value)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1])
