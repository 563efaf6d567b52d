// Opening slice files: the probe's verdict on what is not a file, and reading pixel bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "dicom/element_failure.h"
#include "dicom/slice_header.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::DicomBuilder;
using test::u16;

// Rows and the pixel value are the only elements after the preamble, and the pixel value comes
// last, so the file ends with exactly the bytes given in `pixels`. The tests on offsets and
// truncation rely on that order.
std::string writeSliceBytes(const std::string& pixels) {
    DicomBuilder b;
    b.preamble()
        .explicitElement(0x0028, 0x0010, "US", u16(2))
        .explicitElement(0x7FE0, 0x0010, "OW", pixels);
    return b.bytes();
}

// Returns the path of the file just written, so that a test can pass the call straight to a
// SliceHeader.
std::filesystem::path writeSlice(const test::TempDir& dir, const std::string& name,
                                 const std::string& pixels) {
    test::writeFile(dir / name, writeSliceBytes(pixels));
    return dir / name;
}

TEST(SliceFile, ParsesFromDiskAndRemembersTheFileSize) {
    test::TempDir dir;
    const auto file = writeSlice(dir, "slice.dcm", "ABCDEFGH");
    SliceHeader header(file);
    ASSERT_TRUE(header.parseDicomFile());
    EXPECT_EQ(header.rows, 2);
    EXPECT_EQ(header.fileSize, std::filesystem::file_size(file));
    // The eight pixel bytes end the file, so their offset is the file size less 8.
    EXPECT_EQ(header.pixelDataOffset, header.fileSize - 8);
}

TEST(SliceFile, WhatCannotBeOpenedIsRejected) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    EXPECT_FALSE(SliceHeader(dir / "sub").parseDicomFile());
    EXPECT_FALSE(SliceHeader(dir / "missing.dcm").parseDicomFile());
}

TEST(SliceFile, SaysWhyAFileIsNoSlice) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // The preamble and its "DICM" mark take 128 + 4 = 132 bytes. The cut at 136 leaves the four
    // bytes of the Rows tag and nothing of its type, length or value.
    test::writeFile(dir / "cut.dcm", writeSliceBytes("ABCDEFGH").substr(0, 136));  // in Rows
    // Turns "no failure" into nullopt, so a good slice can be compared in the same way as the
    // rejected ones. Each call parses with a new SliceHeader.
    const auto kindOf = [](const std::filesystem::path& file) -> std::optional<ReadFailureKind> {
        const auto failure = SliceHeader(file).parseDicomFileFailure();
        return failure ? std::optional(failure->kind) : std::nullopt;
    };
    EXPECT_EQ(kindOf(dir / "sub"), ReadFailureKind::kNotRegularFile);
    EXPECT_EQ(kindOf(dir / "missing.dcm"), ReadFailureKind::kCannotOpen);
    EXPECT_EQ(kindOf(dir / "cut.dcm"), ReadFailureKind::kTruncated);
    EXPECT_EQ(kindOf(writeSlice(dir, "slice.dcm", "ABCDEFGH")), std::nullopt);
}

// The return value is the number of bytes copied: 8 of the 12 asked for, with the tail of the
// buffer left as it was. The second read gets "ABCD" again, so a read starts at the pixel data and
// not where the last one stopped.
TEST(SliceFile, ReadPixelDataFillsOnlyWhatTheFileCovers) {
    test::TempDir dir;
    SliceHeader header(writeSlice(dir, "slice.dcm", "ABCDEFGH"));
    ASSERT_TRUE(header.parseDicomFile());
    std::string buffer(12, '#');
    EXPECT_EQ(header.readPixelData(buffer.data(), buffer.size()), 8u);
    EXPECT_EQ(buffer, "ABCDEFGH####");
    std::string part(4, '#');
    EXPECT_EQ(header.readPixelData(part.data(), part.size()), 4u);
    EXPECT_EQ(part, "ABCD");
}

TEST(SliceFile, ReadPixelDataOfARemovedOrReplacedFileFails) {
    test::TempDir dir;
    SliceHeader header(writeSlice(dir, "slice.dcm", "ABCDEFGH"));
    ASSERT_TRUE(header.parseDicomFile());
    std::string buffer(8, '#');
    // The header was parsed while the file existed, so the failure below comes from the pixel read
    // itself.
    std::filesystem::remove(header.path);
    EXPECT_THROW(
        {
            try {
                // The inner catch checks the message and throws again, because EXPECT_THROW has to
                // see the exception to check its type.
                header.readPixelData(buffer.data(), buffer.size());
            } catch (const ElementFailure& failure) {
                EXPECT_STREQ(failure.what(), "Fileopen fault");
                throw;
            }
        },
        ElementFailure);
    // A folder now has the slice's name. POSIX systems let a folder be opened for reading, so a
    // successful open alone would not prove that a file is there.
    std::filesystem::create_directory(header.path);
    EXPECT_THROW(header.readPixelData(buffer.data(), buffer.size()), ElementFailure);
}

TEST(SliceFile, NamesOutsideAsciiOpen) {
    test::TempDir dir;
    // The space after \xA4 also ends the escape; digits directly after it would be read as part of
    // the hex number.
    SliceHeader header(writeSlice(dir, "\xE6\x96\xAD\xE5\xB1\xA4 0001.dcm", "ABCDEFGH"));
    EXPECT_TRUE(header.parseDicomFile());
}

}  // namespace
}  // namespace pelorin
