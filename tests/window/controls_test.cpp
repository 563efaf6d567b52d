// The fifteen controls as a user meets them: identifiers, classes, captions, styles and places
// after the first layout and after resizing, and the main window itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

// A table of expected controls, computed from the current client width, is compared with the live
// window after the first layout and again after resizes that leave enough room for it. The tests
// reach the controls by id through PelorinWindow and read their state with ordinary window calls.
// What the table can't express is checked in the tests themselves: bits that must be absent, the
// status bar, the clamped widths of a narrow window and the order of the children.
struct ExpectedControl {
    ControlId id;
    ControlId parent;  // kStatusBar-like ids name a control; 0 the main window
    const wchar_t* className;
    std::optional<std::wstring> caption;  // none for the edits, which show the settings
    DWORD style;                          // bits that must be set
    DWORD extendedStyle;
    Placement placement;
};

// Used in the parent field alone; expectControls turns it into mainWindow() instead of looking up
// a control.
constexpr ControlId kMain = static_cast<ControlId>(0);
constexpr DWORD kVisibleChild = WS_CHILD | WS_VISIBLE;

// W is the client width: the edits, the browse and convert buttons and the progress bar follow
// it; the rest keep the places they were made at.
std::vector<ExpectedControl> expectedControls(int w) {
    const DWORD edit = kVisibleChild | ES_NOHIDESEL | ES_AUTOHSCROLL;
    const DWORD radio = kVisibleChild | BS_AUTORADIOBUTTON;
    // Fourteen entries; the status bar is the fifteenth control and is checked in the test of the
    // first layout. An edit starts at 160 and is w - 250 wide, so it ends at w - 90, 10 short of
    // the button at w - 80: with a client 484 wide, the edit ends at 394 and the button starts at
    // 404. Controls inside the group box or the status bar have places relative to that parent.
    return {
        {kInputFolderEdit,
         kMain,
         L"Edit",
         std::nullopt,
         edit,
         WS_EX_CLIENTEDGE,
         {160, 20, w - 250, 25}},
        {kOutputNameEdit,
         kMain,
         L"Edit",
         std::nullopt,
         edit,
         WS_EX_CLIENTEDGE,
         {160, 50, w - 250, 25}},
        {kInputFolderLabel,
         kMain,
         L"Static",
         L"フォルダ名(入力先)",
         kVisibleChild,
         0,
         {10, 20, 150, 25}},
        {kOutputNameLabel,
         kMain,
         L"Static",
         L"ファイル名(出力先)",
         kVisibleChild,
         0,
         {10, 50, 150, 25}},
        {kInputBrowseButton, kMain, L"Button", L"選択...", kVisibleChild, 0, {w - 80, 20, 60, 25}},
        {kOutputBrowseButton, kMain, L"Button", L"選択...", kVisibleChild, 0, {w - 80, 50, 60, 25}},
        {kConvertButton, kMain, L"Button", L"変換", kVisibleChild, 0, {w - 80, 160, 60, 25}},
        {kVolumeOptionsGroup,
         kMain,
         L"Button",
         L"vif/vol出力オプション",
         kVisibleChild | BS_GROUPBOX,
         0,
         {180, 90, 220, 100}},
        {kMultiRawRadio,
         kMain,
         L"Button",
         L"DICOMヘッダ削除",
         radio | WS_GROUP,
         0,
         {10, 90, 160, 20}},
        {kVolumeOutputRadio, kMain, L"Button", L"vif/vol形式出力", radio, 0, {10, 120, 160, 20}},
        {kSingleVolRadio, kVolumeOptionsGroup, L"Button", L"標準", radio, 0, {10, 20, 160, 20}},
        // Captioned by what each does: one volume per run, and the filled volume.
        {kSpaceMultiVolRadio,
         kVolumeOptionsGroup,
         L"Button",
         L"欠落部で分割",
         radio,
         0,
         {10, 45, 180, 20}},
        {kSpaceSingleVolRadio,
         kVolumeOptionsGroup,
         L"Button",
         L"欠落部分穴埋め",
         radio,
         0,
         {10, 70, 180, 20}},
        {kProgressBar,
         kStatusBar,
         L"msctls_progress32",
         L"",
         WS_CHILD | PBS_SMOOTH,
         0,
         {2, 4, w - 15, 15}},
    };
}

int clientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right;
}

// Compares the whole table with the window as it is now. A failed ASSERT leaves this function but
// not the calling test, so a missing control ends the comparison of the remaining rows while the
// test goes on.
void expectControls(const PelorinWindow& pelorin) {
    const int w = clientWidth(pelorin.mainWindow());
    for (const auto& expected : expectedControls(w)) {
        SCOPED_TRACE(testing::Message() << "control " << expected.id << ", client width " << w);
        const HWND control = pelorin.control(expected.id);
        ASSERT_NE(control, nullptr);
        const HWND parent =
            expected.parent == kMain ? pelorin.mainWindow() : pelorin.control(expected.parent);
        EXPECT_EQ(GetParent(control), parent);
        EXPECT_EQ(GetDlgCtrlID(control), expected.id);
        // Window class names don't depend on case, so the comparison doesn't either.
        EXPECT_EQ(_wcsicmp(classOf(control).c_str(), expected.className), 0);
        if (expected.caption) {
            EXPECT_TRUE(textOf(control) == *expected.caption);
        }
        const auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
        // Requires the listed bits and lets others pass. A bit that must be clear, such as
        // WS_GROUP on the second radio, therefore needs a check of its own.
        EXPECT_EQ(style & expected.style, expected.style) << std::hex << style;
        const auto extendedStyle = static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE));
        EXPECT_EQ(extendedStyle & expected.extendedStyle, expected.extendedStyle);
        EXPECT_EQ(placementOf(control), expected.placement);
    }
}

