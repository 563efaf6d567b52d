/*
 * Takes any nonzero answer, since _isatty promises no particular value.
 */
#include <io.h>

#include "platform/is_terminal.h"

namespace pelorin {

bool isTerminal(std::FILE* stream) {
    return ::_isatty(::_fileno(stream)) != 0;
}

}  // namespace pelorin
