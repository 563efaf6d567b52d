#pragma once

#include <windows.h>

namespace pelorin {

// Builds the fifteen controls of the main window and fills the edit fields and the radios from
// the settings file. Called once, while the main window is created.
void createControls(HWND mainWindow, HINSTANCE instance);

}  // namespace pelorin
