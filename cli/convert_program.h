#pragma once

#include <span>

#include "batch/batch_run.h"
#include "platform/native_text.h"

namespace pelorin::cli {

// pelorin-convert from its arguments (its own name first, in the platform's own form) to its
// exit status. The entry points of convert_entry_posix.cpp and convert_entry_win32.cpp call it;
// a batch takes what `batchHost` sets beyond the options (batch_command.h).
int runConvertProgram(std::span<const NativeText> arguments, const BatchOptions& batchHost = {});

}  // namespace pelorin::cli
