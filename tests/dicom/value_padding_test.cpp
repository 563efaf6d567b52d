// What a value keeps when the padding after it goes.
#include <gtest/gtest.h>

#include <string>

#include "dicom/value_padding.h"

namespace pelorin {
namespace {

// Trailing spaces and NULs go in any mixture, while leading spaces and inner NULs stay, and both
// functions must agree; values holding a NUL are built with an explicit length, because a plain
// literal would end there.
TEST(ValuePadding, GoesFromTheEndOnly) {
    const struct {
        std::string value;
        std::string bare;
    } cases[] = {
        {std::string("1.2.840.10008.1.2.1\0", 20), "1.2.840.10008.1.2.1"},
        {"MR ", "MR"},
        {std::string("A \0 \0", 5), "A"},
        {" MR", " MR"},
        {std::string("1.2\0.3", 6), std::string("1.2\0.3", 6)},
        {std::string("  \0", 3), ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutPaddingView(c.value), c.bare) << c.value;
        EXPECT_EQ(withoutPadding(c.value), c.bare) << c.value;
    }
}

}  // namespace
}  // namespace pelorin
