/*
 * Takes a fresh snapshot of the radio buttons by asking each control for its check state, through
 * the handles in windowState(); no copy is kept here that clicks could make stale.
 */
#include "window/radio_states.h"

#include <windows.h>

#include "window/window_state.h"

namespace pelorin {

namespace {

bool isChecked(ControlId id) {
    return SendMessageW(windowState().controls[id], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace

RadioStates currentRadioStates() {
    RadioStates radios;
    radios.multiRaw = isChecked(kMultiRawRadio);
    radios.volumeOutput = isChecked(kVolumeOutputRadio);
    radios.singleVol = isChecked(kSingleVolRadio);
    radios.spaceMultiVol = isChecked(kSpaceMultiVolRadio);
    radios.spaceSingleVol = isChecked(kSpaceSingleVolRadio);
    return radios;
}

}  // namespace pelorin
