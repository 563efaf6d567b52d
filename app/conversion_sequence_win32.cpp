/*
 * Runs one conversion from the main window: the paths go from the edit fields into the shared
 * window state, the controls stay disabled while the job runs, and the window is put back
 * afterwards.
 */
#include <windows.h>

#include "app/error_box_reporter.h"
#include "app/main_window.h"
#include "app/progress_bar_sink.h"
#include "app/radio_states.h"
#include "ui/window_state.h"
#include "ui/window_text.h"

namespace pelorin {

int runConversion(ConversionMode mode) {
    const auto& state = windowState();
    ProgressBarSink progress(state.controls[kProgressBar]);
    ErrorBoxReporter errors;
    // The five-argument overload does the work; both sinks are locals and last only for this call.
    return runConversion(mode, state.inputFolder, state.outputBase, progress, errors);
}

void runConversionSequence() {
    auto& state = windowState();
    state.inputFolder = windowText(state.controls[kInputFolderEdit]);
    state.outputBase = windowText(state.controls[kOutputNameEdit]);
    enableMainControls(false);
    enableVolumeOptions(false);
    const HWND bar = state.controls[kProgressBar];
    ShowWindow(bar, SW_SHOWNORMAL);

    // The job reports its own failures; its result has nothing more to tell the window.
    if (const auto mode = conversionForRadios(currentRadioStates())) {
        runConversion(*mode);
    }

    ProgressBarSink(bar).resetProgress();
    ShowWindow(bar, SW_HIDE);
    enableMainControls(true);
    // Unlike the main controls, the volume options come back only if the radio buttons allow them.
    if (areVolumeOptionsEnabled(currentRadioStates())) {
        enableVolumeOptions(true);
    }
}

}  // namespace pelorin
