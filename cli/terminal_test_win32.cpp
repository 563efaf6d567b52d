/*
 * Asks the Windows C runtime, whose _isatty promises nonzero, not 1.
 */
#include <io.h>

#include "cli/terminal_test.h"

namespace pelorin::cli {

bool isTerminal(std::FILE* stream) {
    return ::_isatty(::_fileno(stream)) != 0;
}

}  // namespace pelorin::cli
