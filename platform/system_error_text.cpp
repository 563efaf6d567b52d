/*
 * Copies strerror's text at once, as later calls may overwrite it.
 */
#include "platform/system_error_text.h"

#include <cstring>

namespace pelorin {

std::string systemErrorText(int error) {
    return std::strerror(error);
}

}  // namespace pelorin
