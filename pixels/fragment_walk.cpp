/*
 * Finds where each frame's bytes lie in an encapsulated Pixel Data value, without copying or
 * decoding them. One pass reads the item headers up to the Sequence Delimitation and checks every
 * length; the first item is then the Basic Offset Table and the rest are fragments. The fragments
 * are grouped into frames by a table's offsets or, without one, by their number and their first
 * bytes. Broken input ends in a FrameFailure, so a result that is returned holds exactly `frames`
 * frames, each of at least one fragment.
 */
#include "pixels/fragment_walk.h"

#include <string>

#include "dicom/little_endian.h"
#include "pixels/frame_failure.h"

namespace pelorin {

namespace {

constexpr std::uint32_t kItem = 0xFFFEE000;
constexpr std::uint32_t kSequenceDelimitation = 0xFFFEE0DD;
// Four bytes of tag, then four of length.
constexpr std::uint64_t kItemHeader = 8;

// A tag as the walk reads it: group in the high half.
std::uint32_t tagAt(std::string_view bytes, std::uint64_t at) {
    // A tag is stored as two little-endian halves, group first, so one 32-bit read leaves the
    // group in the low half: FE FF 00 E0 reads as E000FFFE, and the swap makes it FFFEE000.
    const std::uint32_t raw = littleEndianU32(bytes, at);
    return (raw << 16) | (raw >> 16);
}

std::string at(std::uint64_t offset) {
    return " at offset " + std::to_string(offset) + " of the Pixel Data value";
}

struct Item {
    std::uint64_t tagAt = 0;  // where its tag begins
    std::uint32_t length = 0;
};

// The items of the value up to its Sequence Delimitation, each checked to lie within it.
std::vector<Item> readItems(std::string_view value) {
    std::vector<Item> items;
    std::uint64_t position = 0;
    for (;;) {
        // The length check below keeps `position` from passing the end, so this subtraction cannot
        // wrap. Nothing left at all means the delimiter is absent; one to seven bytes left mean a
        // cut header.
        if (value.size() - position < kItemHeader) {
            throw FrameFailure(position == value.size()
                                   ? "the Pixel Data value ends without its Sequence "
                                     "Delimitation (FFFE,E0DD)"
                                   : "the Pixel Data value is cut short inside an item's header" +
                                         at(position));
        }
        const std::uint32_t tag = tagAt(value, position);
        const std::uint32_t length = littleEndianU32(value, position + 4);
        // Whatever follows the delimiter is ignored, and its own length is not checked.
        if (tag == kSequenceDelimitation) {
            return items;
        }
        if (tag != kItem) {
            throw FrameFailure("no Item tag (FFFE,E000) where a fragment should begin" +
                               at(position));
        }
        // Compared by subtraction, which cannot wrap as at least a header's eight bytes are left
        // here.
        if (length > value.size() - position - kItemHeader) {
            throw FrameFailure("a fragment of " + std::to_string(length) +
                               " bytes runs past the end of the file" + at(position));
        }
        items.push_back({position, length});
        position += kItemHeader + length;
    }
}

// The span leaves out the item's header: a tag at 100 gives a span at 108.
FragmentSpan spanOf(const Item& item) {
    return {item.tagAt + kItemHeader, item.length};
}

// Frames starting at the fragments whose item tags lie at `offsets` (from the first fragment's
// item tag), each up to the next.
FrameFragments framesAtOffsets(const std::vector<Item>& fragments,
                               std::span<const std::uint64_t> offsets, const char* table) {
    FrameFragments frames;
    // Table offsets count from this tag, not from the start of the value. The caller must pass at
    // least one fragment.
    const std::uint64_t base = fragments.front().tagAt;
    std::size_t next = 0;
    for (std::size_t f = 0; f < offsets.size(); ++f) {
        while (next < fragments.size() && fragments[next].tagAt - base < offsets[f]) {
            ++next;
        }
        // An offset must hit an item tag exactly. Fragments of 100 and 50 bytes have their tags at
        // 0 and 108, so offsets 0 and 108 pass while 0 and 100 fail. Repeated or falling offsets
        // fail too, as `next` has already moved past them. A first offset other than 0 would leave
        // the leading fragments in no frame.
        if (next == fragments.size() || fragments[next].tagAt - base != offsets[f] ||
            (f == 0 && offsets[f] != 0)) {
            throw FrameFailure(std::string("the ") + table + " gives frame " +
                               std::to_string(f + 1) + " an offset of " +
                               std::to_string(offsets[f]) + ", where no fragment begins");
        }
        frames.emplace_back();
        frames.back().push_back(spanOf(fragments[next++]));
        // The last frame has no next offset to stop at and takes all the fragments that remain.
        const std::uint64_t end = f + 1 < offsets.size() ? offsets[f + 1] : UINT64_MAX;
        while (next < fragments.size() && fragments[next].tagAt - base < end) {
            frames.back().push_back(spanOf(fragments[next++]));
        }
    }
    return frames;
}

std::string framesOfHeader(std::uint32_t frames) {
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames") +
           " of Number of Frames (0028,0008)";
}

}  // namespace

FrameFragments walkFragments(std::string_view value, std::uint32_t frames,
                             std::span<const std::uint64_t> extendedOffsets,
                             bool (*isFrameStart)(std::string_view fragment)) {
    std::vector<Item> items = readItems(value);
    // The first item counts as the table even when it is empty, so a single fragment already needs
    // two items.
    if (items.size() < 2) {
        throw FrameFailure(items.empty() ? "the Pixel Data value holds no Basic Offset Table item"
                                         : "the Pixel Data value holds no fragment");
    }
    // A copy, as `items` is cleared below.
    const Item table = items.front();
    const std::vector<Item> fragments(items.begin() + 1, items.end());
    items.clear();

    if (!extendedOffsets.empty()) {
        if (extendedOffsets.size() != frames) {
            throw FrameFailure("the Extended Offset Table (7FE0,0001) lists " +
                               std::to_string(extendedOffsets.size()) + " frames, not the " +
                               framesOfHeader(frames));
        }
        return framesAtOffsets(fragments, extendedOffsets, "Extended Offset Table (7FE0,0001)");
    }
    if (table.length != 0) {
        // Entries are four bytes each, so 3 frames need a length of 12. This match also keeps the
        // reads below inside the table item, whose extent readItems has checked.
        if (table.length % 4 != 0 || table.length / 4 != frames) {
            throw FrameFailure("the Basic Offset Table lists " + std::to_string(table.length / 4) +
                               (table.length % 4 != 0 ? " frames and a part" : " frames") +
                               ", not the " + framesOfHeader(frames));
        }
        std::vector<std::uint64_t> offsets;
        offsets.reserve(frames);
        for (std::uint32_t f = 0; f < frames; ++f) {
            // Widening `f` first keeps the product from wrapping at 32 bits.
            offsets.push_back(
                littleEndianU32(value, table.tagAt + kItemHeader + 4 * std::uint64_t{f}));
        }
        return framesAtOffsets(fragments, offsets, "Basic Offset Table");
    }
    FrameFragments found;
    if (frames == 1) {
        found.emplace_back();
        for (const Item& fragment : fragments) {
            found.back().push_back(spanOf(fragment));
        }
        return found;
    }
    // Each fragment goes to one frame only, so fewer fragments than frames cannot be shared out.
    if (fragments.size() < frames) {
        throw FrameFailure("the Pixel Data value holds " + std::to_string(fragments.size()) +
                           " fragments, too few for the " + framesOfHeader(frames));
    }
    for (const Item& fragment : fragments) {
        // The first fragment opens a frame whatever its bytes are. With 5 fragments for 2 frames
        // and start markers on the first and fourth, the frames get 3 and 2 fragments. Without
        // `isFrameStart` they all gather in one frame, which the count below refuses.
        const bool starts =
            fragments.size() == frames || found.empty() ||
            (isFrameStart != nullptr &&
             isFrameStart(value.substr(fragment.tagAt + kItemHeader, fragment.length)));
        if (starts) {
            found.emplace_back();
        }
        found.back().push_back(spanOf(fragment));
    }
    if (found.size() != frames) {
        throw FrameFailure(
            "the " + std::to_string(fragments.size()) + " fragments of the Pixel Data value make " +
            std::to_string(found.size()) + " frames, not the " + framesOfHeader(frames));
    }
    return found;
}

}  // namespace pelorin
