#pragma once

#include <cstdint>
#include <string>

#include "output/written_file.h"

namespace pelorin::cli {

// "wrote 2 files (688221 bytes, 672.1 KiB) in 0.004 s: scan.vol, scan.vif": the files written
// in the order they were finished, named without their folder; of more than five, only the
// first and the last: "wrote 300 files (...) in 0.412 s: scan0001.raw ... scan0300.raw".
std::string summaryLine(const WrittenFiles& files, double seconds);

// "672.1 KiB", "91 B": bytes in the largest unit of 1024 that keeps a whole number before the
// point.
std::string readableSize(std::uint64_t bytes);

}  // namespace pelorin::cli
