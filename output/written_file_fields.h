#pragma once

#include <cstdint>
#include <filesystem>

#include "output/volume_series_axis.h"
#include "series/volume_geometry.h"

namespace pelorin {

// What a file that a conversion wrote holds.
enum class WrittenKind {
    RawSlice,    // one slice's block, without a header (.raw)
    Volume,      // blocks one after the other (.vol)
    Descriptor,  // the .vif text of a volume
    Header,      // a detached NRRD or MetaImage header (.nhdr, .mhd)
    Nifti,       // a NIfTI-1 file of a volume: its header, then its blocks (.nii, .nii.gz)
    Sidecar,     // the JSON text of a volume's acquisition facts (.json)
    Preview,     // a picture of a volume's middle planes (.png)
};

// The samples of every block, as the series' first slice has them.
struct SampleType {
    std::uint16_t bytesPerSample = 0;
    bool isSigned = false;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t planarConfiguration = 0;  // 1: a block holds one plane per sample
    bool isRgb = false;                     // Photometric Interpretation RGB
};

// One file a writer finished: appended to the conversion's list once the file is closed
// complete, when the host also hears of it. A descriptor's or a header's record describes the
// data file beside it, so that the record of every file tells what the data holds.
struct WrittenFile {
    std::filesystem::path path;
    WrittenKind kind = WrittenKind::RawSlice;
    // Every block holds rows x columns pixels of samplesPerPixel samples: the size of the series'
    // first slice.
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    // 1 for a .raw; the depth of a volume, fill blocks included.
    std::uint64_t slices = 0;
    SampleType samples;
    // A volume's pitches as its .vif gives them; a .raw's its own slice's pixel spacing, with no
    // slice pitch.
    double columnPitch = 0.0;
    double rowPitch = 0.0;
    double slicePitch = 0.0;
    // Where a volume's blocks lie in the patient space; a .raw has no placement of its own.
    VolumePlacement placement;
    // The rows and columns a volume's .vif gives: those of the volume's first slice, which differ
    // from the blocks' only where a run's first slice has a size of its own. A .raw's are its
    // blocks'.
    std::uint32_t describedRows = 0;
    std::uint32_t describedColumns = 0;
    // The Rescale Slope and Intercept of the stored samples, where every slice of the series has
    // the same (1 and 0 for a slice without); none where they differ or the samples are
    // modality values.
    bool hasStoredRescale = false;
    double rescaleSlope = 1.0;
    double rescaleIntercept = 0.0;
    // The volumes a .vol holds one after the other (--4d), each of slices / volumes blocks; 1
    // for every other file.
    std::uint64_t volumes = 1;
    // What those volumes are along the fourth axis.
    VolumeSeriesAxis volumeAxis;
    // The run a volume of conversion 3 holds, from 1; 0 for every other file.
    std::int64_t run = 0;
    std::uint64_t bytes = 0;
};

}  // namespace pelorin
