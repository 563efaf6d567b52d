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
    if (from >= image.size() || pixelDataOffset >= image.size() - from) {
        return 0;
    }
    const std::uint64_t got = std::min(count, image.size() - pixelDataOffset - from);
    std::memcpy(buffer, image.data() + pixelDataOffset + from, static_cast<std::size_t>(got));
    return got;
}

std::uint64_t SliceFields::readPixelData(char* buffer, std::uint64_t count,
                                         std::uint64_t from) const {
    if (keptFile) {
        const std::uint64_t size = keptFile->size();
        if (from >= size || pixelDataOffset >= size - from) {
            return 0;
        }
        const std::uint64_t got = std::min(count, size - pixelDataOffset - from);
        std::memcpy(buffer, keptFile->data() + pixelDataOffset + from,
                    static_cast<std::size_t>(got));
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
    if (const auto kind = transcodedSyntaxOf(transferSyntaxUidText())) {
        return readTranscodedPixelData(file, *kind, buffer, count, from);
    }
    if (from >= file.size() || pixelDataOffset >= file.size() - from) {
        return 0;
    }
    const std::size_t got =
        file.readAt(pixelDataOffset + from, buffer, static_cast<std::size_t>(count));
    if (file.hasFailed()) {
        throw ElementFailure(
            ReadFailure{ReadFailureKind::kCannotOpen, 0, 0, pixelDataOffset + from},
            failure_text::kFileOpenFault);
    }
    return got;
}

}  // namespace pelorin
