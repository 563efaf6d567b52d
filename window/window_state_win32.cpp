/*
 * Built on the first call; every caller shares this one instance.
 */
#include "window/window_state.h"

namespace pelorin {

WindowState& windowState() {
    static WindowState state;
    return state;
}

}  // namespace pelorin
