#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <array>
#include <cwchar>
#include <string>

#include "window/browse_dialogs.h"
#include "window/window_state.h"
#include "window/window_text.h"

namespace pelorin {

namespace {

// The longest path Windows has, in UTF-16 units with the terminator.
constexpr std::size_t kLongestPath = 32768;

// The new-style folder dialog is built from OLE parts and needs OLE on this thread while it
// is open.
class OleSession {
  public:
    OleSession() : isInitialized_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleSession() {
        if (isInitialized_) {
            OleUninitialize();
        }
    }
    OleSession(const OleSession&) = delete;
    OleSession& operator=(const OleSession&) = delete;

  private:
    bool isInitialized_;
};

}  // namespace

int CALLBACK browseFolderCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

void chooseInputFolder(HWND mainWindow) {
    auto& state = windowState();
    state.inputFolder = windowText(state.controls[kInputFolderEdit]);

    OleSession ole;
    // The dialog writes the chosen item's display name here; it asks for MAX_PATH units.
    std::array<wchar_t, MAX_PATH> displayName{};
    BROWSEINFOW browse{};
    browse.hwndOwner = mainWindow;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = displayName.data();
    browse.lpszTitle = L"DICOMディレクトリ選択";
    browse.ulFlags = BIF_NEWDIALOGSTYLE;
    browse.lpfn = browseFolderCallback;
    browse.lParam = reinterpret_cast<LPARAM>(state.inputFolder.c_str());
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    if (item == nullptr) {
        return;
    }

    // SHGetPathFromIDListW stops at MAX_PATH; the Ex form takes a buffer for any path.
    std::wstring path(kLongestPath, L'\0');
    const bool hasPath = SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()),
                                               GPFIDL_DEFAULT) != FALSE;
    CoTaskMemFree(item);
    if (!hasPath) {
        return;  // a virtual shell item has no folder to read files from: keep the field
    }
    path.resize(std::wcslen(path.c_str()));
    // Appended also to a drive root's path, which already ends in one.
    state.inputFolder = path + L"\\";
    SetWindowTextW(state.controls[kInputFolderEdit], state.inputFolder.c_str());
}

}  // namespace pelorin
