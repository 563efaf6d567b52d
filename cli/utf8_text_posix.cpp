/*
 * Returns native text as it stands, with no conversion or check.
 */
#include "cli/utf8_text.h"

namespace pelorin::cli {

std::string utf8Text(const NativeText& text) {
    return text;
}

}  // namespace pelorin::cli
