#!/usr/bin/env python3
"""Reads a volume through its detached header with VTK's own readers and prints what VTK sees:
'dims X Y Z', 'spacing X Y Z', 'origin X Y Z', 'type NAME', 'components N' and one
'value I J K V...' line per requested voxel, with the value of each of its components.
Usage: vtk_read_volume.py HEADER [I,J,K ...]"""
import sys

from vtkmodules.vtkIOImage import vtkMetaImageReader, vtkNrrdReader

header = sys.argv[1]
reader = vtkNrrdReader() if header.endswith(".nhdr") else vtkMetaImageReader()
reader.SetFileName(header)
reader.Update()
image = reader.GetOutput()
print("dims", *image.GetDimensions())
print("spacing", *(repr(s) for s in image.GetSpacing()))
print("origin", *("%g" % v for v in image.GetOrigin()))
print("type", image.GetScalarTypeAsString())
components = image.GetNumberOfScalarComponents()
print("components", components)
for voxel in sys.argv[2:]:
    i, j, k = (int(v) for v in voxel.split(","))
    values = (int(image.GetScalarComponentAsDouble(i, j, k, c)) for c in range(components))
    print("value", i, j, k, *values)
