#pragma once

#include <cstdint>
#include <string_view>

namespace pelorin {

// The 64-bit FNV-1a hash of the bytes mixed in so far: the same on every machine and platform.
class Fnv1aHash {
  public:
    void mix(std::string_view bytes) {
        for (const char c : bytes) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

}  // namespace pelorin
