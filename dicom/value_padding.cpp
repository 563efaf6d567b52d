/*
 * Cuts trailing spaces and zero bytes by narrowing the view; leading ones stay.
 */
#include "dicom/value_padding.h"

namespace pelorin {

std::string_view withoutPaddingView(std::string_view value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) {
        value.remove_suffix(1);
    }
    return value;
}

}  // namespace pelorin
