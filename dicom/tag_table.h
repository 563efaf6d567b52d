#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dicom/decode_warnings.h"
#include "dicom/value_decoders.h"

namespace pelorin {

constexpr std::uint32_t makeTag(std::uint16_t group, std::uint16_t element) {
    return (std::uint32_t{group} << 16) | element;
}

// The presence bit of an entry whose decoder keeps its presence itself, in a field of its own
// (SliceDimensions), instead of a bit of the header's presence word.
inline constexpr int kOwnPresence = -1;

// One attribute that the reader decodes into a SliceHeader.
struct TagEntry {
    std::uint32_t tag;
    ValueDecoder decode;
    int presenceBit;  // or kOwnPresence
    // The warning counted when the value cannot be split; none where it always can.
    std::optional<DecodeWarning> warning;
};

// The entry for a top-level element's tag, or null when the tag is not decoded.
const TagEntry* findTagEntry(std::uint32_t tag);

// Every entry, sorted by tag.
std::span<const TagEntry> tagTable();

}  // namespace pelorin
