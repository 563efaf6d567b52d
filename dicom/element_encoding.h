#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pelorin {

// The length of a value that runs to its delimiter: a sequence, an item, encapsulated Pixel Data.
inline constexpr std::uint32_t kUndefinedLength = 0xFFFFFFFFu;

// VRs whose explicit form has 2 reserved bytes and a 4-byte length.
inline constexpr std::array<std::string_view, 13> kLongFormVrs = {
    "OB", "OD", "OF", "OL", "OV", "OW", "SQ", "SV", "UC", "UN", "UR", "UT", "UV"};
// VRs whose explicit form has a 2-byte length.
inline constexpr std::array<std::string_view, 21> kShortFormVrs = {
    "AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
    "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};

constexpr bool isLongFormVr(std::string_view vr) {
    for (const std::string_view candidate : kLongFormVrs) {
        if (candidate == vr) {
            return true;
        }
    }
    return false;
}

}  // namespace pelorin
