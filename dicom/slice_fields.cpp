#include "dicom/slice_fields.h"

#include <cstring>
#include <optional>

#include "dicom/element_failure.h"
#include "dicom/read_failure.h"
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
