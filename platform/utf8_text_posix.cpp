/*
 * Where native text already is bytes, returns it as it stands.
 */
#include "platform/utf8_text.h"

namespace pelorin {

std::string utf8Text(const NativeText& text) {
    return text;
}

}  // namespace pelorin
