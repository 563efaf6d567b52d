// Looking up the tags the reader decodes.
#include <gtest/gtest.h>

#include <cstdint>

#include "dicom/tag_table.h"

namespace pelorin {
namespace {

TEST(TagTable, FindsEachOfItsEntriesAndNoOtherTag) {
    for (const TagEntry& entry : tagTable()) {
        EXPECT_EQ(findTagEntry(entry.tag), &entry) << std::hex << entry.tag;
    }
    // Every element number of the groups that hold the table's tags, and of a few that hold
    // none: a tag is found only as itself.
    std::size_t found = 0;
    for (const std::uint16_t group :
         {0x0002, 0x0008, 0x0010, 0x0018, 0x0019, 0x0020, 0x0028, 0x0054, 0x0009, 0x7FE0, 0xFFFE}) {
        for (std::uint32_t element = 0; element <= 0xFFFF; ++element) {
            const std::uint32_t tag = makeTag(group, static_cast<std::uint16_t>(element));
            if (const TagEntry* entry = findTagEntry(tag)) {
                EXPECT_EQ(entry->tag, tag) << std::hex << tag;
                ++found;
            }
        }
    }
    EXPECT_EQ(found, tagTable().size());
}

}  // namespace
}  // namespace pelorin
