// A map of a file's bytes holds them as they are, from any offset, and stays readable once the
// file is closed; bytes beyond the file's end, none, or a file that could not be opened give no
// map.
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
    std::string bytes(200001, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4096) % 251);
    }
    test::TempDir dir;
    test::writeFile(dir / "data.bin", bytes);
    // Whole, from a page boundary, from inside a page, across the boundaries of pages and of
    // Windows' 64 KiB views, one byte, up to the last byte.
    struct Range {
        std::uint64_t offset;
        std::uint64_t length;
    };
    for (const Range range : {Range{0, bytes.size()}, Range{4096, 5000}, Range{4097, 1},
                              Range{65535, 70000}, Range{131073, 68928}, Range{200000, 1}}) {
        SCOPED_TRACE(std::to_string(range.offset) + " + " + std::to_string(range.length));
        auto file = std::make_unique<InputFile>(dir / "data.bin");
        ASSERT_TRUE(file->isOpen());
        const MappedFile map(*file, range.offset, range.length);
        file.reset();
        ASSERT_TRUE(map.isOpen());
        ASSERT_EQ(map.size(), range.length);
        EXPECT_TRUE(std::string(map.data(), range.length) ==
                    bytes.substr(range.offset, range.length));
    }
}

TEST(MappedFile, IsNotOpenForBytesTheFileDoesNotHold) {
    test::TempDir dir;
    test::writeFile(dir / "data.bin", std::string(5000, 'x'));
    test::writeFile(dir / "empty.bin", "");
    const InputFile data(dir / "data.bin");
    const InputFile empty(dir / "empty.bin");
    const InputFile missing(dir / "missing.bin");
    const InputFile folder(dir.path());
    struct Case {
        const char* name;
        const InputFile* file;
        std::uint64_t offset;
        std::uint64_t length;
    };
    for (const Case& c :
         {Case{"past the end", &data, 4000, 1001}, Case{"after the end", &data, 5001, 1},
          Case{"no bytes", &data, 0, 0}, Case{"an offset that wraps", &data, ~std::uint64_t{0}, 2},
          Case{"empty", &empty, 0, 1}, Case{"missing", &missing, 0, 1},
          Case{"a folder", &folder, 0, 1}}) {
        SCOPED_TRACE(c.name);
        const MappedFile map(*c.file, c.offset, c.length);
        EXPECT_FALSE(map.isOpen());
        EXPECT_EQ(map.data(), nullptr);
        EXPECT_EQ(map.size(), 0u);
    }
}

}  // namespace
}  // namespace pelorin
