/*
 * Applies placements, enabled states and the cursor to controls whose handles are already in the
 * window's state.
 */
#include "window/main_window.h"

#include "window/window_rules.h"
#include "window/window_state.h"

namespace pelorin {

void layoutControls(std::uint16_t clientWidth) {
    const auto& controls = windowState().controls;
    // At client width 484 the edits become 234 wide and the browse buttons move to x 404; the
    // flags make a move ignore the row's zero size and a resize its zero position.
    for (const auto& row : layoutRows(clientWidth)) {
        // Each placement also sends the control to the bottom of its siblings' order.
        SetWindowPos(controls[row.id], HWND_BOTTOM, row.x, row.y, row.width, row.height,
                     row.isMove ? SWP_NOSIZE : SWP_NOMOVE);
    }
}

void enableMainControls(bool enable) {
    const auto& controls = windowState().controls;
    for (ControlId id : kMainControls) {
        EnableWindow(controls[id], enable ? TRUE : FALSE);
    }
    SetCursor(LoadCursorW(nullptr, enable ? IDC_ARROW : IDC_WAIT));
}

void enableVolumeOptions(bool enable) {
    const auto& controls = windowState().controls;
    for (ControlId id : kVolumeOptionControls) {
        EnableWindow(controls[id], enable ? TRUE : FALSE);
    }
}

}  // namespace pelorin
