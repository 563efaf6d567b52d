#pragma once

#include "output/nifti_header.h"

namespace pelorin {

// The files a volume's blocks are written into: any of a .vol (with its .vif descriptor), a
// NIfTI-1 file and a gzip-compressed one. The blocks are read from the slices once: into the
// .vol, or into the .nii where no .vol is wanted, and the other files are made from that one.
struct VolumeFormats {
    bool vol = true;
    bool nifti = false;
    bool niftiGz = false;

    bool wantsNifti() const { return nifti || niftiGz; }
    // The blocks go straight into BASE.nii after its header.
    bool blocksIntoNifti() const { return !vol && wantsNifti(); }
};

// What a volume writer needs to know besides the series: the files, and what the NIfTI headers
// say the samples mean.
struct VolumeOutput {
    VolumeFormats formats;
    NiftiScaling scaling;
};

}  // namespace pelorin
