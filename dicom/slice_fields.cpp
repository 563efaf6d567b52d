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

const char* SliceFields::keptPixelData(std::uint64_t from, std::uint64_t count) const {
    if (!keptFile) {
        return nullptr;
    }
    const std::uint64_t size = keptFile->size();
    if (pixelDataOffset > size || from > size - pixelDataOffset ||
        count > size - pixelDataOffset - from) {
        return nullptr;
    }
    return keptFile->data() + pixelDataOffset + from;
}

std::uint64_t SliceFields::readTranscodedBytes(InputFile& file, ReadFailureKind kind,
                                               std::uint64_t offset, char* buffer,
                                               std::uint64_t count) const {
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
    if (offset >= image.size()) {
        return 0;
    }
    const std::uint64_t got = std::min(count, image.size() - offset);
    std::memcpy(buffer, image.data() + offset, static_cast<std::size_t>(got));
    return got;
}

std::uint64_t SliceFields::readPixelData(char* buffer, std::uint64_t count,
                                         std::uint64_t from) const {
    if (from > UINT64_MAX - pixelDataOffset) {
        return 0;
    }
    return readBytesAt(pixelDataOffset + from, buffer, count, true);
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
    if (const auto kind = transcodedSyntaxOf(transferSyntaxUidText()); kind && isTranscoded) {
        return readTranscodedBytes(file, *kind, offset, buffer, count);
    }
    if (offset >= file.size()) {
        return 0;
    }
    const std::size_t got = file.readAt(offset, buffer, static_cast<std::size_t>(count));
    if (file.hasFailed()) {
        throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen, 0, 0, offset},
                             failure_text::kFileOpenFault);
    }
    return got;
}

}  // namespace pelorin
