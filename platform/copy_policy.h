#pragma once

namespace pelorin {

// Whether the writers copy slices on several threads unless told otherwise: where the platform
// writes at offsets, but not on Windows, whose window runs every conversion on one thread.
bool copiesInParallelByDefault();

}  // namespace pelorin
