// Text values as UTF-8, in the character set that Specific Character Set names.
#include <gtest/gtest.h>

#include <string>

#include "dicom/text_decoding.h"

namespace pelorin {
namespace {

TEST(TextDecoding, ReadsEachCharacterSetIntoUtf8) {
    struct Case {
        const char* name;
        // A std::string with an explicit length, since a plain literal would end at the zero byte
        // that one case is about.
        std::string value;
        std::string characterSet;
        std::string utf8;
    };
    // The bytes ef bf bd are U+FFFD, the replacement character. One of them stands for a whole
    // unreadable stretch: two bytes of a broken UTF-8 sequence, or everything from an escape to
    // the escape back, or to the end of the value if none follows. The yen result is split into
    // two literals because "\xa5100" would be read as a single hex escape.
    const Case cases[] = {
        {"default repertoire, padding dropped", "Thorax 1.0 ", "", "Thorax 1.0"},
        {"zero byte padding", std::string("AX\0", 3), "ISO_IR 6", "AX"},
        {"leading spaces are no part of a value", "  Head", "", "Head"},
        {"latin-1", "T\xeate \xe9paule", "ISO_IR 100", "T\xc3\xaate \xc3\xa9paule"},
        {"latin-1 term padded", "\xe9", "ISO_IR 100 ", "\xc3\xa9"},
        {"latin-1 named first of several", "\xe9", "ISO_IR 100\\ISO 2022 IR 87", "\xc3\xa9"},
        {"utf-8 as it is", "\xe8\x83\xb8\xe9\x83\xa8", "ISO_IR 192", "\xe8\x83\xb8\xe9\x83\xa8"},
        {"broken utf-8", "a\xe8\x83z", "ISO_IR 192", "a\xef\xbf\xbdz"},
        {"half-width katakana", "\xb6\xdd\xbc\xde\xd4", "ISO_IR 13",
         "\xef\xbd\xb6\xef\xbe\x9d\xef\xbd\xbc\xef\xbe\x9e\xef\xbe\x94"},
        {"yen sign of JIS X 0201", "\\100", "ISO_IR 13",
         "\xc2\xa5"
         "100"},
        {"beyond ASCII without a set", "caf\xe9", "", "caf\xef\xbf\xbd"},
        {"a set not read here", "caf\xe9", "ISO_IR 144", "caf\xef\xbf\xbd"},
        {"kanji after an escape, ASCII after the escape back", "CT \x1b$B6;It\x1b(B chest",
         "\\ISO 2022 IR 87", "CT \xef\xbf\xbd chest"},
        {"an escape that never returns", "A\x1b$)CB", "ISO 2022 IR 149", "A\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the name is what tells the failing
        // cases apart.
        EXPECT_EQ(utf8FromDicomText(c.value, c.characterSet), c.utf8) << c.name;
    }
}

}  // namespace
}  // namespace pelorin
