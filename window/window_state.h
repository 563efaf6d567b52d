#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "window/control_ids.h"

namespace pelorin {

// The handles of the fifteen controls, by identifier.
class WindowControls {
  public:
    HWND operator[](ControlId id) const { return handles_[id - kFirstControlId]; }
    HWND& operator[](ControlId id) { return handles_[id - kFirstControlId]; }

  private:
    std::array<HWND, kControlCount> handles_{};
};

// The program-wide state of the window, one instance for the whole run. The two dialogs and the
// convert button refresh inputFolder and outputBase from the edit fields, at their full length,
// before they use them.
struct WindowState {
    std::wstring inputFolder;
    std::wstring outputBase;
    std::wstring programFolder;
    std::wstring settingsPath;
    std::wstring modeReadAtStart;
    WindowControls controls;
};

WindowState& windowState();

}  // namespace pelorin
