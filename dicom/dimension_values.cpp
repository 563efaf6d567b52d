/*
 * Decodes the raw value bytes of dimension attributes into fields of SliceDimensions, each paired
 * with a bit in its presence mask. A reader turns the value into a number, checks that it fits the
 * field, stores it and then settles the bit through setPresent. The readers that take a
 * SliceHeader wrap those that take a SliceDimensions: they work on a copy of the record's
 * dimensions and write it back once the outcome is known. A failed reading thus removes what an
 * earlier value of the same attribute had set.
 */
#include "dicom/dimension_values.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "dicom/little_endian.h"
#include "dicom/number_text.h"
#include "dicom/slice_header.h"

namespace pelorin {

namespace {

// Sets the bit where the value was read; clears it, and the field's value, where it was not, so
// that the dimensions of slices that give the same values are equal.
bool setPresent(SliceDimensions& dimensions, std::uint8_t bit, bool isRead) {
    // The other bits stay as they are: clearing 0b100 in a mask of 0b101 leaves 0b001. The cast is
    // needed because the bit operations promote to int.
    dimensions.present =
        static_cast<std::uint8_t>(isRead ? dimensions.present | bit : dimensions.present & ~bit);
    if (!isRead) {
        dimensions = overlaidDimensions(dimensions, SliceDimensions{});
    }
    return isRead;
}

// The first FD value: 8 bytes, little-endian.
bool firstDouble(std::string_view value, std::size_t at, double& number) {
    // The length is checked before any byte is decoded; a value at offset 16 needs 24 bytes.
    if (value.size() < at + 8) {
        return false;
    }
    number = std::bit_cast<double>(littleEndianU64(value, at));
    // An infinity or NaN has already been stored in `number` here, so a caller may use it only
    // after true.
    return std::isfinite(number);
}

// A float field takes a number that fits it.
bool fitsFloat(double number) {
    // Checked before narrowing, since converting a double beyond float's range is undefined: 1e39
    // is refused, while 1e-50 passes and becomes 0.
    return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max();
}

}  // namespace

bool readDimensionInteger(std::string_view value, std::uint8_t bit, SliceDimensions& dimensions) {
    if (!startsWithNumber(value)) {
        return setPresent(dimensions, bit, false);
    }
    const std::int32_t number = parseLeadingInteger(value);
    switch (bit) {
        case SliceDimensions::kTemporalPositionIdentifier:
            dimensions.temporalPositionIdentifier = number;
            break;
        case SliceDimensions::kAcquisitionNumber:
            dimensions.acquisitionNumber = number;
            break;
        case SliceDimensions::kEchoNumber:
            // Without this check the cast would wrap, turning 40000 into -25536.
            if (number < std::numeric_limits<std::int16_t>::min() ||
                number > std::numeric_limits<std::int16_t>::max()) {
                return setPresent(dimensions, bit, false);
            }
            dimensions.echoNumber = static_cast<std::int16_t>(number);
            break;
        // A bit of another field leaves the dimensions untouched, unlike a value that fails to
        // read, which clears its bit.
        default:
            return false;
    }
    return setPresent(dimensions, bit, true);
}

namespace {

// The shared last step of the text and binary readers, so both apply the same range check.
bool setFloat(double number, std::uint8_t bit, SliceDimensions& dimensions) {
    if (!fitsFloat(number)) {
        return setPresent(dimensions, bit, false);
    }
    const auto kept = static_cast<float>(number);
    switch (bit) {
        case SliceDimensions::kBValue:
            dimensions.bValue = kept;
            break;
        case SliceDimensions::kTriggerTime:
            dimensions.triggerTime = kept;
            break;
        case SliceDimensions::kTemporalResolution:
            dimensions.temporalResolution = kept;
            break;
        default:
            return false;
    }
    return setPresent(dimensions, bit, true);
}

}  // namespace

bool readDimensionDecimal(std::string_view value, std::uint8_t bit, SliceDimensions& dimensions) {
    if (!startsWithNumber(value)) {
        return setPresent(dimensions, bit, false);
    }
    return setFloat(parseLeadingDecimal(value), bit, dimensions);
}

// Takes the first 8 bytes and ignores further values; a shorter value counts as not read.
bool readDimensionDouble(std::string_view value, std::uint8_t bit, SliceDimensions& dimensions) {
    double number = 0.0;
    if (!firstDouble(value, 0, number)) {
        return setPresent(dimensions, bit, false);
    }
    return setFloat(number, bit, dimensions);
}

// The parts gather in a local array until all three have passed, so a failure at the third cannot
// leave a mix of old and new directions.
bool readGradientOrientation(std::string_view value, SliceDimensions& dimensions) {
    constexpr std::uint8_t bit = SliceDimensions::kGradientOrientation;
    std::array<std::int16_t, 3> parts{};
    for (std::size_t k = 0; k < parts.size(); ++k) {
        double number = 0.0;
        // A direction's parts lie within -1 and 1; a little beyond is rounding.
        if (!firstDouble(value, 8 * k, number) || std::fabs(number) > 1.001) {
            return setPresent(dimensions, bit, false);
        }
        // The clamp brings an accepted 1.0005 down to 1, so that no scaled part exceeds
        // kOrientationParts in size; lround takes the nearest integer instead of cutting toward
        // zero.
        parts[k] = static_cast<std::int16_t>(std::lround(std::fmax(-1.0, std::fmin(1.0, number)) *
                                                         SliceDimensions::kOrientationParts));
    }
    dimensions.gradientOrientation = parts;
    return setPresent(dimensions, bit, true);
}

namespace {

// A header's dimensions are set where a value is read, so that a slice of none keeps no part
// for them; one that is not read clears what an earlier value of the attribute set.
template <typename Read>
bool readIntoHeader(SliceHeader& record, const Read& read) {
    SliceDimensions dimensions = record.dimensions();
    const bool isRead = read(dimensions);
    // Calling set() would allocate the frame part, so a failed reading on a record without one
    // skips it.
    if (isRead || record.framePart.has()) {
        record.framePart.set().dimensions = dimensions;
    }
    return isRead;
}

// readIntoHeader of the reading of `Read` into the field of `Bit`.
template <bool (*Read)(std::string_view, std::uint8_t, SliceDimensions&), std::uint8_t Bit>
bool readBitIntoHeader(std::string_view value, SliceHeader& record) {
    return readIntoHeader(record, [&](SliceDimensions& d) { return Read(value, Bit, d); });
}

}  // namespace

bool readTemporalPositionIdentifierValue(std::string_view value, SliceHeader& record) {
    return readBitIntoHeader<readDimensionInteger, SliceDimensions::kTemporalPositionIdentifier>(
        value, record);
}

bool readAcquisitionNumberValue(std::string_view value, SliceHeader& record) {
    return readBitIntoHeader<readDimensionInteger, SliceDimensions::kAcquisitionNumber>(value,
                                                                                        record);
}

bool readEchoNumberValue(std::string_view value, SliceHeader& record) {
    return readBitIntoHeader<readDimensionInteger, SliceDimensions::kEchoNumber>(value, record);
}

bool readTriggerTimeValue(std::string_view value, SliceHeader& record) {
    return readBitIntoHeader<readDimensionDecimal, SliceDimensions::kTriggerTime>(value, record);
}

bool readTemporalResolutionValue(std::string_view value, SliceHeader& record) {
    return readBitIntoHeader<readDimensionDecimal, SliceDimensions::kTemporalResolution>(value,
                                                                                         record);
}

// The value is binary, not text: the four characters "1000" are too few bytes and give false.
bool readBValueValue(std::string_view value, SliceHeader& record) {
    return readBitIntoHeader<readDimensionDouble, SliceDimensions::kBValue>(value, record);
}

bool readGradientOrientationValue(std::string_view value, SliceHeader& record) {
    // Goes to readIntoHeader directly, because readGradientOrientation takes no bit and so does
    // not match the signature readBitIntoHeader expects.
    return readIntoHeader(record,
                          [&](SliceDimensions& d) { return readGradientOrientation(value, d); });
}

}  // namespace pelorin
