#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "dicom/element_encoding.h"

namespace pelorin::test {

// Little-endian byte helpers for writing DICOM by hand.
std::string u16(std::uint16_t value);
std::string u32(std::uint32_t value);

// Writes DICOM bytes element by element, so that a test case reads like the file it makes:
//   DicomBuilder().preamble().explicitElement(0x0028, 0x0010, "US", u16(512))  // Rows = 512
class DicomBuilder {
  public:
    // `zeros` zero bytes, then "DICM" when `dicm` is set.
    DicomBuilder& preamble(std::size_t zeros = 128, bool dicm = true);
    // Arbitrary bytes, as they stand.
    DicomBuilder& raw(std::string_view bytes);
    // An explicit-VR element in the standard's form for its VR: the long form (2 reserved bytes,
    // 4-byte length) for the VRs of kLongFormVrs, the short form otherwise.
    DicomBuilder& explicitElement(std::uint16_t group, std::uint16_t element, std::string_view vr,
                                  std::string_view value);
    // An implicit-VR element: tag, 4-byte length, value.
    DicomBuilder& implicitElement(std::uint16_t group, std::uint16_t element,
                                  std::string_view value);
    // Element headers only, with a length of the caller's choosing (kUndefinedLength for
    // undefined).
    DicomBuilder& explicitHeader(std::uint16_t group, std::uint16_t element, std::string_view vr,
                                 std::uint32_t length);
    DicomBuilder& implicitHeader(std::uint16_t group, std::uint16_t element, std::uint32_t length);
    // Item (FFFE,E000) of defined length with its content, or with an undefined length.
    DicomBuilder& item(std::string_view content);
    DicomBuilder& itemUndefined();
    // Item Delimitation (FFFE,E00D) and Sequence Delimitation (FFFE,E0DD), length 0 by default.
    DicomBuilder& itemDelimiter(std::uint32_t length = 0);
    DicomBuilder& sequenceDelimiter(std::uint32_t length = 0);

    const std::string& bytes() const { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    void writeTo(const std::filesystem::path& file) const;

  private:
    std::string bytes_;
};

void writeFile(const std::filesystem::path& file, std::string_view bytes);
std::string readFile(const std::filesystem::path& file);

}  // namespace pelorin::test
