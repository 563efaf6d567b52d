/*
 * Builds the text that follows the output base in a file name.
 */
#include "output/output_names.h"

namespace pelorin {

std::string rawSliceSuffix(std::uint64_t sliceNumber) {
    std::string digits = std::to_string(sliceNumber);
    // Slice 12 becomes 0012.raw, so names sort in slice order up to slice 9999.
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    return digits + ".raw";
}

std::string volumeSuffix(std::int64_t runNumber, std::string_view extension) {
    std::string suffix;
    if (runNumber > 0) {
        suffix = "_" + std::to_string(runNumber);
    }
    suffix += extension;
    return suffix;
}

}  // namespace pelorin
