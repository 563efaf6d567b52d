#include "dicom/slice_header.h"

#include <utility>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "dicom/value_padding.h"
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

std::string_view SliceHeader::sopInstanceUidKey() const {
    return withoutPaddingView(sopInstanceUid);
}

}  // namespace pelorin
