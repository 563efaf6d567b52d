#pragma once

#include <windows.h>

namespace pelorin {

// Gives a control a help text that part 0 of the status bar shows while the mouse moves over
// it. The control keeps its own behaviour: its procedure is kept and called for every message.
void installHoverHelp(HWND control, const wchar_t* text);

LRESULT CALLBACK hoverHelpProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace pelorin
