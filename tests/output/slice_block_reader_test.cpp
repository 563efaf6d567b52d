// Reading a slice's block of S bytes through a writer's one bounded scratch buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/output_failure.h"
#include "output/slice_block_reader.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/hand_slice.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// Feeds slice files to a SliceBlockReader and checks both the bytes of the block and the sizes of
// the chunks it arrives in. readAll joins the chunks passed to the callback, so a test can compare
// a whole block whatever the chunk limit was. The table of cases uses a new reader for each block,
// while a further test reads two slices through one reader to catch bytes left in its buffer. The
// last test damages a file after its slice was made and expects a SliceReadError that names it.
struct Read {
    std::string block;
    std::vector<std::size_t> chunks;
};

Read readAll(SliceBlockReader& reader, const SliceHeader& slice) {
    Read read;
    reader.readBlock(slice, [&](const char* bytes, std::size_t count) {
        read.block.append(bytes, count);
        read.chunks.push_back(count);
    });
    return read;
}

struct BlockCase {
    const char* name;
    std::string pixels;  // what the file holds after its pixel data offset
    std::uint64_t blockBytes;
    std::uint64_t chunkLimit;
    // A chunk holds whole samples only: a limit of 4 with samples of 3 bytes gives chunks of 3,
    // and a limit of 1 with samples of 4 bytes still gives 4.
    std::uint64_t sampleBytes;
    std::string block;
    std::vector<std::size_t> chunks;
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class SliceBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SliceBlockTest, HandsOverTheBlockInBoundedChunks) {
    const BlockCase& c = GetParam();
    test::TempDir dir;
    // The slice is 1 by 1 with one byte per pixel in every case, so the block's size can come only
    // from the reader's blockBytes.
    const auto slice = test::handSlice(dir / "slice", c.pixels, 1, 1, 1);
    SliceBlockReader reader(c.blockBytes, c.chunkLimit, c.sampleBytes);
    const Read read = readAll(reader, *slice);
    EXPECT_EQ(read.block, c.block);
    EXPECT_EQ(read.chunks, c.chunks);
}

const std::string kZero(1, '\0');

// An empty block still calls back once, with a count of 0. In ZerosInLaterChunks the five bytes
// arrive as AB, CD and E with a zero, then come chunks of zeros alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliceBlockTest,
    ::testing::Values(
        BlockCase{"WholeBlockInOneChunk", "ABCDEFGH", 8, 64, 1, "ABCDEFGH", {8}},
        BlockCase{"LongerFileGivesOnlyS", "ABCDEFGHIJ", 6, 64, 1, "ABCDEF", {6}},
        BlockCase{"ShortFileEndsInZeros", "ABC", 6, 64, 1, "ABC" + std::string(3, '\0'), {6}},
        BlockCase{"EmptyPixelData", "", 4, 64, 1, std::string(4, '\0'), {4}},
        BlockCase{"EmptyBlock", "ABC", 0, 64, 1, "", {0}},
        BlockCase{"ChunksOfTheLimit", "ABCDEFGHIJ", 10, 4, 1, "ABCDEFGHIJ", {4, 4, 2}},
        BlockCase{"ChunksHoldWholeSamples", "ABCDEFGHI", 9, 4, 3, "ABCDEFGHI", {3, 3, 3}},
        BlockCase{"ChunksHoldAtLeastOneSample", "ABCDEFGH", 8, 1, 4, "ABCDEFGH", {4, 4}},
        BlockCase{"ZerosInLaterChunks",
                  "ABCDE",
                  9,
                  2,
                  1,
                  "ABCDE" + std::string(4, '\0'),
                  {2, 2, 2, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SliceBlock, AShortSliceNeverCarriesThePreviousSlicesBytes) {
    test::TempDir dir;
    const auto full = test::handSlice(dir / "full", "ABCDEFGH", 1, 1, 1);
    const auto shortOne = test::handSlice(dir / "short", "xy", 1, 1, 1);
    // With a limit of 3 the short slice ends inside the first of several chunks, with 64 inside
    // the only one; either way stale letters of the full slice would show after xy.
    for (const std::uint64_t chunkLimit : {3ull, 64ull}) {
        SliceBlockReader reader(8, chunkLimit);
        readAll(reader, *full);
        EXPECT_EQ(readAll(reader, *shortOne).block, "xy" + std::string(6, '\0'));
    }
}

TEST(SliceBlock, ASliceThatCanNoLongerBeReadNamesItsFile) {
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"removed", [](const auto& file) { std::filesystem::remove(file); }},
        {"shrunk", [](const auto& file) { std::filesystem::resize_file(file, 8); }},
        {"folder",
         [](const auto& file) {
             // The file has to go first, as a folder cannot be created under a name that a file
             // still holds.
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const auto slice = test::handSlice(dir / "slice", "ABCDEFGH", 1, 1, 1);
        // The damage comes after the slice was made, so its header still describes the intact
        // file.
        c.damage(slice->path);
        // A slice that shrank below the part of the block it held when parsed is no mere short
        // slice: its bytes are gone.
        for (const std::uint64_t chunkLimit : {2ull, 64ull}) {
            SliceBlockReader reader(8, chunkLimit);
            try {
                readAll(reader, *slice);
                // This failure does not end the test, so the other limits and cases still run.
                ADD_FAILURE() << c.name << ": no failure";
            } catch (const SliceReadError& failure) {
                EXPECT_EQ(failure.file(), slice->path) << c.name;
            }
        }
    }
}

}  // namespace
}  // namespace pelorin
