#pragma once

#include "window/window_rules.h"

namespace pelorin {

// The check states of the window's five radio buttons, as they are now.
RadioStates currentRadioStates();

}  // namespace pelorin
