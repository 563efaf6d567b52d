// The two browse buttons: the folder dialog and the save dialog, each cancelled and accepted.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

constexpr int kSaveFileNameField = 0x47C;

void closeWith(const PelorinWindow& pelorin, HWND box, int command) {
    PostMessageW(box, WM_COMMAND, command, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    pelorin.sync();
}

HWND openFolderDialog(const PelorinWindow& pelorin) {
    pelorin.clickWithoutWaiting(kInputBrowseButton);
    return pelorin.waitForDialog(
        [](HWND box) { return findChildWithText(box, L"DICOMディレクトリ選択") != nullptr; });
}

TEST(Dialogs, TheFolderDialogOpensOnTheFieldsFolder) {
    test::TempDir folder;
    const auto scans = folder / "scans";
    std::filesystem::create_directory(scans);
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    const std::wstring typed = scans.wstring() + L"\\";
    pelorin.setText(kInputFolderEdit, typed);

    HWND box = openFolderDialog(pelorin);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), pelorin.mainWindow());
    closeWith(pelorin, box, IDCANCEL);
    EXPECT_TRUE(pelorin.text(kInputFolderEdit) == typed);

    // Accepted as it opened: the folder that the field named, with one backslash appended.
    pelorin.setText(kInputFolderEdit, scans.wstring());
    box = openFolderDialog(pelorin);
    ASSERT_NE(box, nullptr);
    closeWith(pelorin, box, IDOK);
    EXPECT_TRUE(pelorin.text(kInputFolderEdit) == typed);

    // A drive root's path ends in a backslash already, and gets a second one.
    pelorin.setText(kInputFolderEdit, L"C:\\");
    box = openFolderDialog(pelorin);
    ASSERT_NE(box, nullptr);
    closeWith(pelorin, box, IDOK);
    EXPECT_TRUE(pelorin.text(kInputFolderEdit) == L"C:\\\\");
    EXPECT_EQ(pelorin.close(), 0);
}

TEST(Dialogs, TheSaveDialogOpensWithTheNameOutput) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    pelorin.setText(kOutputNameEdit, L"D:\\kept");

    pelorin.clickWithoutWaiting(kOutputBrowseButton);
    HWND box = pelorin.waitForDialog(L"出力ファイル名");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), pelorin.mainWindow());
    EXPECT_TRUE(textOf(GetDlgItem(box, kSaveFileNameField)) == L"output");
    closeWith(pelorin, box, IDCANCEL);
    EXPECT_TRUE(pelorin.text(kOutputNameEdit) == L"D:\\kept");

    // The chosen full path replaces the field as the dialog gives it.
    pelorin.clickWithoutWaiting(kOutputBrowseButton);
    box = pelorin.waitForDialog(L"出力ファイル名");
    ASSERT_NE(box, nullptr);
    const std::wstring chosen = (folder / "volume").wstring();
    SendMessageW(GetDlgItem(box, kSaveFileNameField), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(chosen.c_str()));
    closeWith(pelorin, box, IDOK);
    EXPECT_TRUE(pelorin.text(kOutputNameEdit) == chosen);
    EXPECT_EQ(pelorin.close(), 0);
}

}  // namespace
}  // namespace pelorin::window_test
