#pragma once

#include <cstddef>
#include <vector>

namespace pelorin {

// `length` bytes at `data` as one zlib stream (RFC 1950) at zlib's fastest level, compressed in
// parts of at least `partBytes` by a few threads at once: each part a run of deflate blocks that
// ends on a byte, primed with the 32 KiB before it, so that any inflater reads the parts as one
// stream. Empty where zlib fails.
std::vector<unsigned char> deflateInParts(const unsigned char* data, std::size_t length,
                                          std::size_t partBytes = std::size_t{64} << 10);

}  // namespace pelorin
