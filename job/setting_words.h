#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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

// The words of kind k of image_kind::kSkipKinds: its word for --skip ("localizer"), and what a
// slice of it is called, one and several ("derived image", "derived images").
struct ImageKindWords {
    const char* option;
    const char* one;
    const char* many;
    const char* sign;  // what in the header makes a slice one
};
ImageKindWords imageKindWords(std::size_t kind);
// "localizer", "derived" or "secondary": the image_kind bits of that kind of kSkipKinds.
std::optional<std::uint8_t> skippedKindNamed(std::string_view name);
// The --skip words of the image_kind bits, in their order, between commas: "localizer,derived".
std::string skipWordsOf(std::uint8_t kinds);

}  // namespace pelorin
