/*
 * Holds the fixed facts of each decode warning and counts warnings per kind. Facts and counts are
 * both indexed by the value of DecodeWarning, so the enum, the table and kDecodeWarningKinds must
 * change together.
 */
#include "dicom/decode_warnings.h"

#include <limits>

namespace pelorin {

namespace {

// In the order of DecodeWarning.
constexpr std::array<DecodeWarningFacts, kDecodeWarningKinds> kFacts = {{
    {DecodeWarning::kImagePosition, 0x0020, 0x0032, "Image Position", 3,
     "WARNNING: Image Position Tag NOT read"},
    {DecodeWarning::kPixelSpacing, 0x0028, 0x0030, "Pixel Spacing", 2,
     "WARNNING: Pixel Spacing Tag NOT read"},
    {DecodeWarning::kWindowCenter, 0x0028, 0x1050, "Window Center", 3,
     "WARNNING: Window Center Tag NOT read"},
    {DecodeWarning::kWindowWidth, 0x0028, 0x1051, "Window Width", 3,
     "WARNNING: Window Width Tag NOT read"},
}};

// Run by the compiler: a row out of place stops the build instead of giving a warning another's
// facts.
constexpr bool isInKindOrder() {
    for (std::size_t i = 0; i < kFacts.size(); ++i) {
        if (static_cast<std::size_t>(kFacts[i].warning) != i) {
            return false;
        }
    }
    return true;
}
static_assert(isInKindOrder(), "the facts stand in the order of DecodeWarning");

}  // namespace

const DecodeWarningFacts& decodeWarningFacts(DecodeWarning warning) {
    return kFacts[static_cast<std::size_t>(warning)];
}

void countDecodeWarning(DecodeWarningCounts& counts, DecodeWarning warning) {
    auto& count = counts[static_cast<std::size_t>(warning)];
    // Stops at 65535, as one more would wrap the count to 0.
    if (count < std::numeric_limits<std::uint16_t>::max()) {
        ++count;
    }
}

}  // namespace pelorin
