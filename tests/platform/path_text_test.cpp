// Paths as bytes that survive a file: WTF-8 for Windows names, whatever units they hold, and a
// file replaced in one step.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/output_write_error.h"
#include "platform/path_bytes.h"
#include "platform/replace_file.h"
#include "platform/wtf8.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

TEST(Wtf8, EveryRunOfUnitsComesBackUnchanged) {
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"series/IM1.dcm", "series/IM1.dcm"},
        {u"\u00e9\u30b7\u30ea\u30fc\u30ba",
         "\xc3\xa9\xe3\x82\xb7\xe3\x83\xaa\xe3\x83\xbc\xe3\x82\xba"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},            // a pair: one four-byte character
        {u"a\xd800z", "a\xed\xa0\x80z"},                // a lone high surrogate
        {u"\xdc00", "\xed\xb0\x80"},                    // a lone low surrogate
        {u"\xdc00\xd800", "\xed\xb0\x80\xed\xa0\x80"},  // low before high is no pair
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wtf8FromUtf16(c.units), c.bytes);
        EXPECT_EQ(utf16FromWtf8(c.bytes), c.units) << c.bytes;
    }
}

TEST(Wtf8, RefusesBytesThatAreNoWtf8) {
    for (const std::string& bytes : {
             std::string("\x80"),                      // a stray continuation byte
             std::string("\xc3"),                      // cut short
             std::string("\xe3\x82"),                  //
             std::string("\xc0\xaf"),                  // overlong
             std::string("\xe0\x80\xaf"),              //
             std::string("\xf4\x90\x80\x80"),          // beyond U+10FFFF
             std::string("\xed\xa0\x80\xed\xb0\x80"),  // a pair written as two halves
             std::string("a\xffz"),
         }) {
        EXPECT_FALSE(utf16FromWtf8(bytes).has_value()) << testing::PrintToString(bytes);
    }
}

TEST(PathBytes, GivesBackThePathWithSlashesBetweenNames) {
    const std::filesystem::path path = std::filesystem::path("study") / "series" / "IM1.dcm";
    EXPECT_EQ(pathBytes(path), "study/series/IM1.dcm");
    EXPECT_EQ(pathFromBytes("study/series/IM1.dcm"), path);
    EXPECT_EQ(pathFromBytes(std::string("a\0b", 3)), std::nullopt);
}

TEST(ReplaceFile, PutsTheNewFileInTheOldOnesPlace) {
    test::TempDir dir;
    test::writeFile(dir / "new", "new bytes");
    test::writeFile(dir / "old", "old");
    replaceFile(dir / "new", dir / "old");
    EXPECT_EQ(test::readFile(dir / "old"), "new bytes");
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    replaceFile(dir / "old", dir / "fresh");
    EXPECT_EQ(test::readFile(dir / "fresh"), "new bytes");
    try {
        replaceFile(dir / "missing", dir / "target");
        ADD_FAILURE() << "a missing file was renamed";
    } catch (const OutputWriteError& error) {
        EXPECT_EQ(error.file(), dir / "target");
        EXPECT_FALSE(error.reason().empty());
    }
}

}  // namespace
}  // namespace pelorin
