/*
 * Writes three small slices and a text file into a folder, each slice built from one row of a
 * table, and keeps the pixel bytes of each slice so that the caller has them to compare with.
 */
#include "tests/window/gap_series.h"

#include <cstdint>
#include <string>

#include "tests/support/dicom_builder.h"

namespace pelorin::window_test {

namespace {

using test::DicomBuilder;
using test::u16;

// Text values are padded to an even length with a space.
std::string even(std::string text) {
    // A position of "0\0\8" has five characters and grows to six, while "0\0\10" has six already
    // and stays as it is.
    if (text.size() % 2 != 0) {
        text += ' ';
    }
    return text;
}

struct SliceFile {
    const char* name;
    int instanceNumber;
    const char* position;
};

// Row i belongs to pixels[i], so the rows must stay in Instance Number order. Sorted by name, the
// files would come as instances 2, 3, 1.
constexpr SliceFile kSlices[] = {
    {"c.dcm", 1, "0\\0\\10"},
    {"a.dcm", 2, "0\\0\\8"},
    {"b.dcm", 3, "0\\0\\4"},
};

}  // namespace

GapSeries writeGapSeries(const std::filesystem::path& folder) {
    GapSeries series;
    for (int i = 0; i < 3; ++i) {
        std::string pixels;
        for (int k = 0; k < 4; ++k) {
            // The slices hold 100 to 103, 200 to 203 and 300 to 303, so no sample occurs twice and
            // slices in the wrong order show up.
            pixels += u16(static_cast<std::uint16_t>(100 * (i + 1) + k));
        }
        series.pixels[i] = pixels;
        const auto& slice = kSlices[i];
        DicomBuilder()
            .preamble()
            .explicitElement(0x0018, 0x0050, "DS", even("2"))  // Slice Thickness
            .explicitElement(0x0020, 0x0013, "IS", even(std::to_string(slice.instanceNumber)))
            .explicitElement(0x0020, 0x0032, "DS", even(slice.position))  // Image Position
            .explicitElement(0x0028, 0x0002, "US", u16(1))                // Samples per Pixel
            .explicitElement(0x0028, 0x0010, "US", u16(2))                // Rows
            .explicitElement(0x0028, 0x0011, "US", u16(2))                // Columns
            .explicitElement(0x0028, 0x0100, "US", u16(16))               // Bits Allocated
            .explicitElement(0x0028, 0x0101, "US", u16(16))               // Bits Stored
            .explicitElement(0x0028, 0x0102, "US", u16(15))               // High Bit
            .explicitElement(0x0028, 0x0103, "US", u16(0))                // unsigned samples
            .explicitElement(0x7FE0, 0x0010, "OW", pixels)
            .writeTo(folder / slice.name);
    }
    test::writeFile(folder / "notes.txt", "not a slice\r\n");
    return series;
}

}  // namespace pelorin::window_test
