#pragma once

#include <windows.h>

#include <string>

namespace pelorin {

// A window's whole text, however long.
std::wstring windowText(HWND window);

}  // namespace pelorin
