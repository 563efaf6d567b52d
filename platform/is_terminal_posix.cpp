/*
 * Counts a stream as a terminal only where isatty answers 1.
 */
#include <unistd.h>

#include "platform/is_terminal.h"

namespace pelorin {

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

}  // namespace pelorin
