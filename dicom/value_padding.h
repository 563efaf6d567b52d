#pragma once

#include <string>
#include <string_view>

namespace pelorin {

// A UID or a text value without the trailing spaces and zero bytes that pad DICOM values to an
// even length, as a view of `value`.
std::string_view withoutPaddingView(std::string_view value);

// The same as a text of its own.
inline std::string withoutPadding(std::string_view value) {
    return std::string(withoutPaddingView(value));
}

}  // namespace pelorin
