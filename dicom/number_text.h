#pragma once

#include <cstdint>
#include <string_view>

namespace pelorin {

// The leading decimal number of a value text, as the C library's atof reads it (leading white
// space skipped, the longest prefix that forms a number, 0 when there is none, the text ending at
// its first zero byte), but always with a full stop as decimal point, whatever the locale. Out of
// range values give +-HUGE_VAL or 0 as strtod does.
double parseLeadingDecimal(std::string_view text);

// Whether the text, after its leading white space and an optional sign, begins with a decimal
// digit or with a full stop and a digit: whether parseLeadingDecimal finds a number in it.
bool startsWithNumber(std::string_view text);

// The leading integer of a value text, as atoi reads it (white space, an optional sign, decimal
// digits; 0 when there are none). Values beyond 32 bits saturate instead of being undefined.
std::int32_t parseLeadingInteger(std::string_view text);

// White space of the classic locale: space, tab, line feed, vertical tab, form feed, return.
constexpr bool isClassicSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace pelorin
