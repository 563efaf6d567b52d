#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelorin {

// A 64-bit hash of a UID that is the same on every machine and platform, so that separate
// processes agree on names and shards without talking to each other: FNV-1a over the UID's
// bytes without the zero bytes and spaces that pad it, then the finaliser of splitmix64, which
// spreads FNV-1a's weak low bits over all 64 (shardOf takes them modulo a small number).
std::uint64_t uidHash(std::string_view uid);

// The shard, 0 to shardCount - 1, of a series: uidHash(uid) modulo shardCount (at least 1).
std::uint32_t shardOf(std::string_view uid, std::uint32_t shardCount);

// Twelve lowercase hexadecimal digits, the top 48 bits of uidHash: short enough for a file name,
// long enough that a collision among a few thousand series of one date, number and modality is
// about one in ten million.
std::string uidHashText(std::string_view uid);

// The top `digits` hexadecimal digits (at most 16) of a 64-bit hash, lowercase.
std::string hashText(std::uint64_t hash, std::size_t digits);

}  // namespace pelorin
