"""What the fixture makers of these tests write alike with pydicom: a file of explicit VR little
endian with its preamble and file meta group, the Image Pixel attributes of grey samples, and
the writing of a file with its elements in tag order (as a scanner's are), whatever order they
were set in."""
from pydicom.dataset import Dataset, FileMetaDataset
from pydicom.sequence import Sequence
from pydicom.uid import ExplicitVRLittleEndian


def new_dataset(sop_class, sop_instance):
    """A data set of SOP class `sop_class` and instance `sop_instance`, with the file meta group
    that names them and the preamble of a file."""
    meta = FileMetaDataset()
    meta.MediaStorageSOPClassUID = sop_class
    meta.MediaStorageSOPInstanceUID = sop_instance
    meta.TransferSyntaxUID = ExplicitVRLittleEndian
    ds = Dataset()
    ds.file_meta = meta
    ds.preamble = b"\0" * 128
    ds.is_little_endian = True
    ds.is_implicit_VR = False
    ds.SOPClassUID = sop_class
    ds.SOPInstanceUID = sop_instance
    return ds


def set_grey_samples(ds, rows, columns, signed=True):
    """Rows x columns of one 16-bit sample a pixel, all its bits stored."""
    ds.Rows = rows
    ds.Columns = columns
    ds.SamplesPerPixel = 1
    ds.PhotometricInterpretation = "MONOCHROME2"
    ds.BitsAllocated = 16
    ds.BitsStored = 16
    ds.HighBit = 15
    ds.PixelRepresentation = 1 if signed else 0


def dataset(**values):
    """A data set of `values`, by keyword: an item of a sequence."""
    d = Dataset()
    for key, value in values.items():
        setattr(d, key, value)
    return d


def item(**values):
    """A sequence of one item of `values`, as a functional group macro is."""
    return Sequence([dataset(**values)])


def write_file(ds, path):
    ds.save_as(path, write_like_original=False)
