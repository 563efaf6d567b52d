#include "dicom/slice_header.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "dicom/element_failure.h"
#include "platform/input_file.h"

namespace pelorin {

SliceHeader::SliceHeader(std::filesystem::path filePath) : path(std::move(filePath)) {}

bool SliceHeader::parseDicomFile() {
    return !parseDicomFileFailure().has_value();
}

std::optional<ReadFailure> SliceHeader::parseDicomFileFailure() {
    InputFile file(path);
    return parseDicomFileFailure(file);
}

std::optional<ReadFailure> SliceHeader::parseDicomFileFailure(InputFile& file,
                                                              const FileBytesSource& keep) {
    if (!file.isOpen()) {
        return ReadFailure{file.openFailure() == OpenFailure::kNotRegular
                               ? ReadFailureKind::kNotRegularFile
                               : ReadFailureKind::kCannotOpen};
    }
    fileSize = file.size();
    modifiedNanoseconds = file.modifiedNanoseconds();
    std::shared_ptr<FileBytes> whole = keep ? keep(fileSize) : nullptr;
    if (whole && whole->capacity() >= fileSize) {
        const auto size = static_cast<std::size_t>(fileSize);
        // A file that holds other than its size now is changing: it is read as without.
        if (file.readAt(0, whole->data(), size) == size && !file.hasFailed()) {
            whole->setSize(size);
            MemorySource source(std::string_view(whole->data(), size));
            std::optional<ReadFailure> failure = parseDicomBytesFailure(*this, source);
            if (!failure) {
                keptFile = std::move(whole);
            }
            return failure;
        }
        whole.reset();
    }
    FileSource source(file);
    std::optional<ReadFailure> failure = parseDicomBytesFailure(*this, source);
    if (failure && file.hasFailed()) {
        // The walk ended where a read of the file failed, not where its bytes said so.
        failure->kind = ReadFailureKind::kCannotOpen;
    }
    return failure;
}

const char* SliceHeader::keptPixelData(std::uint64_t from, std::uint64_t count) const {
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

std::uint64_t SliceHeader::readPixelData(char* buffer, std::uint64_t count,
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
    std::optional<InputFile> opened;
    if (origin && origin->tree) {
        opened.emplace(*origin->tree, path.native());
    } else {
        opened.emplace(path);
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
