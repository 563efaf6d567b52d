#include "platform/utf8_text.h"

namespace pelorin {

std::string utf8Text(NativeTextView text) {
    return std::string(text);
}

}  // namespace pelorin
