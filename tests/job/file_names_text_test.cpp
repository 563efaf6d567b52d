// The files a message names.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "job/file_names_text.h"

namespace pelorin {
namespace {

// At most three names are given, without their folders, and the rest are counted: five files leave
// "and 2 more".
TEST(NameList, NamesTheFirstFewOrAll) {
    const std::vector<std::filesystem::path> files = {"a/1.dcm", "a/2.dcm", "a/3.dcm", "a/4.dcm",
                                                      "a/5.dcm"};
    EXPECT_EQ(nameList(files, false), "1.dcm, 2.dcm, 3.dcm and 2 more");
    EXPECT_EQ(nameList(files, true), "1.dcm, 2.dcm, 3.dcm, 4.dcm, 5.dcm");
    // Exactly three files is the boundary: no count follows the names.
    EXPECT_EQ(nameList({files.begin(), files.begin() + 3}, false), "1.dcm, 2.dcm, 3.dcm");
}

}  // namespace
}  // namespace pelorin
