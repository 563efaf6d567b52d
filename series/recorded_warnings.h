#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "dicom/decode_warnings.h"

namespace pelorin {

// How often one warning of the header walk arose in a file, as a slice record keeps it: up to
// 255, the count of a file that counted more. A batch asks only whether a file counted any, and
// a record per slice of a whole archive keeps every byte it can.
class RecordedCount {
  public:
    RecordedCount() = default;
    // Implicit both ways, so that a header's counts and a record's are copied into each other.
    RecordedCount(std::uint64_t count)
        : value_(static_cast<std::uint8_t>(std::min<std::uint64_t>(count, kMost))) {}
    operator std::uint32_t() const { return value_; }
    friend bool operator==(RecordedCount, RecordedCount) = default;

    static constexpr std::uint8_t kMost = std::numeric_limits<std::uint8_t>::max();

  private:
    std::uint8_t value_ = 0;
};

// DecodeWarningCounts as a record keeps them.
using RecordedWarnings = std::array<RecordedCount, kDecodeWarningKinds>;

}  // namespace pelorin
