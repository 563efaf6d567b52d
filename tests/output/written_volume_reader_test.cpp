// The blocks of a written volume read back the same from a .vol, from a .nii after its header
// and from a .nii.gz inflated; a file that ends before its last block is refused with its name.
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/nifti_header.h"
#include "output/written_volume_reader.h"
#include "platform/output_write_error.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

constexpr std::size_t kBlockBytes = 6000;  // across page boundaries
constexpr std::size_t kBlocks = 5;

// Makes one gzip stream in a single deflate call. The 16 added to the window bits asks zlib for a
// gzip wrapper instead of its own, and deflateBound with 64 bytes to spare gives room for Z_FINISH
// to reach Z_STREAM_END at once.
std::string gzipped(const std::string& bytes) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // avail_out is the room left over. Without this cut, the zeros that filled the buffer would
    // follow the gzip trailer in the file.
    packed.resize(packed.size() - stream.avail_out);
    deflateEnd(&stream);
    return packed;
}

struct FileCase {
    const char* name;
    // Counted before compression: in the packed case the header lies inside the gzip stream, ahead
    // of the blocks.
    std::size_t headerBytes;
    bool isPacked;
};

const FileCase kFiles[] = {
    {"v.vol", 0, false},
    {"v.nii", kNiftiHeaderBytes, false},
    {"v.nii.gz", kNiftiHeaderBytes, true},
};

std::string blocks() {
    std::string bytes(kBlockBytes * kBlocks, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The term i / kBlockBytes helps to tell blocks apart: block k begins with the value 3k,
        // as 6000 * 7 + 1 = 42001 leaves 3 modulo 253 for block 1. A block taken from another
        // block's place therefore fails the comparison.
        bytes[i] = static_cast<char>((i * 7 + i / kBlockBytes) % 253);
    }
    return bytes;
}

TEST(WrittenVolumeReader, ReadsTheSameBlocksFromEveryDataFile) {
    const std::string data = blocks();
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string file = std::string(c.headerBytes, 'h') + data;
        test::writeFile(dir / c.name, c.isPacked ? gzipped(file) : file);
        WrittenVolumeReader reader(dir / c.name, kBlockBytes, kBlocks);
        ASSERT_EQ(reader.isPacked(), c.isPacked);
        // A file that is not compressed in parts of any order: the last blocks first.
        std::vector<std::pair<std::size_t, std::size_t>> parts = {{0, kBlocks}};
        // Gzip data inflates only from its front, so the packed file is taken as one ascending
        // range.
        if (!c.isPacked) {
            // Each pair is half open: {3, 5} asks for blocks 3 and 4.
            parts = {{3, kBlocks}, {1, 3}, {0, 1}};
        }
        std::vector<std::size_t> seen;
        for (const auto& [first, end] : parts) {
            // k counts from the start of the volume, not of the part, so it also finds the
            // expected bytes in data.
            reader.takeBlocks(first, end, [&](std::size_t k, const char* block) {
                seen.push_back(k);
                EXPECT_EQ(std::string(block, kBlockBytes),
                          data.substr(k * kBlockBytes, kBlockBytes))
                    << "block " << k;
            });
        }
        // Blocks ascend within a part and parts follow the order of the calls. Comparing the whole
        // list also catches a block handed over twice or left out.
        const std::vector<std::size_t> order = c.isPacked ? std::vector<std::size_t>{0, 1, 2, 3, 4}
                                                          : std::vector<std::size_t>{3, 4, 1, 2, 0};
        EXPECT_EQ(seen, order);
    }
}

TEST(WrittenVolumeReader, RefusesAFileThatEndsBeforeItsLastBlock) {
    // One byte short, 29999 of 30000: four blocks are whole and only the last is cut. The gzip
    // stream made from it is complete in itself, so only the count of inflated bytes shows the
    // loss.
    const std::string data = blocks().substr(0, kBlockBytes * kBlocks - 1);
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string file = std::string(c.headerBytes, 'h') + data;
        test::writeFile(dir / c.name, c.isPacked ? gzipped(file) : file);
        try {
            // The reader is made inside the try because the error may come from its constructor or
            // from takeBlocks; the test accepts both.
            WrittenVolumeReader reader(dir / c.name, kBlockBytes, kBlocks);
            reader.takeBlocks(0, kBlocks, [](std::size_t, const char*) {});
            ADD_FAILURE() << "no error";
        } catch (const OutputWriteError& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("cannot read it back for its preview"), std::string::npos) << text;
            EXPECT_NE(text.find(c.name), std::string::npos) << text;
        }
    }
}

}  // namespace
}  // namespace pelorin
