// A file's map holds its bytes as they are, and stays readable once the file is closed; an empty
// file, or one that could not be opened, gives no map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/mapped_file.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

TEST(MappedFile, HoldsTheFilesBytesAfterTheFileIsClosed) {
    // Sizes below, at and across pages, the last byte of each different from the others.
    for (const std::size_t size : {std::size_t{1}, std::size_t{4095}, std::size_t{4096},
                                   std::size_t{70001}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 131 + size) % 251);
        }
        test::TempDir dir;
        test::writeFile(dir / "data.bin", bytes);
        auto file = std::make_unique<InputFile>(dir / "data.bin");
        ASSERT_TRUE(file->isOpen());
        const MappedFile map(*file);
        file.reset();
        ASSERT_TRUE(map.isOpen());
        ASSERT_EQ(map.size(), size);
        EXPECT_EQ(std::string(map.data(), size), bytes);
    }
}

TEST(MappedFile, IsNotOpenForAnEmptyOrUnopenedFile) {
    test::TempDir dir;
    test::writeFile(dir / "empty.bin", "");
    const InputFile empty(dir / "empty.bin");
    const InputFile missing(dir / "missing.bin");
    const InputFile folder(dir.path());
    for (const InputFile* file : {&empty, &missing, &folder}) {
        const MappedFile map(*file);
        EXPECT_FALSE(map.isOpen());
        EXPECT_EQ(map.data(), nullptr);
        EXPECT_EQ(map.size(), 0u);
    }
}

}  // namespace
}  // namespace pelorin
