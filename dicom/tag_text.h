#pragma once

#include <cstdint>
#include <string>

namespace pelorin {

// A tag as the converter shows it: "(0028,0010)", group and element in four hexadecimal digits.
std::string tagText(std::uint16_t group, std::uint16_t element);

}  // namespace pelorin
