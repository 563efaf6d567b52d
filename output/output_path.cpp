/*
 * Joins by plain concatenation: no directory separator comes between base and suffix.
 */
#include "output/output_path.h"

namespace pelorin {

std::filesystem::path outputPath(const NativeText& outputBase, std::string_view asciiSuffix) {
    return std::filesystem::path(outputBase + nativeFromAscii(asciiSuffix));
}

}  // namespace pelorin
