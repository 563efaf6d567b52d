#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// The C library's text for an errno value, as the output ports report it.
std::string systemErrorText(int error);

// The most bytes one write call is given: a single write moves at most about 2 GiB per call on
// Linux, and the Windows runtime counts in 32 bits; stay well below both.
inline constexpr std::uint64_t kLargestWrite = std::uint64_t{1} << 30;

}  // namespace pelorin
