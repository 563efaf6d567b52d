/*
 * Walks a big-endian data set from its first byte and reverses tags, lengths and binary values
 * where they lie. One element is handled at a time; a sequence goes to items, which comes back to
 * element for what each item holds, directly or through itemElements. Each step returns the offset
 * where the next begins. Numbers are swapped as they are read, so a field must be visited once
 * only: a second visit would turn it back.
 */
#include "dicom/big_endian_data_set.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "dicom/dicom_parser.h"
#include "dicom/element_encoding.h"
#include "dicom/element_failure.h"

namespace pelorin {

namespace {

using Kind = ReadFailureKind;

constexpr std::uint16_t kDelimiterGroup = 0xFFFE;
constexpr std::uint16_t kItem = 0xE000;
constexpr std::uint16_t kItemDelimitation = 0xE00D;
constexpr std::uint16_t kSequenceDelimitation = 0xE0DD;

class Transcoder {
  public:
    explicit Transcoder(std::string& bytes) : b_(bytes) {}

    void run() {
        std::size_t at = 0;
        while (at < b_.size() && !isDone_) {
            at = element(at, b_.size(), 0, true);
        }
    }

  private:
    [[noreturn]] void fail(Kind kind, std::size_t at) const {
        throw ElementFailure(ReadFailure{kind, group_, element_, at});
    }

    // Swaps each unit of `width` bytes of [at, at + count) in place.
    void swapUnits(std::size_t at, std::uint64_t count, std::size_t width) {
        // A rest shorter than one unit stays as it is: 5 bytes at width 2 become two swapped pairs
        // and an untouched fifth.
        for (std::uint64_t i = 0; i + width <= count; i += width) {
            std::reverse(b_.begin() + static_cast<std::ptrdiff_t>(at + i),
                         b_.begin() + static_cast<std::ptrdiff_t>(at + i + width));
        }
    }
    // Swaps a number in place and returns its value: 00 28 at width 2 becomes 28 00 and gives
    // 0x0028. The caller must have checked that the bytes exist.
    std::uint32_t readSwapped(std::size_t at, std::size_t width) {
        swapUnits(at, width, width);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i) {
            value |= std::uint32_t{static_cast<unsigned char>(b_[at + i])} << (8 * i);
        }
        return value;
    }

    static std::size_t unitOf(std::string_view vr) {
        static constexpr std::array<std::pair<std::string_view, std::size_t>, 14> kUnits = {{
            {"AT", 2},
            {"OW", 2},
            {"SS", 2},
            {"US", 2},
            {"FL", 4},
            {"OF", 4},
            {"OL", 4},
            {"SL", 4},
            {"UL", 4},
            {"FD", 8},
            {"OD", 8},
            {"OV", 8},
            {"SV", 8},
            {"UV", 8},
        }};
        for (const auto& [name, unit] : kUnits) {
            if (name == vr) {
                return unit;
            }
        }
        return 1;
    }

    // The items of a sequence (or the fragments of encapsulated pixel data) in [at, end), or up
    // to their Sequence Delimitation where `end` is unknown; returns where they end.
    std::size_t items(std::size_t at, std::size_t end, int depth, bool isUndefined,
                      bool areFragments) {
        // Depth is 0 for a top-level sequence, so kMaxSequenceDepth levels pass and the next one
        // fails; this bounds the recursion.
        if (depth >= kMaxSequenceDepth) {
            fail(Kind::kTooDeep, at);
        }
        while (isUndefined || at < end) {
            // `at` never exceeds `end` here, so the unsigned difference cannot wrap.
            if (end - at < 8) {
                fail(Kind::kTruncated, at);
            }
            const std::uint32_t group = readSwapped(at, 2);
            const std::uint32_t element = readSwapped(at + 2, 2);
            const std::uint32_t length = readSwapped(at + 4, 4);
            at += 8;
            if (group != kDelimiterGroup) {
                fail(Kind::kTagReadError, at - 8);
            }
            if (element == kSequenceDelimitation) {
                return at;
            }
            if (element != kItem) {
                continue;  // a stray Item Delimitation
            }
            // Fragments hold compressed bytes, not elements, so there is no Item Delimitation to
            // walk to; an undefined length there goes on to the length check instead.
            if (length == kUndefinedLength && !areFragments) {
                at = itemElements(at, end, depth);
                continue;
            }
            if (length > end - at) {
                fail(Kind::kLengthPastEnd, at - 8);
            }
            if (!areFragments) {
                const std::size_t itemEnd = at + length;
                while (at < itemEnd) {
                    at = this->element(at, itemEnd, depth + 1, false);
                }
            }
            at += areFragments ? length : 0;
        }
        return at;
    }

