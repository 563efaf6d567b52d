#pragma once

#include <string>

#include "job/conversion_host.h"
#include "window/volume_refusal.h"

namespace pelorin {

// The window's own words for a failure of the job: the message box's UTF-8 text and caption.
struct FailureTexts {
    const char* text;
    const char* caption;
};

FailureTexts failureTexts(FailureKind kind);

// The window's words for a series it makes no volume of: the text names the orientations.
struct RefusalTexts {
    std::string text;
    const char* caption;
};

RefusalTexts refusalTexts(const VolumeRefusal& refusal);

}  // namespace pelorin
