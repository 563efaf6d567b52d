// A tag as messages show it.
#include <gtest/gtest.h>

#include "dicom/tag_text.h"

namespace pelorin {
namespace {

TEST(TagText, IsHexadecimalInFourDigits) {
    EXPECT_EQ(tagText(0x0028, 0x0010), "(0028,0010)");
    EXPECT_EQ(tagText(0x7FE0, 0x0010), "(7FE0,0010)");
    EXPECT_EQ(tagText(0, 0xE0DD), "(0000,E0DD)");
}

}  // namespace
}  // namespace pelorin