    // The elements of an item of undefined length, up to its Item Delimitation.
    std::size_t itemElements(std::size_t at, std::size_t end, int depth) {
        for (;;) {
            if (end - at < 8) {
                fail(Kind::kTruncated, at);
            }
            // Looks at the tag without swapping it, because element swaps the tag itself when this
            // is not the delimiter.
            const auto group = static_cast<std::uint16_t>(
                (std::uint32_t{static_cast<unsigned char>(b_[at])} << 8) |
                static_cast<unsigned char>(b_[at + 1]));
            const auto element = static_cast<std::uint16_t>(
                (std::uint32_t{static_cast<unsigned char>(b_[at + 2])} << 8) |
                static_cast<unsigned char>(b_[at + 3]));
            if (group == kDelimiterGroup && element == kItemDelimitation) {
                readSwapped(at, 2);
                readSwapped(at + 2, 2);
                readSwapped(at + 4, 4);
                return at + 8;
            }
            at = this->element(at, end, depth + 1, false);
        }
    }

    // One element at `at`, within [at, end); returns where the next begins.
    std::size_t element(std::size_t at, std::size_t end, int depth, bool isTopLevel) {
        if (end - at < 8) {
            fail(Kind::kTruncated, at);
        }
        const std::uint32_t group = readSwapped(at, 2);
        const std::uint32_t element = readSwapped(at + 2, 2);
        // Nested elements leave these fields alone, so a failure inside a sequence names the
        // top-level element that holds it.
        if (isTopLevel) {
            group_ = static_cast<std::uint16_t>(group);
            element_ = static_cast<std::uint16_t>(element);
        }
        if (group == kDelimiterGroup) {
            // A stray item or delimiter: a tag and a 4-byte length, stepped over.
            const std::uint32_t length = readSwapped(at + 4, 4);
            const std::size_t next = at + 8;
            // An item of known length is passed over with its content unswapped. For one of
            // undefined length just the header is passed, and its content is read as the elements
            // that follow.
            if (element == kItem && length != kUndefinedLength) {
                if (length > end - next) {
                    fail(Kind::kLengthPastEnd, at);
                }
                return next + length;
            }
            return next;
        }
        // The two VR letters are characters and keep their order; the view stays valid because the
        // string never changes size.
        const std::string_view vr(b_.data() + at + 4, 2);
        std::uint32_t length = 0;
        std::size_t value = 0;
        // The long form has 2 reserved bytes and a 4-byte length at offset 8; the short form has a
        // 2-byte length at offset 6, so its values hold at most 65535 bytes.
        if (isLongFormVr(vr)) {
            if (end - at < 12) {
                fail(Kind::kTruncated, at);
            }
            length = readSwapped(at + 8, 4);
            value = at + 12;
        } else {
            length = readSwapped(at + 6, 2);
            value = at + 8;
        }
        // Pixel Data inside a sequence, such as an icon's, does not end the run.
        const bool isPixelData = isTopLevel && group == 0x7FE0 && element == 0x0010;
        if (length == kUndefinedLength) {
            if (vr == "SQ" || vr == "UN") {
                return items(value, end, depth, true, false);
            }
            if (isPixelData) {
                isDone_ = true;
                return items(value, end, depth, true, true);
            }
            fail(Kind::kTagReadError, at);
        }
        if (length > end - value) {
            fail(Kind::kLengthPastEnd, at);
        }
        if (vr == "SQ") {
            // The declared length decides where the next element begins, so the offset that items
            // returns is not needed.
            items(value, value + length, depth, false, false);
        } else {
            // OW, Pixel Data's too, is a run of 16-bit words whatever Bits Allocated says.
            swapUnits(value, length, unitOf(vr));
            isDone_ = isDone_ || isPixelData;
        }
        return value + length;
    }

    std::string& b_;
    std::uint16_t group_ = 0;  // of the top-level element being read
    std::uint16_t element_ = 0;
    bool isDone_ = false;
};

}  // namespace

// A throw leaves the string swapped up to the point of failure, so it is then in neither byte
// order.
void bigEndianToLittleEndian(std::string& dataSet) {
    Transcoder(dataSet).run();
}

}  // namespace pelorin
