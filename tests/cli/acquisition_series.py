#!/usr/bin/env python3
"""Writes a small CT or MR series as a scanner exports one, with pydicom, holding the acquisition
facts a sidecar tells and the patient's identifiers: four axial slices of 4 x 4 samples, 2 mm
apart, the third left out (a gap).

Usage: acquisition_series.py ct|mr FOLDER"""
import os
import sys

from pydicom_files import new_dataset, set_grey_samples, write_file

kind, folder = sys.argv[1], sys.argv[2]
os.makedirs(folder, exist_ok=True)
CT_IMAGE = "1.2.840.10008.5.1.4.1.1.2"
MR_IMAGE = "1.2.840.10008.5.1.4.1.1.4"

for instance in (1, 2, 4, 5):
    ds = new_dataset(CT_IMAGE if kind == "ct" else MR_IMAGE, "2.25.771%d" % instance)
    ds.SpecificCharacterSet = "ISO_IR 100"
    ds.ImageType = ["ORIGINAL", "PRIMARY", "AXIAL"]
    ds.Modality = kind.upper()
    ds.Manufacturer = "Acme Medical"
    ds.ManufacturerModelName = "Scanner 9000"
    ds.SeriesDescription = "Kopf nativ \xfc" if kind == "ct" else "t1_mprage"
    ds.PatientName = "Doe^Jane"
    ds.PatientID = "P-0042"
    ds.PatientBirthDate = "19700101"
    ds.BodyPartExamined = "HEAD"
    ds.ProtocolName = "Head routine" if kind == "ct" else "MPRAGE sag"
    ds.SliceThickness = "2.0"
    if kind == "ct":
        ds.KVP = "120"
        ds.XRayTubeCurrent = "250"
        ds.ExposureTime = "1000"
        ds.ConvolutionKernel = "H30s"
        ds.GantryDetectorTilt = "0"
        ds.RescaleIntercept = "-1024"
        ds.RescaleSlope = "1"
    else:
        ds.MagneticFieldStrength = "3"
        ds.RepetitionTime = "2300"
        ds.EchoTime = "2.98"
        ds.InversionTime = "900"
        ds.FlipAngle = "9"
    ds.StudyInstanceUID = "2.25.7701"
    ds.SeriesInstanceUID = "2.25.7702"
    ds.SeriesNumber = 3
    ds.InstanceNumber = instance
    ds.ImagePositionPatient = [-10, -20, -2.0 * instance]
    ds.ImageOrientationPatient = [1, 0, 0, 0, 1, 0]
    ds.PixelSpacing = [0.5, 0.75]
    set_grey_samples(ds, 4, 4)
    ds.PixelData = bytes(range(32))
    write_file(ds, os.path.join(folder, "IM%04d.dcm" % instance))
