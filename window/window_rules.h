#pragma once

// The main window's decisions, apart from the windowing calls that carry them out: which
// conversion the radios select, what the settings store for them and restore from them, which
// controls are enabled when, and where the controls go when the window changes size.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "job/conversion_job.h"
#include "window/control_ids.h"

namespace pelorin {

// The check states of the five radio buttons.
struct RadioStates {
    bool multiRaw = false;
    bool volumeOutput = false;
    bool singleVol = false;
    bool spaceMultiVol = false;
    bool spaceSingleVol = false;

    bool operator==(const RadioStates&) const = default;
};

// A radio button that selects a conversion, with the settings' name for that choice.
struct ConversionRadio {
    ControlId id;
    bool RadioStates::*isChecked;
    ConversionMode mode;
    std::wstring_view modeName;
};

// In the order in which the window asks them: the first checked one decides. multiRawRadio
// comes first, so an inner radio left checked from an earlier choice does not count while it is
// chosen. volumeOutputRadio selects nothing by itself; the inner radios do.
inline constexpr std::array<ConversionRadio, 4> kConversionRadios = {{
    {kMultiRawRadio, &RadioStates::multiRaw, kMultiRaw, L"Multi_Raw"},
    {kSingleVolRadio, &RadioStates::singleVol, kSingleVolume, L"Single_Vol"},
    {kSpaceMultiVolRadio, &RadioStates::spaceMultiVol, kRunVolumes, L"Space_Multi_Vol"},
    {kSpaceSingleVolRadio, &RadioStates::spaceSingleVol, kFilledVolume, L"Space_Single_Vol"},
}};

// The Mode value restored when the settings hold none.
inline constexpr std::wstring_view kDefaultModeName = L"Multi_Raw";

// The conversion the convert button starts; none when no conversion radio is checked.
std::optional<ConversionMode> conversionForRadios(const RadioStates& radios);

// The Mode value written at close. With no conversion radio checked (only after a start whose
// Mode named no conversion) the value read at start goes back unchanged.
std::wstring modeNameToStore(const RadioStates& radios, std::wstring_view modeReadAtStart);

// The radios that a stored Mode value checks. Names are compared whole and case by case; any
// other text checks volumeOutputRadio alone.
RadioStates radiosForModeName(std::wstring_view modeName);

// A click on volumeOutputRadio checks singleVolRadio when no inner radio is checked yet.
bool shouldCheckSingleVol(const RadioStates& radios);

// When idle, the volume options are enabled exactly when volumeOutputRadio is checked.
inline bool areVolumeOptionsEnabled(const RadioStates& radios) {
    return radios.volumeOutput;
}

// Disabled while a conversion runs, in this order.
inline constexpr std::array<ControlId, 7> kMainControls = {
    kInputFolderEdit, kOutputNameEdit,    kInputBrowseButton, kOutputBrowseButton,
    kConvertButton,   kVolumeOutputRadio, kMultiRawRadio,
};

// Enabled only while volumeOutputRadio is chosen, in this order.
inline constexpr std::array<ControlId, 4> kVolumeOptionControls = {
    kSingleVolRadio,
    kSpaceMultiVolRadio,
    kSpaceSingleVolRadio,
    kVolumeOptionsGroup,
};

// One placement of the layout: a control either moves (keeping its size) or is resized
// (keeping its position).
struct LayoutRow {
    ControlId id;
    bool isMove;
    int x;
    int y;
    int width;
    int height;

    bool operator==(const LayoutRow&) const = default;
};

// The placements for a client width, in the order they are made. The edits and the progress
// bar grow with the window and the buttons keep to its right edge; a client too narrow for them
// gives widths of 0.
std::array<LayoutRow, 6> layoutRows(std::uint16_t clientWidth);

}  // namespace pelorin
