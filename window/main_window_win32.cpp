#include "window/main_window.h"

#include <commctrl.h>

#include <array>

#include "window/browse_dialogs.h"
#include "window/create_controls.h"
#include "window/radio_states.h"
#include "window/settings_file.h"
#include "window/window_rules.h"
#include "window/window_state.h"
#include "window/window_text.h"

namespace pelorin {

namespace {

void setStatusText(const wchar_t* text) {
    SendMessageW(windowState().controls[kStatusBar], SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(text));
}

void chooseMultiRaw(HWND) {
    enableVolumeOptions(false);
}

void chooseVolumeOutput(HWND) {
    enableVolumeOptions(true);
    if (shouldCheckSingleVol(currentRadioStates())) {
        SendMessageW(windowState().controls[kSingleVolRadio], BM_SETCHECK, BST_CHECKED, 0);
    }
}

void convert(HWND) {
    runConversionSequence();
}

struct CommandRow {
    ControlId id;
    void (*action)(HWND mainWindow);
};

// The controls whose WM_COMMAND the window acts on. The inner radios report to their group
// box, not here: the window learns their states by asking.
constexpr std::array<CommandRow, 5> kCommands = {{
    {kConvertButton, convert},
    {kInputBrowseButton, chooseInputFolder},
    {kOutputBrowseButton, chooseOutputName},
    {kMultiRawRadio, chooseMultiRaw},
    {kVolumeOutputRadio, chooseVolumeOutput},
}};

void runCommand(HWND window, int id) {
    for (const auto& command : kCommands) {
        if (command.id == id) {
            command.action(window);
            return;
        }
    }
}

void saveSettings() {
    auto& state = windowState();
    state.inputFolder = windowText(state.controls[kInputFolderEdit]);
    state.outputBase = windowText(state.controls[kOutputNameEdit]);
    writeSettings(
        state.settingsPath,
        {{kDirectorySection, kInKey, state.inputFolder},
         {kDirectorySection, kOutKey, state.outputBase},
         {kOptionSection, kModeKey, modeNameToStore(currentRadioStates(), state.modeReadAtStart)}});
}

}  // namespace

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            createControls(window, reinterpret_cast<const CREATESTRUCTW*>(lParam)->hInstance);
            setStatusText(L"DICOM画像をrawファイルやvif/volファイルへ変換します。");
            break;
        case WM_DESTROY:
            saveSettings();
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            layoutControls(LOWORD(lParam));
            // The status bar places itself along the bottom edge when it is told of the size.
            SendMessageW(windowState().controls[kStatusBar], WM_SIZE, wParam, lParam);
            break;
        case WM_COMMAND:
            runCommand(window, LOWORD(wParam));
            break;
        case WM_MOUSEMOVE:
            // Over the bare window: no control's help applies any more.
            setStatusText(L"");
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace pelorin
