#pragma once

#include <cstddef>
#include <vector>

#include "series/dicom_series.h"

namespace pelorin {

// The time in ms from one of the volumes of `series` to the next (each volume the slices at its
// places, the volumes in their order), where the slices tell it: the step of their trigger times
// (0018,1060), each volume's the mean of its slices', where every slice has one and the steps are
// one within a hundredth (or 0.5 ms); else the Temporal Resolution (0020,0110) of the first slice
// where it is above 0. NaN where neither does.
double volumeTimeStep(const DicomSeries& series,
                      const std::vector<std::vector<std::size_t>>& places);

}  // namespace pelorin
