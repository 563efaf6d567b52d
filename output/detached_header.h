#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "output/volume_series_axis.h"
#include "series/volume_geometry.h"

namespace pelorin {

// Detached headers that let common tools (3D Slicer, ParaView, ITK, VTK) open a written .vol or
// .raw directly: NRRD (.nhdr) and MetaImage (.mhd).
enum class HeaderFormat { Nrrd, MetaImage };

// What the header says of the data file: its dimensions in the file's own order (the samples
// of a pixel fastest, then columns, rows and slices), the pitches, where a volume lies, and the
// sample type.
struct DataFileLayout {
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t slices = 0;  // 0 for a single 2-D slice (.raw); of each volume
    // Volumes of `slices` slices one after the other (--4d): NRRD's fourth axis, a list, or the
    // time where they are time points.
    std::uint32_t volumes = 1;
    VolumeSeriesAxis volumeAxis;
    double columnPitch = 0.0;
    double rowPitch = 0.0;
    // A volume's origin, axis directions and block step in the patient space (DICOM's LPS); a
    // 2-D slice has none, as neither format's readers in ITK take a 2-D image placed in 3-D
    // space: its header gives the pixel spacings only, as does that of a volume not placed.
    VolumePlacement placement;
    std::uint16_t bytesPerPixel = 0;
    std::uint16_t pixelRepresentation = 0;  // 1: signed samples
    std::uint16_t samplesPerPixel = 1;
    // 0: the samples of a pixel stand together (R G B R G B ...); 1: each block holds one plane
    // per sample, which no header here describes.
    std::uint16_t planarConfiguration = 0;
    bool isRgb = false;  // three samples of Photometric Interpretation RGB
    // The Rescale Slope and Intercept of stored samples, which a NRRD header keeps as key/value
    // pairs ("rescale slope:=1"), so that a reader can make modality values of them; none for
    // modality values, or where the slices differ. MetaImage has no such field.
    std::optional<std::array<double, 2>> storedRescale;
};

// Why no header can describe the layout ("bytes per pixel is 3"), or nothing when one can.
std::optional<std::string> describeUnsupportedLayout(const DataFileLayout& layout);

// The header's text, pointing at `dataFileName` relative to the header's folder. A volume's
// header places it in the patient space: NRRD's space, space directions and space origin,
// MetaImage's Offset, TransformMatrix and AnatomicalOrientation. A spacing that is zero,
// negative or not finite is written as 1.
std::string detachedHeaderText(HeaderFormat format, const DataFileLayout& layout,
                               const std::string& dataFileName);

// The axes of the layout that have no usable spacing ("column", "row", "slice"), which its
// header gives as 1.
std::vector<std::string> axesWithoutSpacing(const DataFileLayout& layout);

// ".nhdr" or ".mhd".
const char* headerExtension(HeaderFormat format);

}  // namespace pelorin
