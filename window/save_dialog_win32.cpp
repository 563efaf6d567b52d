#include <windows.h>

#include <commdlg.h>

#include <cwchar>
#include <string>

#include "window/browse_dialogs.h"
#include "window/window_state.h"

namespace pelorin {

namespace {

// The longest path Windows has, in UTF-16 units with the terminator; the dialog then never has
// to cut the chosen path.
constexpr std::size_t kLongestPath = 32768;

}  // namespace

void chooseOutputName(HWND mainWindow) {
    auto& state = windowState();
    std::wstring file = L"output";
    file.resize(kLongestPath, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = mainWindow;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = L"出力ファイル名";
    dialog.lpstrDefExt = L"";
    if (!GetSaveFileNameW(&dialog)) {
        return;
    }
    file.resize(std::wcslen(file.c_str()));
    state.outputBase = file;
    SetWindowTextW(state.controls[kOutputNameEdit], state.outputBase.c_str());
}

}  // namespace pelorin
