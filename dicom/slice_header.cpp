#include "dicom/slice_header.h"

#include <utility>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "dicom/element_failure.h"
#include "platform/input_file.h"

namespace pelorin {

SliceHeader::SliceHeader(std::filesystem::path filePath) : path(std::move(filePath)) {}

void SliceHeader::setPresent(int bit, bool present) {
    const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
    auto& byte = presentFlags[static_cast<std::size_t>(bit / 8)];
    byte =
        present ? static_cast<std::uint8_t>(byte | mask) : static_cast<std::uint8_t>(byte & ~mask);
}

bool SliceHeader::parseDicomFile() {
    return !parseDicomFileFailure().has_value();
}

std::optional<ReadFailure> SliceHeader::parseDicomFileFailure() {
    InputFile file(path);
    if (!file.isOpen()) {
        return ReadFailure{file.openFailure() == OpenFailure::kNotRegular
                               ? ReadFailureKind::kNotRegularFile
                               : ReadFailureKind::kCannotOpen};
    }
    fileSize = file.size();
    FileSource source(file);
    std::optional<ReadFailure> failure = parseDicomBytesFailure(*this, source);
    if (failure && file.hasFailed()) {
        // The walk ended where a read of the file failed, not where its bytes said so.
        failure->kind = ReadFailureKind::kCannotOpen;
    }
    return failure;
}

std::uint64_t SliceHeader::readPixelData(char* buffer, std::uint64_t count,
                                         std::uint64_t from) const {
    InputFile file(path);
    if (!file.isOpen()) {
        throw ElementFailure(ReadFailure{ReadFailureKind::kCannotOpen},
                             failure_text::kFileOpenFault);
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
