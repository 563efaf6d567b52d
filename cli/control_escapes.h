#pragma once

#include <string>
#include <string_view>

namespace pelorin::cli {

// `text` as a terminal is to show it, for a line that may carry a file or folder name, a UID or
// a description: a newline, tab and carriage return become "\n", "\t" and "\r", every other
// control byte (C0, DEL), the C1 controls U+0080 to U+009F and every byte that is no part of a
// UTF-8 character become "\xNN" (two lower-case hex digits, each byte of a C1 control on its
// own), so that no such text starts a line of its own or drives the terminal. Everything else,
// backslashes included, stays byte for byte.
std::string escapeControls(std::string_view text);

}  // namespace pelorin::cli
