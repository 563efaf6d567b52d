#pragma once

#include <windows.h>

#include <cstdint>

#include "job/conversion_job.h"

namespace pelorin {

inline constexpr const wchar_t* kWindowClassName = L"Pelorin";

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Places the edits, the buttons and the progress bar for a client width.
void layoutControls(std::uint16_t clientWidth);

// The seven controls that start work, and the four volume options.
void enableMainControls(bool enable);
void enableVolumeOptions(bool enable);

// The convert button: runs the chosen conversion with the controls disabled and the progress
// bar shown, then makes the window ready for the next one.
void runConversionSequence();

// Converts the series in the input folder into files named after the output base, with the
// progress on the progress bar and the failures in message boxes. The two texts are taken
// from the window's state as the convert button left them.
int runWindowConversion(ConversionMode mode);

}  // namespace pelorin
