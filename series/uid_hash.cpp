/*
 * Turns a UID into one 64-bit number, from which both the shard choice and the name text are
 * taken, so a UID keeps its shard and its digits however it is padded.
 */
#include "series/uid_hash.h"

#include <algorithm>

#include "dicom/value_padding.h"
#include "platform/fnv1a_hash.h"
#include "platform/hex_digits.h"

namespace pelorin {

std::uint64_t uidHash(std::string_view uid) {
    Fnv1aHash fnv;
    fnv.mix(withoutPaddingView(uid));
    std::uint64_t hash = fnv.value();
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ull;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBull;
    return hash ^ (hash >> 31);
}

std::uint32_t shardOf(std::string_view uid, std::uint32_t shardCount) {
    // A count of 0 or 1 gives shard 0 without hashing, so the modulo cannot divide by zero.
    return shardCount <= 1 ? 0 : static_cast<std::uint32_t>(uidHash(uid) % shardCount);
}

std::string uidHashText(std::string_view uid) {
    return hashText(uidHash(uid), 12);
}

std::string hashText(std::uint64_t hash, std::size_t digits) {
    // The cap at 16 keeps the shift in the loop from wrapping: it is 60 for the first digit and 0
    // for the sixteenth.
    std::string text(std::min<std::size_t>(digits, 16), '0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = hexDigit(hash >> (60 - 4 * i));
    }
    return text;
}

}  // namespace pelorin
