/*
 * Says in words how a series that covers its positions several times was divided into volumes. The
 * text names the dimensions that told the volumes apart, or the positions alone where there was no
 * such dimension.
 */
#include "job/volume_split_words.h"

#include <cmath>

#include "output/volume_descriptor.h"

namespace pelorin {

std::string dimensionName(VolumeDimension dimension) {
    switch (dimension) {
        case VolumeDimension::kTemporalPositionIndex:
            return "the Temporal Position Index";
        case VolumeDimension::kTemporalPositionIdentifier:
            return "the Temporal Position Identifier";
        case VolumeDimension::kEchoNumber:
            return "the Echo Number";
        case VolumeDimension::kDiffusion:
            return "the Diffusion b-value and Gradient Orientation";
        case VolumeDimension::kAcquisitionNumber:
            return "the Acquisition Number";
        case VolumeDimension::kStackId:
            return "the Stack ID";
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // when a new enumerator has no case.
    return "the dimension";
}

std::string volumeSplitText(const RepeatedVolumes& volumes) {
    if (volumes.splitBy.empty()) {
        return "split by the positions, which the slices cover " + std::to_string(volumes.volumes) +
               " times";
    }
    std::string text = "split by ";
    for (std::size_t k = 0; k < volumes.splitBy.size(); ++k) {
        // Two dimensions read as "split by the Echo Number and the Stack ID".
        text += (k == 0 ? "" : " and ") + dimensionName(volumes.splitBy[k]);
    }
    // A time step that is NaN or infinite is left out.
    if (volumes.isTimeSeries() && std::isfinite(volumes.timeStep)) {
        text += ", " + pitchText(volumes.timeStep) + " ms apart";
    }
    return text;
}

}  // namespace pelorin
