/*
 * Tells a DICOMDIR from other files by either of two signs: its file name, or the storage class
 * that its header names. The overload without a name takes it from the header's path and hands on
 * to the other.
 */
#include "dicom/dicom_directory.h"

#include <string>
#include <string_view>

namespace pelorin {

namespace {

bool isNamedDicomDirectory(NativeTextView name) {
    constexpr std::string_view kName = "DICOMDIR";
    if (name.size() != kName.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kName.size(); ++i) {
        const auto c = name[i];
        // Folds ASCII letters by hand, free of any locale: 'd' - 'a' + 'A' is 'D'.
        const auto upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
        if (upper != static_cast<unsigned char>(kName[i])) {
            return false;
        }
    }
    return true;
}

// A UID without the zero byte or space that pads it to an even length.
std::string_view unpadded(std::string_view uid) {
    // The comparison with the class UID is exact, so a single trailing pad byte would make it
    // fail.
    while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) {
        uid.remove_suffix(1);
    }
    return uid;
}

}  // namespace

bool isDicomDirectory(const SliceHeader& header) {
    return isDicomDirectory(header, header.path.filename().native());
}

bool isDicomDirectory(const SliceHeader& header, NativeTextView fileName) {
    return isNamedDicomDirectory(fileName) ||
           (header.isPresent(presence::kMediaStorageSopClassUid) &&
            unpadded(header.mediaStorageSopClassUid) == kMediaStorageDirectoryClass);
}

}  // namespace pelorin
