// The window's decisions: the conversion a set of radio states starts, the Mode name stored for
// it and the radios a stored name restores, and the placements of a layout.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "window/window_rules.h"

namespace pelorin {
namespace {

RadioStates radios(bool multiRaw, bool volumeOutput, bool singleVol, bool spaceMultiVol,
                   bool spaceSingleVol) {
    return {multiRaw, volumeOutput, singleVol, spaceMultiVol, spaceSingleVol};
}

struct RadioCase {
    const char* what;
    RadioStates states;
    std::optional<ConversionMode> mode;
    const wchar_t* storedName;  // nullptr: the name read at start goes back
};

// The two inner gap radios start the conversion their captions name: spaceMultiVolRadio
// ("split at the missing parts") one volume per run, spaceSingleVolRadio ("fill in the missing
// parts") the filled volume.
const RadioCase kRadioCases[] = {
    {"raw slices", radios(1, 0, 0, 0, 0), kMultiRaw, L"Multi_Raw"},
    {"raw slices over a leftover inner radio", radios(1, 0, 0, 0, 1), kMultiRaw, L"Multi_Raw"},
    {"one volume", radios(0, 1, 1, 0, 0), kSingleVolume, L"Single_Vol"},
    {"one volume per run", radios(0, 1, 0, 1, 0), kRunVolumes, L"Space_Multi_Vol"},
    {"filled volume", radios(0, 1, 0, 0, 1), kFilledVolume, L"Space_Single_Vol"},
    {"inner radios decide without the outer one", radios(0, 0, 0, 0, 1), kFilledVolume,
     L"Space_Single_Vol"},
    {"volume output with no inner radio", radios(0, 1, 0, 0, 0), std::nullopt, nullptr},
    {"nothing checked", radios(0, 0, 0, 0, 0), std::nullopt, nullptr},
};

TEST(WindowRules, RadiosSelectTheConversionAndTheStoredName) {
    for (const auto& c : kRadioCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(conversionForRadios(c.states), c.mode);
        const std::wstring readAtStart = L"whatever was read";
        EXPECT_EQ(modeNameToStore(c.states, readAtStart),
                  c.storedName != nullptr ? std::wstring(c.storedName) : readAtStart);
    }
}

TEST(WindowRules, NoCheckedRadioWritesBackEvenAnEmptyOrMisspeltName) {
    for (const wchar_t* readAtStart : {L"", L"single_vol", L"Multi_Raw ", L"Space_Single_Vol\t"}) {
        EXPECT_EQ(modeNameToStore(radios(0, 1, 0, 0, 0), readAtStart), readAtStart);
    }
}

struct ModeNameCase {
    const wchar_t* name;
    RadioStates restored;
};

const ModeNameCase kModeNameCases[] = {
    {L"Multi_Raw", radios(1, 0, 0, 0, 0)},
    {L"Single_Vol", radios(0, 1, 1, 0, 0)},
    {L"Space_Multi_Vol", radios(0, 1, 0, 1, 0)},
    {L"Space_Single_Vol", radios(0, 1, 0, 0, 1)},
    // Whole texts, compared case by case: anything else is a choice of no conversion.
    {L"multi_raw", radios(0, 1, 0, 0, 0)},
    {L"SINGLE_VOL", radios(0, 1, 0, 0, 0)},
    {L"Single_Vol ", radios(0, 1, 0, 0, 0)},
    {L"Single", radios(0, 1, 0, 0, 0)},
    {L"", radios(0, 1, 0, 0, 0)},
};

TEST(WindowRules, StoredNamesRestoreTheirRadios) {
    for (const auto& c : kModeNameCases) {
        const std::wstring name = c.name;
        SCOPED_TRACE("Mode=" + std::string(name.begin(), name.end()));
        const RadioStates restored = radiosForModeName(c.name);
        EXPECT_EQ(restored, c.restored);
        EXPECT_EQ(areVolumeOptionsEnabled(restored), !c.restored.multiRaw);
    }
}

TEST(WindowRules, EveryChoiceComesBackAfterARestart) {
    for (const auto& radio : kConversionRadios) {
        const RadioStates restored = radiosForModeName(radio.modeName);
        EXPECT_EQ(conversionForRadios(restored), radio.mode);
        EXPECT_EQ(modeNameToStore(restored, L""), radio.modeName);
    }
}

TEST(WindowRules, VolumeOutputChecksStandardOnlyWhenNoInnerRadioIs) {
    EXPECT_TRUE(shouldCheckSingleVol(radios(0, 1, 0, 0, 0)));
    EXPECT_TRUE(shouldCheckSingleVol(radios(1, 0, 0, 0, 0)));
    EXPECT_FALSE(shouldCheckSingleVol(radios(0, 1, 1, 0, 0)));
    EXPECT_FALSE(shouldCheckSingleVol(radios(0, 1, 0, 1, 0)));
    EXPECT_FALSE(shouldCheckSingleVol(radios(1, 0, 0, 0, 1)));
}

struct LayoutCase {
    std::uint16_t clientWidth;
    int editWidth;
    int buttonX;
    int barWidth;
};

const LayoutCase kLayoutCases[] = {
    {484, 234, 404, 469},
    {250, 0, 170, 235},
    {249, 0, 169, 234},  // narrower than the fixed parts: widths stop at 0
    {15, 0, -65, 0},
    {0, 0, -80, 0},  // a minimised window
    {65535, 65285, 65455, 65520},
};

TEST(WindowRules, LayoutFollowsTheClientWidth) {
    for (const auto& c : kLayoutCases) {
        SCOPED_TRACE(c.clientWidth);
        const std::array<LayoutRow, 6> expected = {{
            {kInputFolderEdit, false, 0, 0, c.editWidth, 25},
            {kInputBrowseButton, true, c.buttonX, 20, 0, 0},
            {kOutputNameEdit, false, 0, 0, c.editWidth, 25},
            {kOutputBrowseButton, true, c.buttonX, 50, 0, 0},
            {kConvertButton, true, c.buttonX, 160, 0, 0},
            {kProgressBar, false, 0, 0, c.barWidth, 15},
        }};
        EXPECT_EQ(layoutRows(c.clientWidth), expected);
    }
}

}  // namespace
}  // namespace pelorin
