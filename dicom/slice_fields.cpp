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
    return stride != 0 && stride != rowBytes && rowBytes != 0 ? rowBytes : 0;
}

// Reads the slice's bytes [from, from + count) as `readAt` gives the bytes of the pixel data at
// an offset from its start, row by row where the rows lie apart. Returns how many were read in
// a row from `from`, up to the first byte that was not there.
template <class ReadAt>
std::uint64_t readSliceBytes(const SliceFields& slice, char* buffer, std::uint64_t count,
                             std::uint64_t from, const ReadAt& readAt) {
    const std::uint64_t rowBytes = stridedRowBytes(slice);
    if (rowBytes == 0) {
        return readAt(from, buffer, count);
    }
    std::uint64_t done = 0;
    while (done < count) {
        const std::uint64_t at = from + done;
        const std::uint64_t inRow = at % rowBytes;
        const std::uint64_t part = std::min(count - done, rowBytes - inRow);
        const std::uint64_t got =
            readAt((at / rowBytes) * slice.rowStride() + inRow, buffer + done, part);
        done += got;
        if (got < part) {
            break;
        }
    }
    return done;
}

}  // namespace

const char* SliceFields::keptPixelData(std::uint64_t from, std::uint64_t count) const {
    if (!keptFile || stridedRowBytes(*this) != 0) {
        return nullptr;
    }
    const std::uint64_t size = keptFile->size();
    if (pixelDataOffset > size || from > size - pixelDataOffset ||
        count > size - pixelDataOffset - from) {
        return nullptr;
    }
    return keptFile->data() + pixelDataOffset + from;
}

std::uint64_t SliceFields::readTranscodedPixelData(InputFile& file, ReadFailureKind kind,
                                                   char* buffer, std::uint64_t count,
                                                   std::uint64_t from) const {
    const auto fail = [&] {
        throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen, 0, 0, pixelDataOffset},
                             failure_text::kFileOpenFault);
    };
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
    return readSliceBytes(
        *this, buffer, count, from,
        [&](std::uint64_t at, char* dst, std::uint64_t n) -> std::uint64_t {
            if (at >= image.size() || pixelDataOffset >= image.size() - at) {
                return 0;
            }
            const std::uint64_t got = std::min(n, image.size() - pixelDataOffset - at);
            std::memcpy(dst, image.data() + pixelDataOffset + at, static_cast<std::size_t>(got));
            return got;
        });
}

std::uint64_t SliceFields::readPixelData(char* buffer, std::uint64_t count,
                                         std::uint64_t from) const {
    if (keptFile) {
        const std::uint64_t size = keptFile->size();
        return readSliceBytes(*this, buffer, count, from,
                              [&](std::uint64_t at, char* dst, std::uint64_t n) -> std::uint64_t {
                                  if (at >= size || pixelDataOffset >= size - at) {
                                      return 0;
                                  }
                                  const std::uint64_t got =
                                      std::min(n, size - pixelDataOffset - at);
                                  std::memcpy(dst, keptFile->data() + pixelDataOffset + at,
                                              static_cast<std::size_t>(got));
                                  return got;
                              });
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
    if (const auto kind = transcodedSyntaxOf(transferSyntaxUidText())) {
        return readTranscodedPixelData(file, *kind, buffer, count, from);
    }
    return readSliceBytes(*this, buffer, count, from,
                          [&](std::uint64_t at, char* dst, std::uint64_t n) -> std::uint64_t {
                              if (at >= file.size() || pixelDataOffset >= file.size() - at) {
                                  return 0;
                              }
                              const std::size_t got = file.readAt(pixelDataOffset + at, dst,
                                                                  static_cast<std::size_t>(n));
                              if (file.hasFailed()) {
                                  throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen, 0,
                                                                   0, pixelDataOffset + at},
                                                       failure_text::kFileOpenFault);
                              }
                              return got;
                          });
}

}  // namespace pelorin
