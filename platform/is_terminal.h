#pragma once

#include <cstdio>

namespace pelorin {

// True when `stream` is a terminal, where a progress bar can be redrawn in place.
bool isTerminal(std::FILE* stream);

}  // namespace pelorin
