/*
 * Builds the one-line report of a finished conversion from the list of written files and the time
 * taken. The byte total is added up here from the files' own sizes, and the names follow the order
 * of the list.
 */
#include "cli/conversion_summary.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "cli/decimal_text.h"
#include "platform/utf8_text.h"

namespace pelorin::cli {

namespace {

// Up to this many files are all named.
constexpr std::size_t kNamedFiles = 5;

std::string nameOf(const WrittenFile& file) {
    return utf8Text(file.path.filename().native());
}

std::string namesOf(const WrittenFiles& files) {
    if (files.empty()) {
        return "";
    }
    // Six files a to f give ": a ... f"; five are listed one by one.
    if (files.size() > kNamedFiles) {
        return ": " + nameOf(files.front()) + " ... " + nameOf(files.back());
    }
    std::string names = ": " + nameOf(files.front());
    for (std::size_t i = 1; i < files.size(); ++i) {
        names += ", " + nameOf(files[i]);
    }
    return names;
}

}  // namespace

std::string readableSize(std::uint64_t bytes) {
    static constexpr std::array<const char*, 5> kUnits = {"B", "KiB", "MiB", "GiB", "TiB"};
    double size = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 688221 bytes are divided once, to 672.09, and read "672.1 KiB". The second test stops at
    // TiB, so `unit` stays a valid index however large the size.
    while (size >= 1024 && unit + 1 < kUnits.size()) {
        size /= 1024;
        ++unit;
    }
    return unit == 0 ? std::to_string(bytes) + " B" : decimalText(size, 1) + " " + kUnits[unit];
}

std::string summaryLine(const WrittenFiles& files, double seconds) {
    std::uint64_t bytes = 0;
    for (const WrittenFile& file : files) {
        bytes += file.bytes;
    }
    return "wrote " + std::to_string(files.size()) + (files.size() == 1 ? " file (" : " files (") +
           std::to_string(bytes) + " bytes, " + readableSize(bytes) + ") in " +
           decimalText(seconds, 3) + " s" + namesOf(files);
}

}  // namespace pelorin::cli
