#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "output/output_failure.h"

namespace pelorin {

enum class FailureKind {
    NoSlices,           // the folder yields no slice
    SliceUnreadable,    // a slice file can no longer be read while a writer runs
    OutputUnwritable,   // an output file cannot be created, written or closed
    OutOfMemory,        // a scratch buffer cannot be had
    CannotRescale,      // the samples asked for as modality values cannot be written as such
    SliceChanged,       // a slice file is no longer the one its walk or index described
    TooManyFillBlocks,  // the gaps of a filled volume would take more blocks than it may hold
};

// What the job tells its host when a conversion fails; each host words it in its own language.
// `file` names the file concerned (the input folder when it yields no slice); `detail` is the
// system's word on the cause where there is one ("No space left on device"); `rescale` tells
// what stands in the way of CannotRescale; `claim` who described the file of SliceChanged;
// `fillBlocks` and `mostFillBlocks` the blocks of TooManyFillBlocks.
struct ConversionFailure {
    FailureKind kind;
    std::filesystem::path file = {};
    std::string detail = {};
    RescaleProblem rescale = {};
    SliceClaim claim = SliceClaim::kWalk;
    std::uint64_t fillBlocks = 0;
    std::uint64_t mostFillBlocks = 0;
};

class ErrorReporter {
  public:
    virtual ~ErrorReporter() = default;
    virtual void reportError(const ConversionFailure& failure) = 0;
};

}  // namespace pelorin
