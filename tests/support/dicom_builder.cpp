/*
 * Builds DICOM byte strings by appending to one buffer, and reads and writes whole files for
 * tests. The element methods write a header and then the value, the item and delimiter methods
 * reuse the implicit form, and each returns the builder so that calls chain in file order. Lengths
 * passed to the header methods are not checked against what follows, which lets a test describe
 * malformed files.
 */
#include "tests/support/dicom_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pelorin::test {

namespace {

// Two separate 16-bit numbers, group first: (0028,0010) becomes 28 00 10 00, not one 32-bit value
// with its bytes reversed.
std::string tag(std::uint16_t group, std::uint16_t element) {
    return u16(group) + u16(element);
}

}  // namespace

std::string u16(std::uint16_t value) {
    // Low byte first whatever the host's byte order: 512 gives 00 02.
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value & 0xFFFF)) +
           u16(static_cast<std::uint16_t>(value >> 16));
}

DicomBuilder& DicomBuilder::preamble(std::size_t zeros, bool dicm) {
    bytes_.append(zeros, '\0');
    if (dicm) {
        bytes_ += "DICM";
    }
    return *this;
}

DicomBuilder& DicomBuilder::raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

DicomBuilder& DicomBuilder::explicitHeader(std::uint16_t group, std::uint16_t element,
                                           std::string_view vr, std::uint32_t length) {
    // A VR of another size would shift every byte after it.
    if (vr.size() != 2) {
        throw std::invalid_argument("a VR has two letters");
    }
    bytes_ += tag(group, element);
    bytes_ += vr;
    if (isLongFormVr(vr)) {
        bytes_ += u16(0);
        bytes_ += u32(length);
    } else {
        // The short form has only two bytes for the length, so it must be at most 65535 here.
        bytes_ += u16(static_cast<std::uint16_t>(length));
    }
    return *this;
}

DicomBuilder& DicomBuilder::explicitElement(std::uint16_t group, std::uint16_t element,
                                            std::string_view vr, std::string_view value) {
    explicitHeader(group, element, vr, static_cast<std::uint32_t>(value.size()));
    // Written as given, without padding; a value of odd length stays odd unless the caller pads
    // it.
    bytes_ += value;
    return *this;
}

DicomBuilder& DicomBuilder::implicitHeader(std::uint16_t group, std::uint16_t element,
                                           std::uint32_t length) {
    bytes_ += tag(group, element);
    bytes_ += u32(length);
    return *this;
}

DicomBuilder& DicomBuilder::implicitElement(std::uint16_t group, std::uint16_t element,
                                            std::string_view value) {
    implicitHeader(group, element, static_cast<std::uint32_t>(value.size()));
    bytes_ += value;
    return *this;
}

DicomBuilder& DicomBuilder::item(std::string_view content) {
    // Items and delimiters carry no VR even in explicit-VR data, so the implicit form suits both
    // encodings.
    return implicitElement(0xFFFE, 0xE000, content);
}

DicomBuilder& DicomBuilder::itemUndefined() {
    return implicitHeader(0xFFFE, 0xE000, kUndefinedLength);
}

DicomBuilder& DicomBuilder::itemDelimiter(std::uint32_t length) {
    return implicitHeader(0xFFFE, 0xE00D, length);
}

DicomBuilder& DicomBuilder::sequenceDelimiter(std::uint32_t length) {
    return implicitHeader(0xFFFE, 0xE0DD, length);
}

void DicomBuilder::writeTo(const std::filesystem::path& file) const {
    writeFile(file, bytes_);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Writing to a stream that failed to open does nothing and leaves it failed, so this one check
    // covers opening too.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    // Stream buffer iterators skip no whitespace, so each byte arrives; an empty file gives an
    // empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pelorin::test
