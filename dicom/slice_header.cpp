#include "dicom/slice_header.h"

#include <new>
#include <string>
#include <utility>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "dicom/inflated_data_set.h"
#include "dicom/transcoded_file.h"
#include "dicom/value_padding.h"
#include "platform/input_file.h"

namespace pelorin {

SliceHeader::SliceHeader(std::filesystem::path filePath) : path(std::move(filePath)) {}

std::optional<ReadFailure> SliceHeader::parseTranscoded(InputFile& file, ReadFailure first) {
    // The whole file is read, as its data set is read from memory once transcoded.
    if (fileSize > kMostInflatedBytes) {
        return first;
    }
    std::string bytes;
    try {
        bytes.resize(static_cast<std::size_t>(fileSize));
    } catch (const std::bad_alloc&) {
        return first;
    }
    if (file.readAt(0, bytes.data(), bytes.size()) != bytes.size() || file.hasFailed()) {
        return ReadFailure{ReadFailureKind::kCannotOpen};
    }
    return parseWholeFileFailure(*this, bytes);
}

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
    std::optional<ReadFailure> failure;
    if (whole && whole->capacity() >= fileSize) {
        const auto size = static_cast<std::size_t>(fileSize);
        // A file that holds other than its size now is changing: it is read as without.
        if (file.readAt(0, whole->data(), size) == size && !file.hasFailed()) {
            whole->setSize(size);
            MemorySource source(std::string_view(whole->data(), size));
            failure = parseDicomBytesFailure(*this, source);
            if (!failure) {
                keptFile = std::move(whole);
                return failure;
            }
            if (!isTranscodedSyntax(failure->kind)) {
                return failure;
            }
            // Its pixel data is read transcoded, never from the kept bytes as they are.
            return parseWholeFileFailure(*this, std::string_view(whole->data(), size));
        }
        whole.reset();
    }
    if (!failure) {
        FileSource source(file);
        failure = parseDicomBytesFailure(*this, source);
    }
    if (failure && file.hasFailed()) {
        // The walk ended where a read of the file failed, not where its bytes said so.
        failure->kind = ReadFailureKind::kCannotOpen;
    } else if (failure && isTranscodedSyntax(failure->kind)) {
        return parseTranscoded(file, *failure);
    }
    return failure;
}

std::string_view SliceHeader::sopInstanceUidKey() const {
    return withoutPaddingView(sopInstanceUid);
}

}  // namespace pelorin
