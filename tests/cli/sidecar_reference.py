#!/usr/bin/env python3
"""Checks a sidecar that pelorin-convert wrote against what pydicom reads of the series' first
slice: every acquisition fact the file holds is there under its BIDS name, times in seconds,
numbers equal, and nothing else but the facts of the conversion (the spacing used, the gaps and
runs, the converter). With --identifiers the patient's name, ID and birth date are there too;
without, no patient identifier is. Prints 'same', or each difference on a line of its own.

Usage: sidecar_reference.py [--identifiers] FIRST_SLICE SIDECAR SPACING GAPS RUNS
GAPS is 'INSTANCE:MISSING,...' (or '-'), RUNS the number of runs."""
import json
import sys

import pydicom

arguments = sys.argv[1:]
identifiers = arguments[:1] == ["--identifiers"]
if identifiers:
    arguments = arguments[1:]
first, sidecar_file, spacing, gaps, runs = arguments
ds = pydicom.dcmread(first)
sidecar = json.load(open(sidecar_file, encoding="utf-8"))

TEXTS = {"Modality": "Modality", "Manufacturer": "Manufacturer",
         "ManufacturersModelName": "ManufacturerModelName",
         "BodyPartExamined": "BodyPartExamined", "SeriesDescription": "SeriesDescription",
         "ProtocolName": "ProtocolName", "SeriesInstanceUID": "SeriesInstanceUID",
         "StudyInstanceUID": "StudyInstanceUID", "ConvolutionKernel": "ConvolutionKernel"}
NUMBERS = {"MagneticFieldStrength": ("MagneticFieldStrength", 1),
           "SliceThickness": ("SliceThickness", 1), "RepetitionTime": ("RepetitionTime", 1e-3),
           "EchoTime": ("EchoTime", 1e-3), "InversionTime": ("InversionTime", 1e-3),
           "FlipAngle": ("FlipAngle", 1), "KVP": ("KVP", 1),
           "XRayTubeCurrent": ("XRayTubeCurrent", 1), "ExposureTime": ("ExposureTime", 1e-3),
           "GantryDetectorTilt": ("GantryDetectorTilt", 1)}

expected = {}
for key, keyword in TEXTS.items():
    if keyword in ds:
        expected[key] = str(ds.data_element(keyword).value)
for key, (keyword, scale) in NUMBERS.items():
    if keyword in ds:
        expected[key] = float(ds.data_element(keyword).value) * scale
expected["SeriesNumber"] = int(ds.SeriesNumber)
expected["ImageType"] = list(ds.ImageType)
expected["PixelSpacing"] = [float(v) for v in ds.PixelSpacing]
expected["ImageOrientationPatientDICOM"] = [float(v) for v in ds.ImageOrientationPatient]
expected["RescaleSlope"] = float(ds.get("RescaleSlope", 1))
expected["RescaleIntercept"] = float(ds.get("RescaleIntercept", 0))
expected["SpacingBetweenSlices"] = float(spacing)
expected["SliceGaps"] = [] if gaps == "-" else [
    {"AfterInstanceNumber": int(g.split(":")[0]), "MissingSlices": int(g.split(":")[1])}
    for g in gaps.split(",")]
expected["SliceRuns"] = int(runs)
expected["ConversionSoftware"] = "pelorin-convert"
if identifiers:
    expected["PatientName"] = str(ds.PatientName)
    expected["PatientID"] = str(ds.PatientID)
    birth = str(ds.PatientBirthDate)
    expected["PatientBirthDate"] = birth[:4] + "/" + birth[4:6] + "/" + birth[6:]

problems = []
version = sidecar.pop("ConversionSoftwareVersion", None)
if not isinstance(version, str) or not version:
    problems.append("no ConversionSoftwareVersion")
for key in sorted(set(expected) | set(sidecar)):
    want, got = expected.get(key), sidecar.get(key)
    if isinstance(want, float) and isinstance(got, (int, float)):
        if abs(want - got) > 1e-9:
            problems.append("%s: %r, not %r" % (key, got, want))
    elif want != got:
        problems.append("%s: %r, not %r" % (key, got, want))
print("\n".join(problems) if problems else "same")
