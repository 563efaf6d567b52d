#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/png_image.h"
#include "output/preview_planes.h"
#include "output/progress_sink.h"
#include "output/written_file.h"
#include "series/dicom_series.h"

namespace pelorin {

// How the preview maps a volume's samples to grey: sample x slope + intercept (modality values),
// then the window of `center` and `width` to black to white.
struct PreviewWindow {
    double slope = 1.0;
    double intercept = 0.0;
    std::optional<double> center;  // none: the 1st to 99th percentile of the planes' values
    std::optional<double> width;
};

// The three middle planes of a volume of one sample per pixel, side by side: the middle block
// (columns across, rows down), the plane of the middle row and that of the middle column (each
// across, the slice normal up). Each is drawn in millimetres, at one pitch for all three, where
// its samples lie: a volume whose blocks are sheared or stretched looks so. The blocks in
// `fillBlocks` are tinted red where the planes cross them (the middle block's plane whole).
RgbImage previewImage(const WrittenFile& volume, const PreviewPlanes& planes,
                      const PreviewWindow& window, const std::vector<bool>& fillBlocks);

// Writes BASE.png (BASE_k.png for run k) beside each volume in `written`, read back from its
// .vol or NIfTI file, and records it. Volumes of several samples per pixel get none: a note in
// `notes` says so. Throws OutputWriteError.
void writePreviews(const DicomSeries& series, WrittenFiles& written, ProgressSink& progress,
                   std::vector<std::string>& notes);

}  // namespace pelorin
