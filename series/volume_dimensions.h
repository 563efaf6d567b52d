#pragma once

#include <cstdint>
#include <vector>

#include "series/dicom_series.h"

namespace pelorin {

// An attribute whose values may tell apart the volumes of a series that covers its positions
// several times, in the order in which they are preferred where several would.
enum class VolumeDimension : std::uint8_t {
    kTemporalPositionIndex,       // Frame Content (0020,9111) of an enhanced file's frames
    kTemporalPositionIdentifier,  // (0020,0100)
    kEchoNumber,                  // (0018,0086)
    kDiffusion,                   // b-value (0018,9087) with Gradient Orientation (0018,9089)
    kAcquisitionNumber,           // (0020,0012)
    kStackId,                     // Frame Content's Stack ID (0020,9056)
};

// Every dimension, in that order (each at the place its number gives).
const std::vector<VolumeDimension>& volumeDimensions();

// Whether the dimension counts time points.
bool isTemporal(VolumeDimension dimension);

// The rank of each slice's value of `dimension`, in series order: from 0, the values of a number
// in rising order, those of the diffusion (a b-value and a direction, which have no order of
// their own) in the order the series first gives them. False, with no ranks, where a slice has
// no value of it.
bool rankValues(const DicomSeries& series, VolumeDimension dimension,
                std::vector<std::uint32_t>& ranks, std::uint32_t& distinct);

}  // namespace pelorin
