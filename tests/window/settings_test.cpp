// The settings file from the outside: what each stored Mode restores, the fields' texts, and
// what closing the window writes back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/window/settings_file.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

struct Radios {
    bool multiRaw;
    bool volumeOutput;
    bool singleVol;
    bool spaceMultiVol;
    bool spaceSingleVol;
};

void expectRadios(const PelorinWindow& pelorin, const Radios& radios) {
    EXPECT_EQ(pelorin.isChecked(kMultiRawRadio), radios.multiRaw);
    EXPECT_EQ(pelorin.isChecked(kVolumeOutputRadio), radios.volumeOutput);
    EXPECT_EQ(pelorin.isChecked(kSingleVolRadio), radios.singleVol);
    EXPECT_EQ(pelorin.isChecked(kSpaceMultiVolRadio), radios.spaceMultiVol);
    EXPECT_EQ(pelorin.isChecked(kSpaceSingleVolRadio), radios.spaceSingleVol);
    // The volume options go with volumeOutputRadio; the main controls are always enabled.
    for (ControlId id :
         {kSingleVolRadio, kSpaceMultiVolRadio, kSpaceSingleVolRadio, kVolumeOptionsGroup}) {
        EXPECT_EQ(pelorin.isEnabled(id), radios.volumeOutput) << id;
    }
    for (ControlId id : {kInputFolderEdit, kOutputNameEdit, kInputBrowseButton, kOutputBrowseButton,
                         kConvertButton, kVolumeOutputRadio, kMultiRawRadio}) {
        EXPECT_TRUE(pelorin.isEnabled(id)) << id;
    }
}

struct ModeCase {
    const char* what;
    std::optional<std::wstring> storedMode;  // none: no settings file at all
    Radios restored;
    std::vector<ControlId> clicks;
    std::wstring written;
};

const ModeCase kModeCases[] = {
    {"no settings file", std::nullopt, {1, 0, 0, 0, 0}, {}, L"Multi_Raw"},
    {"Multi_Raw", L"Multi_Raw", {1, 0, 0, 0, 0}, {}, L"Multi_Raw"},
    {"Single_Vol", L"Single_Vol", {0, 1, 1, 0, 0}, {}, L"Single_Vol"},
    {"Space_Multi_Vol", L"Space_Multi_Vol", {0, 1, 0, 1, 0}, {}, L"Space_Multi_Vol"},
    {"Space_Single_Vol", L"Space_Single_Vol", {0, 1, 0, 0, 1}, {}, L"Space_Single_Vol"},
    // Names match whole and case by case; anything else chooses no conversion, and with no
    // radio clicked the text goes back as it was read.
    {"wrong letter case", L"single_vol", {0, 1, 0, 0, 0}, {}, L"single_vol"},
    {"empty value", L"", {0, 1, 0, 0, 0}, {}, L""},
    {"no conversion, then volume output",
     L"nothing",
     {0, 1, 0, 0, 0},
     {kVolumeOutputRadio},
     L"Single_Vol"},
    {"split at the missing parts",
     L"Multi_Raw",
     {1, 0, 0, 0, 0},
     {kVolumeOutputRadio, kSpaceMultiVolRadio},
     L"Space_Multi_Vol"},
    {"fill in the missing parts",
     L"Multi_Raw",
     {1, 0, 0, 0, 0},
     {kVolumeOutputRadio, kSpaceSingleVolRadio},
     L"Space_Single_Vol"},
    {"raw slices over a leftover inner radio",
     L"Space_Single_Vol",
     {0, 1, 0, 0, 1},
     {kMultiRawRadio},
     L"Multi_Raw"},
};

TEST(Settings, EachStoredModeIsRestoredAndWrittenBack) {
    for (const auto& c : kModeCases) {
        SCOPED_TRACE(c.what);
        test::TempDir folder;
        const auto ini = folder / "Pelorin.ini";
        if (c.storedMode) {
            writeUnicodeSettings(ini, L"[Option]\r\nMode=" + *c.storedMode + L"\r\n");
        }
        PelorinWindow pelorin(folder.path());
        ASSERT_NE(pelorin.mainWindow(), nullptr);
        expectRadios(pelorin, c.restored);
        for (ControlId id : c.clicks) {
            pelorin.click(id);
        }
        ASSERT_EQ(pelorin.close(), 0);
        EXPECT_EQ(storedValue(ini, L"Option", L"Mode"), c.written);
    }
}

