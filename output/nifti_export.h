#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "output/modality_rescale.h"
#include "output/nifti_header.h"
#include "output/output_path.h"
#include "output/progress_sink.h"
#include "output/volume_formats.h"
#include "output/written_file.h"
#include "platform/output_file.h"
#include "series/dicom_series.h"

namespace pelorin {

// The NIfTI scaling of the series' samples: 1 and 0 for modality values (`isRescaled`), else the
// Rescale Slope and Intercept (1 and 0 where a slice has none) when every slice has the same;
// nothing when they differ between slices.
std::optional<NiftiScaling> niftiScalingOf(const DicomSeries& series, bool isRescaled);

// descrip: the series by its modality, number and Series Instance UID ("CT series 3 1.2.3").
std::string niftiDescriptionOf(const DicomSeries& series);

// The file the blocks of a volume (run `run`, 0 for none) go into: BASE.vol, or BASE.nii where
// the conversion writes no .vol.
std::filesystem::path volumeDataPath(const NativeText& outputBase, std::int64_t run,
                                     const VolumeFormats& formats);

// Before the first block: the NIfTI header of `description`, where the blocks go into a .nii.
void beginVolumeData(OutputFile& data, const WrittenFile& description, const DicomSeries& series,
                     const VolumeOutput& output);

// After the last block: closes `data` and records the files the conversion wants of it, each
// once complete: the .vol (the caller then adds its descriptor) or the .nii the blocks went
// into, a .nii made from the .vol's bytes and a .nii.gz from either; a .nii that only the
// .nii.gz was wanted of is removed again, unrecorded. The record of a NIfTI file describes the
// volume as `description` does. Throws OutputWriteError.
void finishVolumeData(OutputFile& data, const WrittenFile& description, const DicomSeries& series,
                      const VolumeOutput& output, WrittenFiles& written, ProgressSink& progress);

}  // namespace pelorin
