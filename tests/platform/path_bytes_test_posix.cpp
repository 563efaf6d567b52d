// POSIX names are bytes: every byte but "/" and zero survives as it is.
#include <gtest/gtest.h>

#include <string>

#include "platform/path_bytes.h"

namespace pelorin {
namespace {

TEST(PathBytes, KeepsEveryByteOfAPosixName) {
    std::string name;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '/') {
            name += static_cast<char>(byte);
        }
    }
    const std::string bytes = "dir/" + name;
    const auto path = pathFromBytes(bytes);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(path->native(), bytes);
    EXPECT_EQ(pathBytes(*path), bytes);
}

}  // namespace
}  // namespace pelorin
