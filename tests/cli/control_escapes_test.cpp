// The escapes of texts bound for the terminal at the edges of UTF-8: what is a character stays,
// what is none is shown byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "cli/control_escapes.h"

namespace pelorin::cli {
namespace {

struct EscapeCase {
    std::string text;
    std::string shown;
};

TEST(ControlEscapes, KeepCharactersAndShowEveryOtherByte) {
    const EscapeCase cases[] = {
        {"IM00001.dcm", "IM00001.dcm"},
        {"a\\nb\\x1b", "a\\nb\\x1b"},  // backslashes as they are
        {"\n\t\r\x1b\x7f", "\\n\\t\\r\\x1b\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\xC2\xA0\xC3\xA9\xE6\xA4\x9C\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF",  // U+00A0 to U+10FFFF
         "\xC2\xA0\xC3\xA9\xE6\xA4\x9C\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"\xC2\x80\xC2\x9B[2J\xC2\x9F", "\\xc2\\x80\\xc2\\x9b[2J\\xc2\\x9f"},  // C1 controls
        {"\xC0\x8A\xE0\x80\x8A", "\\xc0\\x8a\\xe0\\x80\\x8a"},                 // overlong newlines
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},                                   // a surrogate
        {"\xF4\x90\x80\x80\xF8", "\\xf4\\x90\\x80\\x80\\xf8"},                 // beyond U+10FFFF
        {"\xE6\xA4", "\\xe6\\xa4"},                                            // cut short
        {"\xE6\xA4\n", "\\xe6\\xa4\\n"},
        {"\x9B"
         "31m",
         "\\x9b31m"},  // an 8-bit CSI
    };
    for (const EscapeCase& c : cases) {
        EXPECT_EQ(escapeControls(c.text), c.shown) << c.shown;
    }
}

}  // namespace
}  // namespace pelorin::cli
