/*
 * Creates the window's controls from tables, keeps their handles in the shared window state under
 * their ids, and fills them from the settings. One pass over the rows creates each control, puts
 * the stored text into an edit field and attaches hover help. The stored mode is restored once the
 * radios exist, and the convert button, status bar and progress bar follow. A parent control must
 * come before its children.
 */
#include "window/create_controls.h"

#include <commctrl.h>

#include <array>
#include <string_view>

#include "window/hover_help.h"
#include "window/settings_file.h"
#include "window/window_rules.h"
#include "window/window_state.h"

namespace pelorin {

namespace {

struct ControlRow {
    ControlId id;
    DWORD extendedStyle;
    const wchar_t* className;
    const wchar_t* caption;
    DWORD style;
    // Relative to the parent: kSingleVolRadio at 10, 20 inside the group at 180, 90 appears at
    // 190, 110 in the main window.
    int x;
    int y;
    int width;
    int height;
    bool isInsideGroup;         // a child of volumeOptionsGroup rather than of the main window
    const wchar_t* settingKey;  // the Directory key that fills an edit field
    const wchar_t* hoverText;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEditStyle = kChild | WS_BORDER | ES_NOHIDESEL | ES_AUTOHSCROLL;
// A click on an auto radio unchecks the others of its group among the same parent's children, so
// the two outer radios and the three inner ones keep separate choices.
constexpr DWORD kRadioStyle = kChild | BS_AUTORADIOBUTTON;

// In the order of creation, up to the last radio; the settings' Mode is restored after it.
// The two inner gap radios are captioned by what they do: spaceMultiVolRadio writes one volume
// per unbroken run ("split at the missing parts"), spaceSingleVolRadio fills the missing parts.
constexpr std::array<ControlRow, 12> kControlRows = {{
    {kInputFolderEdit, WS_EX_CLIENTEDGE, L"EDIT", nullptr, kEditStyle, 160, 20, 200, 25, false,
     kInKey,
     L"DICOM画像が保存されているディレクトリを入力します。パスの最後は\\マークである必要があります"
     L"。"},
    {kInputBrowseButton, 0, L"BUTTON", L"選択...", kChild, 310, 20, 60, 25, false, nullptr,
     nullptr},
    {kOutputNameEdit, WS_EX_CLIENTEDGE, L"EDIT", nullptr, kEditStyle, 160, 50, 200, 25, false,
     kOutKey, L"出力ファイル名を入力します。ファイル名には拡張子を含めないでください。"},
    {kOutputBrowseButton, 0, L"BUTTON", L"選択...", kChild, 310, 50, 60, 25, false, nullptr,
     nullptr},
    {kInputFolderLabel, 0, L"STATIC", L"フォルダ名(入力先)", kChild, 10, 20, 150, 25, false,
     nullptr, nullptr},
    {kOutputNameLabel, 0, L"STATIC", L"ファイル名(出力先)", kChild, 10, 50, 150, 25, false, nullptr,
     nullptr},
    {kVolumeOptionsGroup, 0, L"BUTTON", L"vif/vol出力オプション", kChild | BS_GROUPBOX, 180, 90,
     220, 100, false, nullptr, nullptr},
    {kMultiRawRadio, 0, L"BUTTON", L"DICOMヘッダ削除", kRadioStyle | WS_GROUP, 10, 90, 160, 20,
     false, nullptr, L"各DICOMファイルのヘッダ部を取り除き、複数の.rawファイルで保存します。"},
    {kVolumeOutputRadio, 0, L"BUTTON", L"vif/vol形式出力", kRadioStyle, 10, 120, 160, 20, false,
     nullptr, nullptr},
    {kSingleVolRadio, 0, L"BUTTON", L"標準", kRadioStyle, 10, 20, 160, 20, true, nullptr,
     L"複数のDICOMファイルから一つの3D画像ファイルを作成し、拡張子.vif/.volで保存します。"},
    {kSpaceMultiVolRadio, 0, L"BUTTON", L"欠落部で分割", kRadioStyle, 10, 45, 180, 20, true,
     nullptr,
     L"欠落のあるDICOMファイルから3D画像ファイルを作成し、纏まりごとに拡張子.vif/"
     L".volで保存します。"},
    {kSpaceSingleVolRadio, 0, L"BUTTON", L"欠落部分穴埋め", kRadioStyle, 10, 70, 180, 20, true,
     nullptr,
     L"欠落のあるDICOMファイルから3D画像ファイルを作成し、欠落部分を最小値で補間し拡張子.vif/"
     L".volで保存します。"},
}};

constexpr ControlRow kConvertButtonRow = {
    kConvertButton, 0, L"BUTTON", L"変換", kChild, 310, 115, 60, 25, false, nullptr, nullptr};

// For a child window the menu argument carries its id, which WM_COMMAND later reports to the
// parent.
HWND createControl(const ControlRow& row, HWND parent, HINSTANCE instance) {
    return CreateWindowExW(row.extendedStyle, row.className, row.caption, row.style, row.x, row.y,
                           row.width, row.height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), instance,
                           nullptr);
}

// Keys are compared by text, not by address. Only kInKey falls back to the default input folder;
// another key falls back to the program's folder.
std::wstring storedDirectory(const WindowState& state, const wchar_t* key) {
    const bool isInputFolder = std::wstring_view(key) == kInKey;
    const std::wstring fallback = isInputFolder ? kDefaultInputFolder : state.programFolder;
    return readSetting(state.settingsPath, kDirectorySection, key, fallback);
}

void checkRadio(HWND radio) {
    SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
}

void restoreMode(WindowState& state) {
    // Kept exactly as read, because saving on exit writes this name back when no radio selects a
    // conversion.
    state.modeReadAtStart =
        readSetting(state.settingsPath, kOptionSection, kModeKey, std::wstring(kDefaultModeName));
    const RadioStates radios = radiosForModeName(state.modeReadAtStart);
    // The top-level radio first, then the volume options' state, then the inner radio.
    checkRadio(state.controls[radios.multiRaw ? kMultiRawRadio : kVolumeOutputRadio]);
    for (ControlId id : kVolumeOptionControls) {
        EnableWindow(state.controls[id], areVolumeOptionsEnabled(radios) ? TRUE : FALSE);
    }
    // The outer radio is already checked, so kMultiRawRadio is skipped. Space_Multi_Vol checks
    // kSpaceMultiVolRadio here; an unknown name such as Single checks no inner radio.
    for (const auto& radio : kConversionRadios) {
        if (radio.id != kMultiRawRadio && radios.*radio.isChecked) {
            checkRadio(state.controls[radio.id]);
        }
    }
}

}  // namespace

void createControls(HWND mainWindow, HINSTANCE instance) {
    // Registers the status bar and progress bar classes, which must be known before those two
    // controls are created.
    InitCommonControls();
    auto& state = windowState();
    auto& controls = state.controls;

    for (const auto& row : kControlRows) {
        // The group's row stands before the inner radios' rows, so its handle is already stored
        // when they need it.
        const HWND parent = row.isInsideGroup ? controls[kVolumeOptionsGroup] : mainWindow;
        const HWND control = createControl(row, parent, instance);
        controls[row.id] = control;
        if (row.settingKey != nullptr) {
            SetWindowTextW(control, storedDirectory(state, row.settingKey).c_str());
        }
        if (row.hoverText != nullptr) {
            installHoverHelp(control, row.hoverText);
        }
    }
    restoreMode(state);

    controls[kConvertButton] = createControl(kConvertButtonRow, mainWindow, instance);
    controls[kStatusBar] = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | CCS_BOTTOM | SBARS_SIZEGRIP,
                                               L"", mainWindow, kStatusBar);
    // A child of the status bar, so that one is created first. Without WS_VISIBLE it stays hidden
    // until a conversion shows it, and the width of 100 lasts until the first layout.
    controls[kProgressBar] = CreateWindowExW(
        0, PROGRESS_CLASSW, nullptr, WS_CHILD | PBS_SMOOTH, 2, 4, 100, 15, controls[kStatusBar],
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgressBar)), instance, nullptr);
}

}  // namespace pelorin
