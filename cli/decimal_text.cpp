/*
 * Prints a double in fixed notation through std::to_chars, which consults no locale.
 */
#include "cli/decimal_text.h"

#include <charconv>

namespace pelorin::cli {

std::string decimalText(double value, int decimals) {
    char text[64];
    const auto r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // to_chars writes no terminating null, so r.ptr alone marks where the digits end.
    return std::string(text, r.ptr);
}

}  // namespace pelorin::cli
