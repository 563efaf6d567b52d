// The settings file's functions on real files: values of any length, a new file made Unicode
// before the first write, an existing file left in its own encoding.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "window/settings_file.h"

namespace pelorin {
namespace {

// Exercises readSetting, writeSettings and locateSettings on the real file system; the tests that
// write do so in a temporary folder of their own, so no state passes between them. Values go out
// through writeSettings and come back through readSetting, while the encoding is judged apart from
// both, on the raw bytes. There FF FE at offset 0, the byte order mark of little-endian UTF-16,
// tells a Unicode file. The search is bound to position 0, so a mark further on does not count and
// an empty file gives false.
bool startsWithUnicodeMark(const std::filesystem::path& file) {
    return test::readFile(file).rfind("\xFF\xFE", 0) == 0;
}

TEST(SettingsFile, MissingFileSectionOrKeyGivesTheFallback) {
    test::TempDir dir;
    const std::wstring ini = (dir / "Pelorin.ini").wstring();
    EXPECT_EQ(readSetting(ini, kDirectorySection, kInKey, L"C:\\"), L"C:\\");
    writeSettings(ini, {{kOptionSection, kModeKey, L"Single_Vol"}});
    // The file exists by now but lacks this section. The next read finds the section but not the
    // key, so with the read above all three ways to miss are met.
    EXPECT_EQ(readSetting(ini, kDirectorySection, kInKey, L"C:\\"), L"C:\\");
    EXPECT_EQ(readSetting(ini, kOptionSection, kInKey, L"fallback"), L"fallback");
    EXPECT_EQ(readSetting(ini, kOptionSection, kModeKey, L"fallback"), L"Single_Vol");
}

TEST(SettingsFile, ValuesOfEveryLengthComeBackWhole) {
    test::TempDir dir;
    const std::wstring ini = (dir / "Pelorin.ini").wstring();
    // Around the lengths where a fixed or a doubling buffer would be filled to its last unit.
    for (std::size_t length : {0u, 1u, 254u, 255u, 256u, 511u, 512u, 5000u}) {
        SCOPED_TRACE(length);
        const std::wstring value(length, L'ア');
        // The same key is overwritten on each pass. Length 0 has to come back as an empty value
        // and not as the fallback: a key that is present but empty is not a missing one.
        writeSettings(ini, {{kDirectorySection, kOutKey, value}});
        EXPECT_EQ(readSetting(ini, kDirectorySection, kOutKey, L"fallback"), value);
    }
    // So is a fallback longer than the first buffer.
    const std::wstring longFallback(700, L'f');
    EXPECT_EQ(readSetting(ini, kDirectorySection, L"Missing", longFallback), longFallback);
}

TEST(SettingsFile, ANewFileIsUnicodeSoThatAnyNameSurvives) {
    test::TempDir dir;
    const auto ini = dir / "Pelorin.ini";
    const std::wstring folder = L"C:\\한국어\\ελληνικά\\スキャン\\";
    writeSettings(ini.wstring(), {{kDirectorySection, kInKey, folder},
                                  {kDirectorySection, kOutKey, L"C:\\out"},
                                  {kOptionSection, kModeKey, L"Multi_Raw"}});
    EXPECT_TRUE(startsWithUnicodeMark(ini));
    EXPECT_EQ(readSetting(ini.wstring(), kDirectorySection, kInKey, L""), folder);
    EXPECT_EQ(readSetting(ini.wstring(), kDirectorySection, kOutKey, L""), L"C:\\out");
}

TEST(SettingsFile, AnExistingFileKeepsItsEncodingAndItsOtherKeys) {
    test::TempDir dir;
    const auto ini = dir / "Pelorin.ini";
    // These bytes carry no mark, so a rewrite as UTF-16 would show. The section [Mine] stands for
    // content that the write of another key must leave alone.
    test::writeFile(ini, "[Directory]\r\nIn=C:\\scans\\\r\n[Mine]\r\nKept=yes\r\n");
    writeSettings(ini.wstring(), {{kDirectorySection, kOutKey, L"C:\\out"}});
    EXPECT_FALSE(startsWithUnicodeMark(ini));
    EXPECT_EQ(readSetting(ini.wstring(), kDirectorySection, kInKey, L""), L"C:\\scans\\");
    EXPECT_EQ(readSetting(ini.wstring(), kDirectorySection, kOutKey, L""), L"C:\\out");
    EXPECT_EQ(readSetting(ini.wstring(), L"Mine", L"Kept", L""), L"yes");
}

TEST(SettingsFile, LivesBesideTheExecutable) {
    const SettingsLocation location = locateSettings();
    wchar_t self[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    EXPECT_EQ(std::filesystem::path(location.programFolder),
              std::filesystem::path(self).parent_path());
    EXPECT_NE(location.programFolder.back(), L'\\');
    EXPECT_EQ(location.settingsPath, location.programFolder + L"\\Pelorin.ini");
}

}  // namespace
}  // namespace pelorin
