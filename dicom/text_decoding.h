#pragma once

#include <string>
#include <string_view>

#include "platform/wtf8.h"

namespace pelorin {

// A text value (a description, a name) as UTF-8, read in the character set that Specific
// Character Set (0008,0005) names: the default repertoire (no value, "ISO_IR 6"), Latin-1
// ("ISO_IR 100"), UTF-8 ("ISO_IR 192") and JIS X 0201 ("ISO_IR 13": half-width katakana).
// Bytes that the set does not define, and every byte beyond ASCII in a set not listed here,
// become U+FFFD; so does each run of text after an escape sequence to another set (ISO 2022:
// the Japanese kanji sets among them), up to the escape back to ASCII. Spaces and zero bytes
// that pad the value are dropped.
std::string utf8FromDicomText(std::string_view value, std::string_view specificCharacterSet);

// The code point of the UTF-8 sequence at text[at] and its length in bytes. U+FFFD for a broken
// sequence: with the length of its bytes up to the break for one cut short, 1 for a stray
// continuation byte and for each byte of an overlong or surrogate form.
char32_t decodeUtf8(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace pelorin
