#include "dicom/text_decoding.h"

#include <algorithm>
#include <array>

#include "dicom/value_padding.h"

namespace pelorin {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

enum class Repertoire { kAscii, kLatin1, kUtf8, kJisRoman };

struct NamedRepertoire {
    std::string_view term;
    Repertoire repertoire;
};

constexpr std::array<NamedRepertoire, 5> kRepertoires = {{
    {"", Repertoire::kAscii},
    {"ISO_IR 6", Repertoire::kAscii},
    {"ISO_IR 100", Repertoire::kLatin1},
    {"ISO_IR 192", Repertoire::kUtf8},
    {"ISO_IR 13", Repertoire::kJisRoman},
}};

std::string_view trimmed(std::string_view text) {
    text = withoutPaddingView(text);
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

char32_t singleByte(Repertoire repertoire, unsigned char byte) {
    switch (repertoire) {
        case Repertoire::kLatin1:
            return byte;
        case Repertoire::kJisRoman:
            // JIS X 0201: the yen sign and the overline where ASCII has "\" and "~", katakana in
            // A1 to DF.
            if (byte == 0x5C) {
                return 0x00A5;
            }
            if (byte == 0x7E) {
                return 0x203E;
            }
            if (byte >= 0xA1 && byte <= 0xDF) {
                return 0xFF61 + (byte - 0xA1);
            }
            return byte < 0x80 ? byte : kReplacement;
        default:
            return byte < 0x80 ? byte : kReplacement;
    }
}

}  // namespace

char32_t decodeUtf8(std::string_view text, std::size_t at, std::size_t& length) {
    length = 1;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return lead;
    }
    if (lead < 0xC2 || lead > 0xF4) {
        return kReplacement;
    }
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x7F >> size);
    for (std::size_t k = 1; k < size; ++k) {
        // A sequence cut short is one U+FFFD for the bytes it had, as Unicode advises.
        if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) {
            length = k;
            return kReplacement;
        }
        c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[size] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return kReplacement;  // overlong, beyond Unicode or a surrogate: byte by byte
    }
    length = size;
    return c;
}

std::string utf8FromDicomText(std::string_view value, std::string_view specificCharacterSet) {
    // Of several values (code extensions), the first names the set the text starts in.
    std::string_view term = specificCharacterSet.substr(0, specificCharacterSet.find('\\'));
    term = trimmed(term);
    Repertoire repertoire = Repertoire::kAscii;
    for (const auto& named : kRepertoires) {
        if (named.term == term) {
            repertoire = named.repertoire;
        }
    }
    value = trimmed(value);
    std::string out;
    out.reserve(value.size());
    bool isInForeignSet = false;  // after an escape to a set not read here
    for (std::size_t i = 0; i < value.size();) {
        if (value[i] == '\x1B' && repertoire != Repertoire::kUtf8) {
            // ESC, intermediate bytes 20 to 2F, a final byte: ESC ( B and ESC ( J return to the
            // ASCII letters; any other set stands as one U+FFFD for its whole run.
            std::size_t end = i + 1;
            while (end < value.size() && value[end] >= 0x20 && value[end] <= 0x2F) {
                ++end;
            }
            const std::string_view escape = value.substr(i, std::min(end + 1, value.size()) - i);
            const bool toAscii = escape == "\x1B(B" || escape == "\x1B(J";
            if (!toAscii && !isInForeignSet) {
                appendUtf8(out, kReplacement);
            }
            isInForeignSet = !toAscii;
            i += escape.size();
            continue;
        }
        if (isInForeignSet) {
            ++i;
            continue;
        }
        std::size_t length = 1;
        const char32_t c = repertoire == Repertoire::kUtf8
                               ? decodeUtf8(value, i, length)
                               : singleByte(repertoire, static_cast<unsigned char>(value[i]));
        appendUtf8(out, c);
        i += length;
    }
    return out;
}

}  // namespace pelorin
