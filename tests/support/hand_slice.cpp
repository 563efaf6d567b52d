/*
 * Writes a small pixel file together with a SliceHeader filled in by hand, and packs sample values
 * into bytes for it.
 */
#include "tests/support/hand_slice.h"

#include "tests/support/dicom_builder.h"

namespace pelorin::test {

std::unique_ptr<SliceHeader> handSlice(const std::filesystem::path& file, const std::string& pixels,
                                       std::uint16_t rows, std::uint16_t columns,
                                       std::uint16_t bytesPerPixel) {
    // Puts the pixels at offset 6, so a reader that ignores pixelDataOffset gets wrong bytes.
    const std::string header = "HEADER";
    writeFile(file, header + pixels);
    auto slice = std::make_unique<SliceHeader>(file);
    slice->pixelDataOffset = header.size();
    // Taken from the bytes given, not from rows and columns, so the two may disagree.
    slice->pixelDataLength = static_cast<std::uint32_t>(pixels.size());
    slice->fileSize = header.size() + pixels.size();
    slice->rows = rows;
    slice->columns = columns;
    slice->bytesPerPixel = bytesPerPixel;
    slice->bitsAllocated = static_cast<std::uint16_t>(bytesPerPixel * 8);
    slice->bitsStored = slice->bitsAllocated;
    return slice;
}

std::string samplesOf(unsigned width, std::initializer_list<std::int64_t> values) {
    std::string bytes;
    for (const std::int64_t value : values) {
        for (unsigned i = 0; i < width; ++i) {
            // Low byte first, in two's complement: -2 at width 2 gives FE FF. Width must not
            // exceed 8.
            bytes.push_back(
                static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace pelorin::test
