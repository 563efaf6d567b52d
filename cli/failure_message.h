#pragma once

#include <string>
#include <vector>

#include "job/conversion_host.h"
#include "output/output_path.h"

namespace pelorin::cli {

// The terminal's line for a failure of the job: "pelorin-convert: " and what went wrong, naming
// the folder or the file.
std::string failureMessage(const ConversionFailure& failure, const NativeText& inputFolder);

// Keeps the job's reports until the progress bar is done with the terminal.
class CollectedFailures final : public ErrorReporter {
  public:
    void reportError(const ConversionFailure& failure) override { failures.push_back(failure); }
    std::vector<ConversionFailure> failures;
};

}  // namespace pelorin::cli
