#pragma once

#include <string>

#include "platform/native_text.h"

namespace pelorin {

// A path or argument in native form as UTF-8, for messages and for the option parser. Never
// throws: on Windows a UTF-16 unit that is no character (a lone surrogate, which NTFS names may
// hold) becomes U+FFFD; elsewhere the native bytes are kept as they are, as the terminal shows
// them.
std::string utf8Text(const NativeText& text);

}  // namespace pelorin
