#pragma once

#include <filesystem>
#include <string_view>

#include "platform/native_text.h"

namespace pelorin {

// The output base followed directly by an ASCII suffix ("0001.raw", ".vol", "_2.vif").
std::filesystem::path outputPath(const NativeText& outputBase, std::string_view asciiSuffix);

}  // namespace pelorin
