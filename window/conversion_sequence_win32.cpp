#include <windows.h>

#include <exception>
#include <new>

#include "window/error_box_reporter.h"
#include "window/main_window.h"
#include "window/progress_bar_sink.h"
#include "window/radio_states.h"
#include "window/volume_refusal.h"
#include "window/window_state.h"
#include "window/window_text.h"

namespace pelorin {

int runWindowConversion(ConversionMode mode) {
    const auto& state = windowState();
    ProgressBarSink progress(state.controls[kProgressBar]);
    ErrorBoxReporter errors;
    // The job reports the failures it knows itself. Anything else must still not leave through
    // the window procedure, which would end the program without a word.
    try {
        // Slices that are no stack make no volume: said before anything is written.
        const auto isVolume = [&](const SeriesFindings& heard) {
            const auto refusal = volumeRefusalOf(heard, mode);
            if (refusal) {
                errors.reportRefusal(*refusal);
            }
            return !refusal;
        };
        return runConversion(mode, state.inputFolder, state.outputBase, progress, errors, isVolume);
    } catch (const std::bad_alloc&) {
        errors.reportError(ConversionFailure{FailureKind::OutOfMemory});
    } catch (const std::exception& failure) {
        errors.reportUnexpected(failure);
    }
    return -1;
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
        runWindowConversion(*mode);
    }

    ProgressBarSink(bar).resetProgress();
    ShowWindow(bar, SW_HIDE);
    enableMainControls(true);
    if (areVolumeOptionsEnabled(currentRadioStates())) {
        enableVolumeOptions(true);
    }
}

}  // namespace pelorin
