#include "output/output_path.h"

namespace pelorin {

NativeText nativeFromAscii(std::string_view ascii) {
    // ASCII maps one to one onto UTF-16 units as well as onto native bytes.
    NativeText text;
    text.reserve(ascii.size());
    for (char c : ascii) {
        text.push_back(static_cast<NativeText::value_type>(static_cast<unsigned char>(c)));
    }
    return text;
}

std::filesystem::path outputPath(const NativeText& outputBase, std::string_view asciiSuffix) {
    return std::filesystem::path(outputBase + nativeFromAscii(asciiSuffix));
}

}  // namespace pelorin
