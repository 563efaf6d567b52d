/*
 * Derives shard numbers and name digits from one hash, so a change to any step of uidHash moves
 * series to other shards and alters the digits of uidHashText.
 */
#include "series/uid_hash.h"

#include <algorithm>

namespace pelorin {

std::uint64_t uidHash(std::string_view uid) {
    while (!uid.empty() && (uid.back() == '\0' || uid.back() == ' ')) {
        uid.remove_suffix(1);
    }
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (const char c : uid) {
        // Without the cast, a byte above 127 would sign-extend where char is signed and give
        // another hash there.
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
    return hashText(uidHash(uid), 12);
}

std::string hashText(std::uint64_t hash, std::size_t digits) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text(std::min<std::size_t>(digits, 16), '0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first digit comes from bits 60 to 63; with 12 digits the last shift is 60 - 4 * 11 =
        // 16.
        text[i] = kDigits[(hash >> (60 - 4 * i)) & 0xF];
    }
    return text;
}

}  // namespace pelorin
