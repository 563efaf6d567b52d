#pragma once

namespace pelorin {

// The main window's controls, numbered from 10000 in the order of this list. Each keeps its
// number for the whole run; WM_COMMAND and the UI test find the controls by it.
enum ControlId : int {
    kInputFolderEdit = 10000,
    kOutputNameEdit = 10001,
    kInputFolderLabel = 10002,
    kOutputNameLabel = 10003,
    kInputBrowseButton = 10004,
    kOutputBrowseButton = 10005,
    kConvertButton = 10006,
    kVolumeOptionsGroup = 10007,
    kMultiRawRadio = 10008,
    kVolumeOutputRadio = 10009,
    kSingleVolRadio = 10010,
    kSpaceMultiVolRadio = 10011,
    kSpaceSingleVolRadio = 10012,
    kProgressBar = 10013,
    kStatusBar = 10014,
};

inline constexpr int kFirstControlId = kInputFolderEdit;
inline constexpr int kControlCount = kStatusBar - kFirstControlId + 1;

}  // namespace pelorin
