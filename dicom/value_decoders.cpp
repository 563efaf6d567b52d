/*
 * Turns the stored bytes of single values into the numbers, texts and flags of a slice record. The
 * decoders of backslash-separated numbers share one splitter that cuts views without copying, and
 * they assign their field only once the split has succeeded. The date, Bits Allocated and Slice
 * Vector decoders instead overwrite or clear their field even when they give false. A false result
 * therefore means that the value does not count as present, not that the record is untouched.
 */
#include "dicom/value_decoders.h"

#include "dicom/image_kinds.h"
#include "dicom/number_text.h"

namespace pelorin {

namespace {

// The text up to the next backslash, and the rest after it; false when there is no backslash.
bool splitAtBackslash(std::string_view text, std::string_view& head, std::string_view& tail) {
    const auto at = text.find('\\');
    if (at == std::string_view::npos) {
        return false;
    }
    // `text` is a copy of the caller's view, so a caller may pass the same variable as `text` and
    // as `tail`, as readSixDecimalsValue does to step through its parts.
    head = text.substr(0, at);
    tail = text.substr(at + 1);
    return true;
}

template <typename T, T (*Convert)(std::string_view)>
bool readTriple(std::string_view value, std::array<T, 3>& field) {
    std::string_view first;
    std::string_view second;
    std::string_view rest;
    std::string_view third;
    // For "400\40" the first split gives "400" and "40", the second finds no backslash, and the
    // field keeps its old numbers.
    if (!splitAtBackslash(valueText(value.data(), value.size()), first, rest) ||
        !splitAtBackslash(rest, second, third)) {
        return false;
    }
    // The third part runs to the end of the value; a further backslash ends its number.
    field = {Convert(first), Convert(second), Convert(third)};
    return true;
}

}  // namespace

std::string formatDateValue(std::string_view value, bool& isComplete) {
    // Only the length is checked, not that the bytes are digits; bytes after the eighth are
    // ignored.
    isComplete = value.size() >= 8;
    if (!isComplete) {
        return {};
    }
    std::string text;
    text.reserve(10);
    text.append(value.substr(0, 4))
        .append("/")
        .append(value.substr(4, 2))
        .append("/")
        .append(value.substr(6, 2));
    // The field is the first word of that text, by the white space of the classic locale.
    std::size_t begin = 0;
    // "20240131" comes through whole as "2024/01/31", but a blank inside cuts it: "2024 131" is
    // first laid out as "2024/ 1/31" and ends as "2024/".
    while (begin < text.size() && isClassicSpace(text[begin])) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < text.size() && !isClassicSpace(text[end])) {
        ++end;
    }
    return text.substr(begin, end - begin);
}

bool readBitsAllocatedValue(std::string_view value, SliceHeader& record) {
    const bool isComplete = readUShortValue<&SliceHeader::bitsAllocated>(value, record);
    // This runs for a short value too: bitsAllocated is then 0, so bytesPerPixel becomes 0 instead
    // of keeping the size of an earlier value.
    record.bytesPerPixel = static_cast<std::uint16_t>(record.bitsAllocated / 8);
    return isComplete;
}

bool readCharValue(std::string_view value, SliceHeader& record) {
    record.patientSex = value.empty() ? '\0' : value.front();
    return !value.empty();
}

bool readTripleDecimalValue(std::string_view value, std::array<double, 3>& field) {
    return readTriple<double, parseLeadingDecimal>(value, field);
}

bool readTripleIntegerValue(std::string_view value, std::array<std::int32_t, 3>& field) {
    return readTriple<std::int32_t, parseLeadingInteger>(value, field);
}

bool readOrientationValue(std::string_view value, SliceHeader& record) {
    return readSixDecimalsValue(value, record.imageOrientation);
}

bool readSixDecimalsValue(std::string_view value, std::array<double, 6>& field) {
    std::array<double, 6> cosines{};
    std::string_view rest = value;
    for (std::size_t k = 0; k < cosines.size(); ++k) {
        std::string_view part = rest;
        const bool isLast = k + 1 == cosines.size();
        // The first five parts must each end at a backslash, and the sixth must hold none. Five
        // numbers fail at the fifth split, seven at the last check.
        if (isLast ? rest.find('\\') != std::string_view::npos
                   : !splitAtBackslash(rest, part, rest)) {
            return false;
        }
        // One part that starts with no number rejects the whole value; the pair and triple
        // decoders make no such check.
        if (!startsWithNumber(part)) {
            return false;
        }
        cosines[k] = parseLeadingDecimal(part);
    }
    field = cosines;
    return true;
}

bool readPairValue(std::string_view value, SliceHeader& record) {
    return readPairDecimalValue(value, record.pixelSpacing);
}

bool readPairDecimalValue(std::string_view value, std::array<double, 2>& field) {
    std::string_view first;
    std::string_view second;
    if (!splitAtBackslash(valueText(value.data(), value.size()), first, second)) {
        return false;
    }
    field = {parseLeadingDecimal(first), parseLeadingDecimal(second)};
    return true;
}

bool readFirstTagValue(std::string_view value, SliceHeader& record) {
    if (value.size() < 4) {
        return false;
    }
    // The bytes 18 00 63 10 give group 0x0018 and element 0x1063, joined as 0x00181063. The group
    // is widened to 32 bits before the shift, which keeps the arithmetic unsigned.
    record.frameIncrementPointer =
        (std::uint32_t{littleEndianU16(value, 0)} << 16) | littleEndianU16(value, 2);
    return true;
}

bool readSliceVectorValue(std::string_view value, SliceHeader& record) {
    record.sliceVector.clear();
    record.sliceVector.reserve(value.size() / 2);
    // An odd last byte is dropped: 5 bytes give 2 numbers.
    for (std::size_t at = 0; at + 1 < value.size(); at += 2) {
        record.sliceVector.push_back(littleEndianU16(value, at));
    }
    return !record.sliceVector.empty();
}

bool readImageTypeValue(std::string_view value, SliceHeader& record) {
    record.imageType.assign(value.data(), value.size());
    // Bits outside this mask are kept because readSopClassValue writes its own bit into the same
    // byte; so the two elements may be decoded in either order.
    constexpr std::uint8_t kOfImageType =
        image_kind::kLocalizer | image_kind::kDerived | image_kind::kSecondary;
    record.imageKinds =
        static_cast<std::uint8_t>((record.imageKinds & ~kOfImageType) | imageTypeKinds(value));
    return true;
}

bool readSopClassValue(std::string_view value, SliceHeader& record) {
    record.sopClassUid.assign(value.data(), value.size());
    record.imageKinds = static_cast<std::uint8_t>(
        (record.imageKinds & ~image_kind::kSecondaryCapture) |
        (isSecondaryCaptureClass(value) ? image_kind::kSecondaryCapture : 0));
    return true;
}

bool readLossyCompressionValue(std::string_view value, SliceHeader&) {
    // Nothing is stored in the record: the answer is the presence bit alone.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) {
        value.remove_suffix(1);
    }
    while (!value.empty() && value.front() == ' ') {
        value.remove_prefix(1);
    }
    return value == "01";
}

}  // namespace pelorin
