#include "platform/native_text.h"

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

NativeText joinPrefixOf(const std::filesystem::path& folder) {
    NativeText joined = (folder / "x").native();
    joined.pop_back();
    return joined;
}

}  // namespace pelorin
