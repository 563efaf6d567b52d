#include "series/uid_hash.h"

namespace pelorin {

std::uint64_t uidHash(std::string_view uid) {
    while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) {
        uid.remove_suffix(1);
    }
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : uid) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001B3ull;
    }
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ull;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBull;
    return hash ^ (hash >> 31);
}

std::uint32_t shardOf(std::string_view uid, std::uint32_t shardCount) {
    return shardCount <= 1 ? 0 : static_cast<std::uint32_t>(uidHash(uid) % shardCount);
}

std::string uidHashText(std::string_view uid) {
    constexpr char kDigits[] = "0123456789abcdef";
    const std::uint64_t hash = uidHash(uid);
    std::string text(12, '0');
    for (int i = 0; i < 12; ++i) {
        text[static_cast<std::size_t>(i)] = kDigits[(hash >> (60 - 4 * i)) & 0xF];
    }
    return text;
}

}  // namespace pelorin
