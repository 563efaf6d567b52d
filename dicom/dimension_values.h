#pragma once

#include <string_view>

#include "dicom/slice_dimensions.h"

namespace pelorin {

class SliceHeader;

// The decoders of the tag table's dimension attributes. Each sets its own bit of the slice's
// SliceDimensions where the value holds what it reads, and clears it where it does not (an
// empty value, a binary value of fewer bytes than it needs, a number out of the field's range);
// they give false then.
bool readTemporalPositionIdentifierValue(std::string_view value, SliceHeader& record);
bool readAcquisitionNumberValue(std::string_view value, SliceHeader& record);
bool readEchoNumberValue(std::string_view value, SliceHeader& record);
bool readTriggerTimeValue(std::string_view value, SliceHeader& record);
bool readTemporalResolutionValue(std::string_view value, SliceHeader& record);
bool readBValueValue(std::string_view value, SliceHeader& record);
bool readGradientOrientationValue(std::string_view value, SliceHeader& record);

// The same readings into `dimensions`, as the functional groups hold them: the IS and DS texts,
// and the FD values (binary, little-endian) of the b-value, the gradient orientation and the
// Nominal Cardiac Trigger Delay Time (0020,9153).
bool readDimensionInteger(std::string_view value, std::uint8_t bit, SliceDimensions& dimensions);
bool readDimensionDecimal(std::string_view value, std::uint8_t bit, SliceDimensions& dimensions);
bool readDimensionDouble(std::string_view value, std::uint8_t bit, SliceDimensions& dimensions);
bool readGradientOrientation(std::string_view value, SliceDimensions& dimensions);

}  // namespace pelorin
