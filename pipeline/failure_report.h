#pragma once

#include <filesystem>
#include <string>

#include "pipeline/conversion_host.h"

namespace pelorin {

// The report of a failure of `kind` with the window's own text and caption; `file` names the
// folder or file concerned and `detail` the system's word on the cause, where there is one.
ConversionFailure failureReport(FailureKind kind, std::filesystem::path file = {},
                                std::string detail = {});

}  // namespace pelorin
