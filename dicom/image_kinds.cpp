/*
 * Turns two header texts into answers about a slice: the first three Image Type values become
 * bits, and a SOP Class UID is compared whole with a fixed list. Both texts lose their padding
 * through the same helper before the comparison, which is exact and case-sensitive.
 */
#include "dicom/image_kinds.h"

#include <algorithm>
#include <array>

namespace pelorin {

namespace {

std::string_view trimmedValue(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\0')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) {
        value.remove_suffix(1);
    }
    return value;
}

}  // namespace

// Position counts as well as the word: DERIVED matters only as value 1. DERIVED\SECONDARY\AXIAL
// gives 2 | 4 = 6.
std::uint8_t imageTypeKinds(std::string_view imageType) {
    std::uint8_t kinds = 0;
    std::size_t number = 1;
    for (;;) {
        const std::size_t at = imageType.find('\\');
        const std::string_view value = trimmedValue(imageType.substr(0, at));
        if (number == 1 && value == "DERIVED") {
            kinds |= image_kind::kDerived;
        } else if (number == 2 && value == "SECONDARY") {
            kinds |= image_kind::kSecondary;
        } else if (number == 3 && value == "LOCALIZER") {
            kinds |= image_kind::kLocalizer;
        }
        // Without the npos test, at + 1 would wrap to 0 and the same value would be read again
        // under the next number.
        if (at == std::string_view::npos || number == 3) {
            return kinds;
        }
        imageType.remove_prefix(at + 1);
        ++number;
    }
}

bool isSecondaryCaptureClass(std::string_view sopClassUid) {
    static constexpr std::array<std::string_view, 5> kClasses = {
        "1.2.840.10008.5.1.4.1.1.7",   "1.2.840.10008.5.1.4.1.1.7.1", "1.2.840.10008.5.1.4.1.1.7.2",
        "1.2.840.10008.5.1.4.1.1.7.3", "1.2.840.10008.5.1.4.1.1.7.4",
    };
    const std::string_view uid = trimmedValue(sopClassUid);
    return std::find(kClasses.begin(), kClasses.end(), uid) != kClasses.end();
}

}  // namespace pelorin
