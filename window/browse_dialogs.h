#pragma once

#include <windows.h>

namespace pelorin {

// The input folder's browse button: a folder dialog that opens on the folder the field names.
// A chosen folder goes into the field with a backslash appended, as the conversion joins the
// folder and the file names without a separator. A cancelled dialog changes nothing.
void chooseInputFolder(HWND mainWindow);

// The output name's browse button: a save dialog that opens with the name "output". The chosen
// full path replaces the field. A cancelled dialog changes nothing.
void chooseOutputName(HWND mainWindow);

int CALLBACK browseFolderCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data);

}  // namespace pelorin
