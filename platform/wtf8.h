#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelorin {

// Appends the UTF-8 form of a code point (a lone surrogate's three bytes, as WTF-8 writes it).
void appendUtf8(std::string& out, char32_t c);

// UTF-16 units as WTF-8: UTF-8, except that a surrogate without its partner (which Windows
// names may hold) is written as the three bytes UTF-8 would give its code point. Every sequence
// of units has one such form and comes back from it unchanged.
std::string wtf8FromUtf16(std::u16string_view units);

// The reverse; empty when the bytes are no WTF-8 (a stray continuation byte, a sequence cut
// short or too long, a code point beyond U+10FFFF, or a surrogate pair written as two parts).
std::optional<std::u16string> utf16FromWtf8(std::string_view bytes);

}  // namespace pelorin
