/*
 * Decides whether a file is a DICOMDIR by its name or, failing that, by the storage class in its
 * header.
 */
#include "dicom/dicom_directory.h"

#include <string>
#include <string_view>

#include "dicom/value_padding.h"

namespace pelorin {

namespace {

bool isNamedDicomDirectory(NativeTextView name) {
    constexpr std::string_view kName = "DICOMDIR";
    if (name.size() != kName.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kName.size(); ++i) {
        const auto c = name[i];
        // Folds ASCII letters by hand, so the locale plays no part: 'd' gives 100 - 97 + 65 = 68,
        // 'D'.
        const auto upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if (upper != static_cast<unsigned char>(kName[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isDicomDirectory(const SliceHeader& header) {
    return isDicomDirectory(header, header.path.filename().native());
}

bool isDicomDirectory(const SliceHeader& header, NativeTextView fileName) {
    // The UID counts only where its presence bit is set, and loses its padding before the
    // comparison.
    return isNamedDicomDirectory(fileName) ||
           (header.isPresent(presence::kMediaStorageSopClassUid) &&
            withoutPaddingView(header.mediaStorageSopClassUid) == kMediaStorageDirectoryClass);
}

}  // namespace pelorin
