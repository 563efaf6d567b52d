/*
 * Replaces a control's window procedure with one that shows its help text on mouse movement and
 * then passes the message to the procedure it had. A small table shared by installing and handling
 * links each control to its text and saved procedure.
 */
#include "window/hover_help.h"

#include <commctrl.h>

#include <array>
#include <cstddef>

#include "window/window_state.h"

namespace pelorin {

namespace {

struct HoverHelp {
    HWND control = nullptr;
    // Not copied: the text must live as long as the control can show it.
    const wchar_t* text = nullptr;
    WNDPROC savedProc = nullptr;
};

// Six controls carry help; the table has room for exactly those.
std::array<HoverHelp, 6> hoverHelps;
std::size_t hoverHelpCount = 0;

const HoverHelp* hoverHelpOf(HWND control) {
    for (std::size_t i = 0; i < hoverHelpCount; ++i) {
        if (hoverHelps[i].control == control) {
            return &hoverHelps[i];
        }
    }
    return nullptr;
}

}  // namespace

void installHoverHelp(HWND control, const wchar_t* text) {
    // A null control or a full table changes nothing.
    if (control == nullptr || hoverHelpCount == hoverHelps.size()) {
        return;
    }
    auto& help = hoverHelps[hoverHelpCount++];
    help.control = control;
    help.text = text;
    help.savedProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    // Done last, as hoverHelpProc finds the saved procedure through the finished entry.
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hoverHelpProc));
}

LRESULT CALLBACK hoverHelpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const HoverHelp* help = hoverHelpOf(window);
    if (help == nullptr) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == WM_MOUSEMOVE) {
        SendMessageW(windowState().controls[kStatusBar], SB_SETTEXTW, 0,
                     reinterpret_cast<LPARAM>(help->text));
    }
    return CallWindowProcW(help->savedProc, window, message, wParam, lParam);
}

}  // namespace pelorin
