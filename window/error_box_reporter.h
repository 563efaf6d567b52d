#pragma once

#include <exception>

#include "job/conversion_host.h"
#include "window/volume_refusal.h"

namespace pelorin {

// Shows each failure of a conversion in a message box with the error icon and an OK button.
// The box has no owner, as the main window's controls stay disabled until the job returns.
class ErrorBoxReporter final : public ErrorReporter {
  public:
    void reportError(const ConversionFailure& failure) override;
    // A series the window makes no volume of, before anything is written.
    void reportRefusal(const VolumeRefusal& refusal);
    // A failure the job has no report for, shown with its own text under the program's name.
    void reportUnexpected(const std::exception& failure);
};

}  // namespace pelorin
