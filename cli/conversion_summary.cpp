#include "cli/conversion_summary.h"

#include <array>
#include <charconv>

namespace pelorin::cli {

namespace {

std::string fixed(double value, int decimals) {
    char text[64];
    const auto r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, r.ptr);
}

std::string readableSize(std::uint64_t bytes) {
    static constexpr std::array<const char*, 5> kUnits = {"B", "KiB", "MiB", "GiB", "TiB"};
    double size = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    return unit == 0 ? std::to_string(bytes) + " B" : fixed(size, 1) + " " + kUnits[unit];
}

}  // namespace

std::string summaryLine(std::uint64_t files, std::uint64_t bytes, double seconds) {
    return "wrote " + std::to_string(files) + (files == 1 ? " file (" : " files (") +
           std::to_string(bytes) + " bytes, " + readableSize(bytes) + ") in " + fixed(seconds, 3) +
           " s";
}

}  // namespace pelorin::cli
