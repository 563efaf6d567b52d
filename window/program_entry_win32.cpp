#include <windows.h>

#include <clocale>

#include "window/main_window.h"
#include "window/settings_file.h"
#include "window/window_state.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace pelorin;
    // The runtime's conversions between UTF-16 and the user's code page follow this category.
    std::setlocale(LC_CTYPE, "");

    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClassName;
    if (RegisterClassW(&windowClass) == 0) {
        return -1;
    }

    auto& state = windowState();
    auto location = locateSettings();
    state.programFolder = std::move(location.programFolder);
    state.settingsPath = std::move(location.settingsPath);

    // WS_VISIBLE shows the window; the controls exist and are laid out before it is seen, as
    // creation sends WM_CREATE and then the first WM_SIZE.
    const HWND window = CreateWindowExW(
        0, kWindowClassName, L"Pelorin",
        WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, CW_USEDEFAULT,
        CW_USEDEFAULT, 500, 250, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        return -1;
    }

    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            return static_cast<int>(message.wParam);
        }
        if (got == -1) {
            return -1;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
