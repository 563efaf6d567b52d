#pragma once

#include "job/conversion_host.h"

namespace pelorin {

// The window's own words for a failure of the job: the message box's UTF-8 text and caption.
struct FailureTexts {
    const char* text;
    const char* caption;
};

FailureTexts failureTexts(FailureKind kind);

}  // namespace pelorin
