/*
 * Fetches a slice's bytes, from the file kept in memory where there is one, else by opening the
 * file anew. Pixel reads come in two forms: rows that follow each other are one plain read, while
 * a tile's rows are gathered out of a wider stretch. Both go through one routine, which checks an
 * opened file against the slice's origin and, for pixel data of a deflated or big-endian file,
 * converts the whole file first. Offsets then count in the converted bytes.
 */
#include "dicom/slice_fields.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "dicom/element_failure.h"
#include "dicom/inflated_data_set.h"
#include "dicom/read_failure.h"
#include "dicom/transcoded_file.h"
#include "platform/input_file.h"

namespace pelorin {

namespace {

// The bytes of one row of a slice, where its rows lie rowStride apart in the file; 0 where they
// follow each other.
std::uint64_t stridedRowBytes(const SliceFields& slice) {
    const std::uint64_t rowBytes =
        std::uint64_t{slice.columns} * slice.bytesPerPixel * slice.samplesOfPixel();
    const std::uint32_t stride = slice.rowStride();
    // A slice without columns gives 0 as well and so takes the plain path, where nothing is
    // divided by the row size.
    return stride != 0 && stride != rowBytes && rowBytes != 0 ? rowBytes : 0;
}

}  // namespace

const char* SliceFields::keptPixelData(std::uint64_t from, std::uint64_t count) const {
    if (!keptFile || stridedRowBytes(*this) != 0) {
        return nullptr;
    }
    const std::uint64_t size = keptFile->size();
    // Each subtraction follows the test that keeps it from wrapping. With size 1000,
    // pixelDataOffset 600 and from 300, a count of 100 just fits and 101 gives null.
    if (pixelDataOffset > size || from > size - pixelDataOffset ||
        count > size - pixelDataOffset - from) {
        return nullptr;
    }
    return keptFile->data() + pixelDataOffset + from;
}

// Nothing of the conversion is kept between calls: each one reads and converts the whole file,
// then copies out the part asked for.
std::uint64_t SliceFields::readTranscodedBytes(InputFile& file, ReadFailureKind kind,
                                               std::uint64_t offset, char* buffer,
                                               std::uint64_t count) const {
    const auto fail = [&] {
        throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen, 0, 0, pixelDataOffset},
                             failure_text::kFileOpenFault);
    };
    // Tested before the allocation below, which is as large as the file.
    if (file.size() > kMostInflatedBytes) {
        fail();
    }
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size() || file.hasFailed()) {
        fail();
    }
    std::string image;
    try {
        image = transcodedFile(bytes, kind);
    } catch (const ElementFailure&) {
        fail();  // it read when it was parsed: the file has changed since
    }
    if (offset >= image.size()) {
        return 0;
    }
    const std::uint64_t got = std::min(count, image.size() - offset);
    std::memcpy(buffer, image.data() + offset, static_cast<std::size_t>(got));
    return got;
}

std::uint64_t SliceFields::readPixelData(char* buffer, std::uint64_t count,
                                         std::uint64_t from) const {
    const std::uint64_t rowBytes = stridedRowBytes(*this);
    if (rowBytes == 0) {
        if (from > UINT64_MAX - pixelDataOffset) {
            return 0;
        }
        return readBytesAt(pixelDataOffset + from, buffer, count, true);
    }
    // With count 0, from + count - 1 below would name the byte before from, or wrap at from 0.
    if (count == 0) {
        return 0;
    }
    // A tile's rows lie a mosaic's row apart: the stretch of the file from the first row asked
    // for to the last is read once, and the rows are taken from it.
    const std::uint64_t stride = rowStride();
    const std::uint64_t firstRow = from / rowBytes;
    const std::uint64_t lastRow = (from + count - 1) / rowBytes;
    const std::uint64_t start = firstRow * stride;
    // The last row adds only its own bytes, not a full stride. With rowBytes 128, stride 768, from
    // 100 and count 200, rows 0 to 2 are touched and the length is 2 x 768 + 128 = 1664; the loop
    // then copies 28, 128 and 44 bytes.
    const std::uint64_t length = (lastRow - firstRow) * stride + rowBytes;
    if (start > UINT64_MAX - pixelDataOffset) {
        return 0;
    }
    std::string stretch(static_cast<std::size_t>(length), '\0');
    const std::uint64_t held = readBytesAt(pixelDataOffset + start, stretch.data(), length, true);
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t at = from + done;
        const std::uint64_t inRow = at % rowBytes;
        const std::uint64_t part = std::min(count - done, rowBytes - inRow);
        const std::uint64_t offset = (at / rowBytes - firstRow) * stride + inRow;
        // Beyond what was read the stretch holds only its zero fill, which must not reach the
        // buffer. The first short row ends the loop, so the returned count covers bytes without a
        // gap.
        const std::uint64_t got = offset < held ? std::min(part, held - offset) : 0;
        std::memcpy(buffer + done, stretch.data() + offset, static_cast<std::size_t>(got));
        done += got;
        if (got < part) {
            break;
        }
    }
    return done;
}

std::uint64_t SliceFields::readStoredBytes(std::uint64_t offset, char* buffer,
                                           std::uint64_t count) const {
    return readBytesAt(offset, buffer, count, false);
}

std::uint64_t SliceFields::readBytesAt(std::uint64_t offset, char* buffer, std::uint64_t count,
                                       bool isTranscoded) const {
    if (keptFile) {
        const std::uint64_t size = keptFile->size();
        if (offset >= size) {
            return 0;
        }
        const std::uint64_t got = std::min(count, size - offset);
        std::memcpy(buffer, keptFile->data() + offset, static_cast<std::size_t>(got));
        return got;
    }
    const SliceOrigin* origin = sliceOrigin();
    std::optional<InputFile> opened;
    if (origin && origin->tree) {
        opened.emplace(*origin->tree, filePath().native());
    } else {
        opened.emplace(filePath());
    }
    InputFile& file = *opened;
    if (!file.isOpen()) {
        if (file.openFailure() == OpenFailure::kOutsideTree) {
            throw SliceOutsideTree();
        }
        throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen},
                             failure_text::kFileOpenFault);
    }
    // One look at the open file: what its claim says of it is what its bytes are taken for.
    if (origin && (file.size() != fileSize || file.modifiedNanoseconds() != modifiedNanoseconds)) {
        throw SliceFileChanged(origin->claim);
    }
    // For a slice with an origin the size and time test comes first, so a changed file is reported
    // as changed and not as a failed conversion.
    if (const auto kind = transcodedSyntaxOf(transferSyntaxUidText()); kind && isTranscoded) {
        return readTranscodedBytes(file, *kind, offset, buffer, count);
    }
    if (offset >= file.size()) {
        return 0;
    }
    // A short count alone is taken as the end of the file; hasFailed tells a read error from it.
    const std::size_t got = file.readAt(offset, buffer, static_cast<std::size_t>(count));
    if (file.hasFailed()) {
        throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen, 0, 0, offset},
                             failure_text::kFileOpenFault);
    }
    return got;
}

}  // namespace pelorin
