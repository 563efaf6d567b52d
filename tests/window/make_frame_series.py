#!/usr/bin/env python3
"""Writes files of several images with pydicom (tests/cli/make_frames_fixture.py) for the tests of
the window, which run under Wine and cannot start pydicom themselves: ctest runs this before them.

Usage: make_frame_series.py OUTPUT_FOLDER

OUTPUT_FOLDER/enhanced/ holds an enhanced CT of one oblique stack of 5 frames, each with its own
functional groups, and OUTPUT_FOLDER/mosaic/ a Siemens mosaic of 36 images in 6 x 6 tiles; beside
each folder, what pydicom makes of it (KIND-reference.raw and .txt). Written anew each run."""
import os
import shutil
import subprocess
import sys

maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cli",
                     "make_frames_fixture.py")
out = sys.argv[1]
shutil.rmtree(out, ignore_errors=True)
for folder, kind in (("enhanced", "enhanced-frames"), ("mosaic", "mosaic")):
    os.makedirs(os.path.join(out, folder))
    subprocess.run([sys.executable, maker, kind, os.path.join(out, folder),
                    os.path.join(out, folder + "-reference")], check=True)
