/*
 * Formats a tag's two numbers as fixed-width, upper-case hexadecimal text.
 */
#include "dicom/tag_text.h"

#include <array>

namespace pelorin {

namespace {

void appendHex(std::string& text, std::uint16_t value) {
    static constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                     '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    // Takes the highest four bits first and always writes four digits, so leading zeros stay:
    // 0x0028 gives "0028".
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += kDigits[(value >> shift) & 0xF];
    }
}

}  // namespace

std::string tagText(std::uint16_t group, std::uint16_t element) {
    std::string text = "(";
    appendHex(text, group);
    text += ',';
    appendHex(text, element);
    text += ')';
    return text;
}

}  // namespace pelorin