TEST(Settings, WithoutAFileTheFieldsShowTheDefaultsAndClosingCreatesAUnicodeFile) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    EXPECT_TRUE(pelorin.text(kInputFolderEdit) == L"C:\\");
    EXPECT_TRUE(pelorin.text(kOutputNameEdit) == folder.path().wstring());
    // A folder name outside every ANSI code page survives only in a Unicode file.
    const std::wstring input = L"C:\\スキャン\\한국어 é\\";
    pelorin.setText(kInputFolderEdit, input);
    ASSERT_EQ(pelorin.close(), 0);

    const auto ini = folder / "Pelorin.ini";
    EXPECT_TRUE(startsWithUnicodeMark(ini));
    EXPECT_EQ(storedValue(ini, L"Directory", L"In"), input);
    EXPECT_EQ(storedValue(ini, L"Directory", L"Out"), folder.path().wstring());
    EXPECT_EQ(storedValue(ini, L"Option", L"Mode"), L"Multi_Raw");
}

TEST(Settings, LongValuesAreReadAndWrittenWhole) {
    test::TempDir folder;
    const auto ini = folder / "Pelorin.ini";
    // Longer than any 255-unit buffer, and with no backslash at the end of the input folder:
    // values go back exactly as the fields hold them.
    const std::wstring input = L"D:\\" + std::wstring(300, L'ア') + L"\\scans";
    const std::wstring output = L"E:\\out\\" + std::wstring(400, L'x') + L"\\volume";
    writeUnicodeSettings(ini, L"[Directory]\r\nIn=" + input + L"\r\nOut=" + output +
                                  L"\r\n[Option]\r\nMode=Single_Vol\r\n");
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    EXPECT_TRUE(pelorin.text(kInputFolderEdit) == input);
    EXPECT_TRUE(pelorin.text(kOutputNameEdit) == output);
    const std::wstring longer = output + L"\\" + std::wstring(200, L'y');
    pelorin.setText(kOutputNameEdit, longer);
    ASSERT_EQ(pelorin.close(), 0);
    EXPECT_EQ(storedValue(ini, L"Directory", L"In"), input);
    EXPECT_EQ(storedValue(ini, L"Directory", L"Out"), longer);
    EXPECT_EQ(storedValue(ini, L"Option", L"Mode"), L"Single_Vol");
}

TEST(Settings, AnExistingAnsiFileIsUsedAsItIs) {
    test::TempDir folder;
    const auto ini = folder / "Pelorin.ini";
    writeAnsiSettings(ini, "[Directory]\r\nIn=C:\\scans\\\r\n[Option]\r\nMode=Space_Multi_Vol\r\n");
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    EXPECT_TRUE(pelorin.text(kInputFolderEdit) == L"C:\\scans\\");
    EXPECT_TRUE(pelorin.isChecked(kSpaceMultiVolRadio));
    ASSERT_EQ(pelorin.close(), 0);
    EXPECT_FALSE(startsWithUnicodeMark(ini));
    EXPECT_EQ(storedValue(ini, L"Directory", L"In"), L"C:\\scans\\");
    EXPECT_EQ(storedValue(ini, L"Directory", L"Out"), folder.path().wstring());
    EXPECT_EQ(storedValue(ini, L"Option", L"Mode"), L"Space_Multi_Vol");
}

TEST(Settings, AProgramFolderWithALongPathIsFoundWhole) {
    test::TempDir base;
    // The executable's path passes 255 units and stays within the 259 that starting a program
    // allows: a path cut at 255 units would name another folder and another settings file.
    const std::size_t wanted = 245;
    const std::size_t used = base.path().wstring().size() + 1;
    ASSERT_LT(used, wanted);
    const auto folder = base.path() / std::wstring(wanted - used, L'p');
    std::filesystem::create_directory(folder);
    ASSERT_GT((folder / "Pelorin.exe").wstring().size(), 255u);
    {
        PelorinWindow pelorin(folder);
        ASSERT_NE(pelorin.mainWindow(), nullptr);
        EXPECT_TRUE(pelorin.text(kOutputNameEdit) == folder.wstring());
        ASSERT_EQ(pelorin.close(), 0);
    }
    EXPECT_EQ(storedValue(folder / "Pelorin.ini", L"Directory", L"Out"), folder.wstring());
}

}  // namespace
}  // namespace pelorin::window_test
