/*
 * Converts between UTF-16 units and WTF-8 so that unpaired surrogates survive both ways. Encoding
 * joins surrogate pairs and accepts any units, while decoding refuses byte sequences that the
 * encoder would not have written. That strictness keeps two different byte strings from decoding
 * to the same name.
 */
#include "platform/wtf8.h"

namespace pelorin {

namespace {

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string wtf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t u = units[i];
        if (isHighSurrogate(u) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

std::optional<std::u16string> utf16FromWtf8(std::string_view bytes) {
    std::u16string units;
    // Enough for any input, as no sequence yields more units than it has bytes.
    units.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and leads
        // above F4 lie beyond U+10FFFF.
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > bytes.size()) {
            return std::nullopt;
        }
        // The shift leaves the lead's payload bits: a mask of 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = (c << 6) | (next & 0x3F);
        }
        // Indexed by length: E0 80 80 decodes to 0, below the 0x800 that a three-byte form must
        // reach.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[length] || c > 0x10FFFF) {
            return std::nullopt;  // an overlong form, or beyond Unicode
        }
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            // A lone high surrogate followed by a low one is a pair, whose form is one four-byte
            // character; a high surrogate last in `units` can only have been written alone.
            if (isLowSurrogate(c) && !units.empty() && isHighSurrogate(units.back())) {
                // ED A0 BD ED B8 80 ends here, as the form of that pair is F0 9F 98 80.
                return std::nullopt;
            }
            units.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return units;
}

}  // namespace pelorin
