#pragma once

#include "platform/utf8_text.h"

namespace pelorin::cli {

using pelorin::utf8Text;

}  // namespace pelorin::cli
