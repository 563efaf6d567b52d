// The walk of an encapsulated Pixel Data value into frames: each way of telling frames apart,
// and every lie of a value about its items, in values built item by item.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/fragment_walk.h"
#include "pixels/frame_failure.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"

namespace pelorin {
namespace {

using test::u32;

// (FFFE,E000) Item, its length and its bytes.
std::string item(const std::string& bytes) {
    // The tag is little endian and holds a zero byte, so its length of 4 is given; without it the
    // string would stop after two bytes. An item of 4 bytes takes 12 in all: tag, length and
    // bytes.
    return std::string("\xFE\xFF\x00\xE0", 4) + u32(static_cast<std::uint32_t>(bytes.size())) +
           bytes;
}
// (FFFE,E0DD) Sequence Delimitation, length 0.
const std::string kEnd = std::string("\xFE\xFF\xDD\xE0", 4) + std::string(4, '\0');

// An empty list still makes an item, of length 0 and 8 bytes in all, which is how a value says
// that it has no offsets. {0, 24} makes one of 16 bytes.
std::string table(const std::vector<std::uint32_t>& offsets) {
    std::string bytes;
    for (const std::uint32_t offset : offsets) {
        bytes += u32(offset);
    }
    return item(bytes);
}

// A fragment of a JPEG stream: "\xFF\xD8" begins a frame; any other first byte continues one.
const std::string kStart =
    "\xFF\xD8"
    "ab";
// As long as kStart on purpose: fragment() counts on 4 bytes for each fragment, so changing the
// length of either breaks the expected spans.
const std::string kMore = "cdef";

// The walk gets this as its test for the start of a frame. A fragment shorter than two bytes, an
// empty one too, never counts as a start.
bool startsWithSoi(std::string_view fragment) {
    return fragment.starts_with("\xFF\xD8");
}

// Where fragment k (from 0) of equal fragments of 4 bytes lies, after an offset table of
// `tableBytes`.
FragmentSpan fragment(std::size_t k, std::size_t tableBytes = 0) {
    // The span points at the fragment's bytes, past its item header, counted from the start of the
    // value. After a table of two offsets, fragment(2, 8) lies at 8 + 8 + 8 + 24 = 48.
    return {8 + tableBytes + 8 + 12 * k, 4};
}

struct WalkCase {
    const char* name;
    std::string value;
    std::uint32_t frames;
    // Counted, as in the basic table, from the item header of the first fragment, so 12 is the
    // second fragment of 4 bytes. They are passed beside the value, and an empty list means there
    // are none.
    std::vector<std::uint64_t> extendedOffsets;
    // One list of spans for each frame, in order; left empty in the cases that fail, where it is
    // not compared.
    FrameFragments expected;
    const char* failure;  // the start of the reason, where it fails
};

// Shows a failed case by its name, instead of the raw bytes of its value.
void PrintTo(const WalkCase& c, std::ostream* out) {
    *out << c.name;
}

class FragmentWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(FragmentWalk, FindsEachFramesFragmentsOrSaysWhatIsWrong) {
    const WalkCase& c = GetParam();
    // A null failure marks a case that must succeed, and only then is expected looked at.
    if (c.failure == nullptr) {
        EXPECT_EQ(walkFragments(c.value, c.frames, c.extendedOffsets, startsWithSoi), c.expected);
        return;
    }
    try {
        walkFragments(c.value, c.frames, c.extendedOffsets, startsWithSoi);
        ADD_FAILURE() << "no failure, expected: " << c.failure;
    } catch (const FrameFailure& failure) {
        // Only the start is compared, so a case may leave out the rest of a long reason, but the
        // numbers it does give must match.
        EXPECT_TRUE(std::string(failure.what()).starts_with(c.failure)) << failure.what();
    }
}

// The strings above must stay defined before this table, since globals of one file are initialized
// in order. The two cases with usable offsets hold only kMore, so that no start marker can help.
// Where markers decide, starts at fragments 0 and 2 give frame 1 fragments 0 and 1, and frame 2
// the last. The length 0xFFFFFFF0 is chosen near the limit: added to the fragment's offset of 16
// in 32 bits it would wrap to 0 and seem to fit.
const WalkCase kWalks[] = {
    {"one frame takes every fragment",
     table({}) + item(kStart) + item(kMore) + item(kMore) + kEnd,
     1,
     {},
     {{fragment(0), fragment(1), fragment(2)}},
     nullptr},
    {"one fragment per frame without a table",
     table({}) + item(kStart) + item(kStart) + kEnd,
     2,
     {},
     {{fragment(0)}, {fragment(1)}},
     nullptr},
    {"the offset table tells frames over several fragments",
     table({0, 24}) + item(kMore) + item(kMore) + item(kMore) + kEnd,
     2,
     {},
     {{fragment(0, 8), fragment(1, 8)}, {fragment(2, 8)}},
     nullptr},
    {"start markers tell frames apart without a table",
     table({}) + item(kStart) + item(kMore) + item(kStart) + kEnd,
     2,
     {},
     {{fragment(0), fragment(1)}, {fragment(2)}},
     nullptr},
    {"an extended offset table tells them where the basic one is empty",
     table({}) + item(kMore) + item(kMore) + item(kMore) + kEnd,
     2,
     {0, 12},
     {{fragment(0)}, {fragment(1), fragment(2)}},
     nullptr},
    {"an empty fragment is one of the frame",
     table({}) + item(kStart) + item("") + kEnd,
     1,
     {},
     {{fragment(0), {8 + 12 + 8, 0}}},
     nullptr},
    {"a value without its end",
     table({}) + item(kStart),
     1,
     {},
     {},
     "the Pixel Data value ends without its Sequence Delimitation (FFFE,E0DD)"},
    {"a value cut inside an item header",
     table({}) + item(kStart) + "\xFE\xFF",
     1,
     {},
     {},
     "the Pixel Data value is cut short inside an item's header at offset 20"},
    {"a fragment past the end",
     table({}) + item(kStart).substr(0, 10),
     1,
     {},
     {},
     "a fragment of 4 bytes runs past the end of the file at offset 8"},
    {"a fragment length of nearly 4 GiB",
     table({}) + std::string("\xFE\xFF\x00\xE0", 4) + u32(0xFFFFFFF0u) + kStart + kEnd,
     1,
     {},
     {},
     "a fragment of 4294967280 bytes runs past the end of the file"},
    {"an element where an item belongs",
     table({}) + std::string("\xE0\x7F\x10\x00", 4) + u32(4) + kStart + kEnd,
     1,
     {},
     {},
     "no Item tag (FFFE,E000) where a fragment should begin at offset 8"},
    {"no offset table", kEnd, 1, {}, {}, "the Pixel Data value holds no Basic Offset Table item"},
    {"no fragment", table({}) + kEnd, 1, {}, {}, "the Pixel Data value holds no fragment"},
    {"a table of fewer frames than the header's",
     table({0}) + item(kStart) + item(kStart) + kEnd,
     2,
     {},
     {},
     "the Basic Offset Table lists 1 frames, not the 2 frames of Number of Frames (0028,0008)"},
    {"a table of a part of an offset",
     item("abcdef") + item(kStart) + kEnd,
     1,
     {},
     {},
     "the Basic Offset Table lists 1 frames and a part"},
    {"a table offset where no fragment begins",
     table({0, 5}) + item(kStart) + item(kStart) + kEnd,
     2,
     {},
     {},
     "the Basic Offset Table gives frame 2 an offset of 5, where no fragment begins"},
    {"a first table offset other than 0",
     table({12}) + item(kStart) + kEnd,
     1,
     {},
     {},
     "the Basic Offset Table gives frame 1 an offset of 12"},
    {"fewer fragments than frames",
     table({}) + item(kStart) + item(kStart) + kEnd,
     3,
     {},
     {},
     "the Pixel Data value holds 2 fragments, too few for the 3 frames"},
    {"start markers that make other than the frames",
     table({}) + item(kStart) + item(kMore) + item(kMore) + kEnd,
     2,
     {},
     {},
     "the 3 fragments of the Pixel Data value make 1 frames, not the 2 frames"},
    {"an extended table of other than the frames",
     table({}) + item(kStart) + item(kStart) + kEnd,
     2,
     {0},
     {},
     "the Extended Offset Table (7FE0,0001) lists 1 frames, not the 2 frames"},
};

// A new case needs only a new entry in kWalks; ValuesIn runs the test once for each.
INSTANTIATE_TEST_SUITE_P(Values, FragmentWalk, testing::ValuesIn(kWalks), test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
