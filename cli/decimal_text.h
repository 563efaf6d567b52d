#pragma once

#include <string>

namespace pelorin::cli {

// `value` with `decimals` digits after a full stop, in any locale: decimalText(2.0 / 3, 3) is
// "0.667".
std::string decimalText(double value, int decimals);

}  // namespace pelorin::cli
