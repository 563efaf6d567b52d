#pragma once

#include <string>

#include "series/repeated_volumes.h"

namespace pelorin {

// The name of a dimension, as --info says what splits the volumes: "the Echo Number".
std::string dimensionName(VolumeDimension dimension);

// What splits repeated volumes, as --info says it after their count: "split by the positions,
// which the slices cover 5 times", "split by the Echo Number", "split by the Temporal Position
// Identifier, 40 ms apart".
std::string volumeSplitText(const RepeatedVolumes& volumes);

}  // namespace pelorin
