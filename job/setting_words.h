#pragma once

#include <optional>
#include <string_view>

#include "job/conversion_job.h"
#include "output/detached_header.h"

namespace pelorin {

// The words by which a conversion's settings are named, on the command line and in a batch's
// record of the settings its files were made with.

// "raw", "volume", "filled", "runs" or their codes "0" to "3".
std::optional<ConversionMode> modeNamed(std::string_view name);
// The word of a mode ("raw"); "none" for a code that converts nothing.
std::string_view modeWord(ConversionMode mode);

// "nrrd" or "mhd".
std::optional<HeaderFormat> headerFormatNamed(std::string_view name);
std::string_view headerFormatWord(HeaderFormat format);

}  // namespace pelorin