TEST(Controls, AfterTheFirstLayout) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    expectControls(pelorin);

    // The push buttons are plain push buttons, and only the first top-level radio starts a
    // group, so the two top-level radios exclude each other.
    for (ControlId id : {kInputBrowseButton, kOutputBrowseButton, kConvertButton}) {
        // BS_PUSHBUTTON is 0, so a test for set bits would accept any button type; masking out the
        // type field and comparing it does not.
        EXPECT_EQ(GetWindowLongW(pelorin.control(id), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    }
    EXPECT_EQ(GetWindowLongW(pelorin.control(kVolumeOutputRadio), GWL_STYLE) & WS_GROUP, 0);
    // The bar is hidden while no conversion runs, which is why its row in the table asks for
    // WS_CHILD without WS_VISIBLE.
    EXPECT_FALSE(pelorin.isVisible(kProgressBar));

    const HWND status = pelorin.control(kStatusBar);
    EXPECT_EQ(GetParent(status), pelorin.mainWindow());
    EXPECT_EQ(_wcsicmp(classOf(status).c_str(), STATUSCLASSNAMEW), 0);
    EXPECT_EQ(GetWindowLongW(status, GWL_STYLE) & (SBARS_SIZEGRIP | CCS_BOTTOM | WS_VISIBLE),
              SBARS_SIZEGRIP | CCS_BOTTOM | WS_VISIBLE);
    // One part, spanning the bar, which lies along the bottom edge of the client area.
    EXPECT_EQ(SendMessageW(status, SB_GETPARTS, 0, 0), 1);
    RECT client{};
    GetClientRect(pelorin.mainWindow(), &client);
    const Placement bar = placementOf(status);
    EXPECT_EQ(bar.x, 0);
    EXPECT_EQ(bar.width, client.right);
    EXPECT_EQ(bar.y + bar.height, client.bottom);

    EXPECT_EQ(pelorin.close(), 0);
}

TEST(Controls, TheMainWindow) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    const HWND main = pelorin.mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(textOf(main) == L"Pelorin");
    RECT outer{};
    GetWindowRect(main, &outer);
    // The outer size includes the caption and the frame. The client area is smaller, so the table
    // goes by a measured client width and not by 500.
    EXPECT_EQ(outer.right - outer.left, 500);
    EXPECT_EQ(outer.bottom - outer.top, 250);
    const auto style = static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE));
    const DWORD wanted = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    EXPECT_EQ(style & wanted, wanted);
    EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u);
    EXPECT_EQ(GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(pelorin.close(), 0);
}

TEST(Controls, FollowTheWindowWhenItIsResized) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    const HWND main = pelorin.mainWindow();
    ASSERT_NE(main, nullptr);
    // Wider, then narrower than the fixed parts of the layout, where widths stop at 0.
    for (int outerWidth : {700, 500, 200}) {
        // Changes the width alone: SWP_NOMOVE makes the position 0, 0 irrelevant, and the height
        // stays at 250.
        SetWindowPos(main, nullptr, 0, 0, outerWidth, 250, SWP_NOMOVE | SWP_NOZORDER);
        // The controls move when the window handles its new size, so nothing is measured before
        // this.
        pelorin.sync();
        const int w = clientWidth(main);
        SCOPED_TRACE(w);
        // From 250 on, w - 250 is not negative and the table holds. Below that the edits keep
        // their left edge at 160 with width 0, while the convert button keeps its size and moves
        // on to the left: a client 184 wide puts it at 104.
        if (w >= 250) {
            expectControls(pelorin);
        } else {
            for (ControlId id : {kInputFolderEdit, kOutputNameEdit}) {
                EXPECT_EQ(placementOf(pelorin.control(id)),
                          (Placement{160, id == kInputFolderEdit ? 20 : 50, 0, 25}));
            }
            EXPECT_EQ(placementOf(pelorin.control(kConvertButton)),
                      (Placement{w - 80, 160, 60, 25}));
            // The progress bar has its own limit: its width is w - 15 down to a client width of
            // 15, and 0 below that.
            EXPECT_EQ(placementOf(pelorin.control(kProgressBar)).width, w >= 15 ? w - 15 : 0);
        }
    }
    EXPECT_EQ(pelorin.close(), 0);
}

TEST(Controls, LaidOutControlsGoToTheBottomOfTheOrderInTheOrderOfTheLayout) {
    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    std::vector<int> order;
    // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the ids are collected
    // from top to bottom. Children of children are not visited.
    for (HWND child = GetWindow(pelorin.mainWindow(), GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        order.push_back(GetDlgCtrlID(child));
    }
    // Must hold before end() - 5 is formed, which would otherwise point before the start of the
    // vector.
    ASSERT_GE(order.size(), 5u);
    const std::vector<int> bottom(order.end() - 5, order.end());
    EXPECT_EQ(bottom, (std::vector<int>{kInputFolderEdit, kInputBrowseButton, kOutputNameEdit,
                                        kOutputBrowseButton, kConvertButton}));
    // Eleven of the fifteen: the three inner radios are children of the group box, and the
    // progress bar is a child of the status bar.
    EXPECT_EQ(order.size(), 11u);
    EXPECT_EQ(pelorin.close(), 0);
}

}  // namespace
}  // namespace pelorin::window_test
