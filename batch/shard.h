#pragma once

#include <cstdint>

namespace pelorin {

// Shard `index` of `count` (0 <= index < count): the series whose shardOf is `index`.
struct Shard {
    std::uint32_t index = 0;
    std::uint32_t count = 1;
};

}  // namespace pelorin
