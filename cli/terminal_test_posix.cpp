/*
 * Tells whether a C stream is a terminal, through POSIX isatty.
 */
#include <unistd.h>

#include "cli/terminal_test.h"

namespace pelorin::cli {

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) == 1;
}

}  // namespace pelorin::cli
