/*
 * Merges two sets of per-volume values by their presence bits: the result starts as a copy of one,
 * and each value the other has replaces its own, together with its bit.
 */
#include "dicom/slice_dimensions.h"

namespace pelorin {

SliceDimensions overlaidDimensions(const SliceDimensions& over, const SliceDimensions& under) {
    SliceDimensions d = under;
    // The member pointer is auto because the fields differ in type. With over.present 4 and
    // under.present 2, the result has 6.
    const auto pick = [&](std::uint8_t bit, auto member) {
        if (over.has(bit)) {
            d.*member = over.*member;
            d.present |= bit;
        }
    };
    pick(SliceDimensions::kTemporalPositionIdentifier,
         &SliceDimensions::temporalPositionIdentifier);
    pick(SliceDimensions::kAcquisitionNumber, &SliceDimensions::acquisitionNumber);
    pick(SliceDimensions::kEchoNumber, &SliceDimensions::echoNumber);
    pick(SliceDimensions::kBValue, &SliceDimensions::bValue);
    pick(SliceDimensions::kGradientOrientation, &SliceDimensions::gradientOrientation);
    pick(SliceDimensions::kTriggerTime, &SliceDimensions::triggerTime);
    pick(SliceDimensions::kTemporalResolution, &SliceDimensions::temporalResolution);
    return d;
}

}  // namespace pelorin
