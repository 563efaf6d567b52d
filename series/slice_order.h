#pragma once

namespace pelorin {

// The order in which the slices of a series are converted: by Instance Number (the default), or
// by position along the slice normal (--order position).
enum class SliceOrder { InstanceNumber, Position };

}  // namespace pelorin
