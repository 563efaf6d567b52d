// The help texts in the status bar, from the start-up text to each control's help.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/window/settings_file.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

const std::wstring kStartText = L"DICOM画像をrawファイルやvif/volファイルへ変換します。";

struct HoverCase {
    ControlId id;
    const wchar_t* help;
};

const HoverCase kHoverCases[] = {
    {kInputFolderEdit,
     L"DICOM画像が保存されているディレクトリを入力します。パスの最後は\\マークである必要があります"
     L"。"},
    {kOutputNameEdit, L"出力ファイル名を入力します。ファイル名には拡張子を含めないでください。"},
    {kMultiRawRadio, L"各DICOMファイルのヘッダ部を取り除き、複数の.rawファイルで保存します。"},
    {kSingleVolRadio,
     L"複数のDICOMファイルから一つの3D画像ファイルを作成し、拡張子.vif/.volで保存します。"},
    {kSpaceMultiVolRadio,
     L"欠落のあるDICOMファイルから3D画像ファイルを作成し、纏まりごとに拡張子.vif/"
     L".volで保存します。"},
    {kSpaceSingleVolRadio,
     L"欠落のあるDICOMファイルから3D画像ファイルを作成し、欠落部分を最小値で補間し拡張子.vif/"
     L".volで保存します。"},
};

void moveMouseOver(HWND window) {
    SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
}

TEST(HoverHelp, EachControlShowsItsTextAndTheBareWindowClearsIt) {
    test::TempDir folder;
    // The volume options enabled, as the pointer reaches no disabled control.
    writeUnicodeSettings(folder / "Pelorin.ini", L"[Option]\r\nMode=Single_Vol\r\n");
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    EXPECT_TRUE(pelorin.statusText() == kStartText);

    // Controls without help leave the start-up text.
    for (ControlId id : {kInputBrowseButton, kOutputBrowseButton, kVolumeOutputRadio,
                         kConvertButton, kInputFolderLabel, kVolumeOptionsGroup}) {
        moveMouseOver(pelorin.control(id));
        EXPECT_TRUE(pelorin.statusText() == kStartText) << id;
    }
    for (const auto& c : kHoverCases) {
        moveMouseOver(pelorin.control(c.id));
        EXPECT_TRUE(pelorin.statusText() == c.help) << c.id;
        // ... and a control without help leaves the last help standing.
        moveMouseOver(pelorin.control(kConvertButton));
        EXPECT_TRUE(pelorin.statusText() == c.help) << c.id;
    }
    moveMouseOver(pelorin.mainWindow());
    EXPECT_TRUE(pelorin.statusText().empty());
    EXPECT_EQ(pelorin.close(), 0);
}

TEST(HoverHelp, TheRealPointerBringsTheHelp) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    const auto pointAt = [](HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    };
    pointAt(pelorin.control(kOutputNameEdit));
    EXPECT_TRUE(waitFor([&] { return pelorin.statusText() == kHoverCases[1].help; }));
    // Over a label the pointer is over the bare window: labels take no mouse input.
    pointAt(pelorin.control(kOutputNameLabel));
    EXPECT_TRUE(waitFor([&] { return pelorin.statusText().empty(); }));
    parkPointer();
    EXPECT_EQ(pelorin.close(), 0);
}

}  // namespace
}  // namespace pelorin::window_test
