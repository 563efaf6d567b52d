#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "dicom/little_endian.h"
#include "dicom/number_text.h"
#include "dicom/slice_header.h"

namespace pelorin {

// The text made of exactly the value's bytes, in order, zero bytes and padding included: what the
// text and number decoders read. A view of the bytes, so that a text field keeps its capacity.
inline std::string_view valueText(const char* bytes, std::size_t length) {
    return std::string_view(bytes, length);
}

// A decoder turns one value's bytes (at most the first kKeptValueBytes of them: a text keeps that
// much, a number is parsed from it) into its field of the record and tells whether the field's
// presence bit is to be set. The field is bound by the template argument, so each row of the tag
// table names its decoder and field together.
using ValueDecoder = bool (*)(std::string_view value, SliceHeader& record);

// A text field takes exactly the value's bytes, zero bytes and padding included.
template <std::string SliceHeader::*Field>
bool readTextValue(std::string_view value, SliceHeader& record) {
    (record.*Field).assign(valueText(value.data(), value.size()));
    return true;
}

// Eight bytes YYYYMMDD become the word "YYYY/MM/DD". A shorter value (an empty date is common)
// holds no date: the field is emptied and the bit stays clear.
std::string formatDateValue(std::string_view value, bool& isComplete);

template <std::string SliceHeader::*Field>
bool readDateValue(std::string_view value, SliceHeader& record) {
    bool isComplete = false;
    record.*Field = formatDateValue(value, isComplete);
    return isComplete;
}

// atof of the value text.
template <double SliceFields::*Field>
bool readDecimalValue(std::string_view value, SliceHeader& record) {
    record.*Field = parseLeadingDecimal(valueText(value.data(), value.size()));
    return true;
}

// atoi of the value text.
template <std::int32_t SliceFields::*Field>
bool readIntegerValue(std::string_view value, SliceHeader& record) {
    record.*Field = parseLeadingInteger(valueText(value.data(), value.size()));
    return true;
}

// The first two bytes as a little-endian number; further values are ignored. A value of fewer
// than two bytes gives 0 with the bit clear.
template <auto Field>
bool readUShortValue(std::string_view value, SliceHeader& record) {
    const bool isComplete = value.size() >= 2;
    record.*Field = isComplete ? littleEndianU16(value, 0) : std::uint16_t{0};
    return isComplete;
}

// Bits Allocated as readUShortValue reads it, and with it bytesPerPixel: the whole bytes of a
// sample, bitsAllocated / 8.
bool readBitsAllocatedValue(std::string_view value, SliceHeader& record);

// The first byte; an empty value gives the zero byte with the bit clear.
bool readCharValue(std::string_view value, SliceHeader& record);

// Three backslash-separated numbers (atof for Image Position, atoi for the window values); false,
// with the fields unchanged, when there are fewer than two backslashes.
bool readTripleDecimalValue(std::string_view value, std::array<double, 3>& field);
bool readTripleIntegerValue(std::string_view value, std::array<std::int32_t, 3>& field);
template <auto Field>
bool readTripleValue(std::string_view value, SliceHeader& record) {
    if constexpr (std::is_same_v<decltype(record.*Field), std::array<double, 3>&>) {
        return readTripleDecimalValue(value, record.*Field);
    } else {
        return readTripleIntegerValue(value, record.*Field);
    }
}

// Window Center or Width: the value's text kept whole (a preview takes its first number, as
// most files hold only one), then split into three as readTripleValue does.
template <std::array<std::int32_t, 3> SliceHeader::*Field, std::string SliceHeader::*Text>
bool readWindowValue(std::string_view value, SliceHeader& record) {
    (record.*Text).assign(value.data(), value.size());
    return readTripleValue<Field>(value, record);
}

// Two backslash-separated decimals; false (field unchanged) without a backslash.
bool readPairValue(std::string_view value, SliceHeader& record);
bool readPairDecimalValue(std::string_view value, std::array<double, 2>& field);
// Exactly six backslash-separated numbers, as Image Orientation (Patient) holds them; any other
// value leaves the field unchanged and gives false.
bool readSixDecimalsValue(std::string_view value, std::array<double, 6>& field);

// The first of the tags an AT value holds (group, then element, each 2 bytes); false where it
// holds none.
bool readFirstTagValue(std::string_view value, SliceHeader& record);
// The US values of Slice Vector (0054,0080), each 2 bytes; false where it holds none.
bool readSliceVectorValue(std::string_view value, SliceHeader& record);

// Lossy Image Compression (0028,2110): present where it says "01", the image has been through a
// lossy compression; "00" or any other text leaves the bit clear.
bool readLossyCompressionValue(std::string_view value, SliceHeader& record);

// Image Type (0008,0008) as its text, and the kinds of image its values say (imageTypeKinds).
bool readImageTypeValue(std::string_view value, SliceHeader& record);
// SOP Class UID (0008,0016) as its text, and whether it is a Secondary Capture class.
bool readSopClassValue(std::string_view value, SliceHeader& record);

// Image Orientation (Patient): exactly six backslash-separated numbers; any other value (fewer or
// more parts, a part that holds no number) leaves the field unchanged and gives false.
bool readOrientationValue(std::string_view value, SliceHeader& record);

}  // namespace pelorin
