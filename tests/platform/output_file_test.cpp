// Parts written together land as the writes of each would leave them: in order, none lost, empty
// ones and more parts than one call of the system takes among them.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

struct PartsCase {
    const char* name;
    std::vector<std::size_t> sizes;
};

class OutputFileParts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(OutputFileParts, LandInOrderAsSeparateWritesWould) {
    std::vector<std::string> parts;
    std::string expected;
    for (std::size_t i = 0; i < GetParam().sizes.size(); ++i) {
        parts.emplace_back(GetParam().sizes[i], static_cast<char>('a' + i % 26));
        expected += parts.back();
    }
    std::vector<std::span<const char>> spans(parts.begin(), parts.end());
    test::TempDir dir;
    OutputFile file(dir / "parts.bin");
    file.write("<", 1);
    file.writeParts(spans);
    file.write(">", 1);
    file.close();
    EXPECT_EQ(file.bytesWritten(), expected.size() + 2);
    EXPECT_EQ(test::readFile(dir / "parts.bin"), "<" + expected + ">");
}

std::vector<std::size_t> manySizes() {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < 150; ++i) {
        sizes.push_back(i % 7 == 0 ? 0 : 1 + i * 37 % 5000);
    }
    return sizes;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, OutputFileParts,
    ::testing::Values(PartsCase{"None", {}}, PartsCase{"OnlyEmpty", {0, 0, 0}},
                      PartsCase{"Eight", {32768, 32768, 32768, 32768, 32768, 32768, 32768, 32768}},
                      PartsCase{"ManyWithEmptyOnes", manySizes()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
