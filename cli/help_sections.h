#pragma once

#include <string_view>

namespace pelorin::cli::help {

// The prose of pelorin-convert's --help, section by section, in the order it is shown; the
// options' list (describeOptions) stands between kConversion and kConsole. Each section ends
// with the empty line that parts it from the next, but the last.

// How the program is called, one line per action.
extern const std::string_view kUsage;
// What a conversion of one folder reads and writes.
extern const std::string_view kConversion;
// What a conversion says on the console as it runs and when it is done.
extern const std::string_view kConsole;
// The warnings said before a conversion.
extern const std::string_view kWarnings;
// What is refused unless --as-stored is given.
extern const std::string_view kRefusals;
// What --info prints.
extern const std::string_view kInfo;
// How --batch converts a tree, and --index.
extern const std::string_view kBatch;
// The exit statuses.
extern const std::string_view kExitStatus;
// The messages on standard error.
extern const std::string_view kMessages;

}  // namespace pelorin::cli::help
