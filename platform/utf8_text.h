#pragma once

#include <string>

#include "platform/native_text.h"

namespace pelorin {

// A path, a name or an argument in native form as UTF-8, for messages and for the option parser.
// Never throws: on Windows a UTF-16 unit that is no character (a lone surrogate, which NTFS names
// may hold) becomes U+FFFD, so that a message is text a console shows; elsewhere the native bytes
// are kept as they are, as the terminal shows them.
std::string utf8Text(const NativeText& text);

}  // namespace pelorin
