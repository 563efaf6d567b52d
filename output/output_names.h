#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelorin {

// "0001.raw" for slice 1: at least four digits, never cut ("10000.raw").
std::string rawSliceSuffix(std::uint64_t sliceNumber);

// ".vol" or ".vif" for a run number of 0 or less; "_12.vol" for run 12.
std::string volumeSuffix(std::int64_t runNumber, std::string_view extension);

}  // namespace pelorin
