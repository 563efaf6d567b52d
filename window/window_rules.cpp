/*
 * Turns radio states, a stored mode name or a client width into plain values, with no windowing
 * calls. Choosing a conversion, storing its name and restoring it all go through
 * kConversionRadios, so a button, its mode and its name stay matched.
 */
#include "window/window_rules.h"

#include <algorithm>

namespace pelorin {

namespace {

const ConversionRadio* firstCheckedConversionRadio(const RadioStates& radios) {
    for (const auto& radio : kConversionRadios) {
        if (radios.*radio.isChecked) {
            return &radio;
        }
    }
    return nullptr;
}

int widthAtLeastZero(int width) {
    return std::max(width, 0);
}

}  // namespace

std::optional<ConversionMode> conversionForRadios(const RadioStates& radios) {
    if (const auto* radio = firstCheckedConversionRadio(radios)) {
        return radio->mode;
    }
    return std::nullopt;
}

std::wstring modeNameToStore(const RadioStates& radios, std::wstring_view modeReadAtStart) {
    if (const auto* radio = firstCheckedConversionRadio(radios)) {
        return std::wstring(radio->modeName);
    }
    return std::wstring(modeReadAtStart);
}

// "Space_Multi_Vol" sets volumeOutput and spaceMultiVol; an unknown name sets volumeOutput alone,
// for which conversionForRadios gives none and modeNameToStore hands back the name read at start.
RadioStates radiosForModeName(std::wstring_view modeName) {
    RadioStates radios;
    if (modeName == kDefaultModeName) {
        radios.multiRaw = true;
        return radios;
    }
    radios.volumeOutput = true;
    for (const auto& radio : kConversionRadios) {
        if (radio.id != kMultiRawRadio && radio.modeName == modeName) {
            radios.*radio.isChecked = true;
        }
    }
    return radios;
}

bool shouldCheckSingleVol(const RadioStates& radios) {
    return !radios.singleVol && !radios.spaceMultiVol && !radios.spaceSingleVol;
}

std::array<LayoutRow, 6> layoutRows(std::uint16_t clientWidth) {
    const int w = clientWidth;
    // A client 500 wide gives edits of 250 and buttons at x = 420; at 200 the difference is -50,
    // so the edits get 0.
    const int editWidth = widthAtLeastZero(w - 250);
    const int buttonX = w - 80;
    return {{
        {kInputFolderEdit, false, 0, 0, editWidth, 25},
        {kInputBrowseButton, true, buttonX, 20, 0, 0},
        {kOutputNameEdit, false, 0, 0, editWidth, 25},
        {kOutputBrowseButton, true, buttonX, 50, 0, 0},
        {kConvertButton, true, buttonX, 160, 0, 0},
        {kProgressBar, false, 0, 0, widthAtLeastZero(w - 15), 15},
    }};
}

}  // namespace pelorin
