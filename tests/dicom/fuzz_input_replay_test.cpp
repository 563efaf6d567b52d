// Replays the committed fuzzer inputs (tests/dicom/fuzz_inputs/: inputs that once broke the
// reader, and a minimised corpus of the shapes the fuzzer found) through the walk, from memory and
// from the file through read windows of several sizes. The sanitizer build turns any read beyond
// the bytes, leak or undefined behaviour into a failure; the window sizes check that reading a
// header in pieces never changes what it means.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom/byte_source.h"
#include "dicom/dicom_parser.h"
#include "platform/input_file.h"
#include "tests/support/dicom_builder.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

const fs::path kInputs = fs::path(PELORIN_SOURCE_DIR) / "tests" / "dicom" / "fuzz_inputs";

std::vector<fs::path> committedInputs() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kInputs)) {
        if (entry.is_regular_file() && entry.path().filename() != "README.md") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What the walk made of one input, for comparing two ways of reading it.
struct Verdict {
    bool isAccepted;
    SliceHeader record;
};

void expectSame(const Verdict& a, const Verdict& b, const std::string& where) {
    ASSERT_EQ(a.isAccepted, b.isAccepted) << where;
    if (!a.isAccepted) {
        return;
    }
    EXPECT_EQ(a.record.pixelDataOffset, b.record.pixelDataOffset) << where;
    EXPECT_EQ(a.record.presentFlags, b.record.presentFlags) << where;
    EXPECT_EQ(a.record.decodeWarnings, b.record.decodeWarnings) << where;
    EXPECT_EQ(a.record.rows, b.record.rows) << where;
    EXPECT_EQ(a.record.columns, b.record.columns) << where;
    EXPECT_EQ(a.record.bitsAllocated, b.record.bitsAllocated) << where;
    EXPECT_EQ(a.record.instanceNumber, b.record.instanceNumber) << where;
    EXPECT_EQ(a.record.patientName, b.record.patientName) << where;
    EXPECT_EQ(a.record.isPixelDataEncapsulated, b.record.isPixelDataEncapsulated) << where;
}

TEST(FuzzInputReplay, EveryInputEndsTheSameFromMemoryAndFromTheFile) {
    const auto files = committedInputs();
    ASSERT_FALSE(files.empty()) << "no inputs under " << kInputs;
    for (const auto& file : files) {
        const std::string bytes = test::readFile(file);
        Verdict fromMemory{false, SliceHeader(file)};
        MemorySource memory(bytes);
        fromMemory.isAccepted = parseDicomBytes(fromMemory.record, memory);
        if (fromMemory.isAccepted) {
            EXPECT_GT(fromMemory.record.pixelDataOffset, 0u) << file;
            EXPECT_LE(fromMemory.record.pixelDataOffset, bytes.size()) << file;
        }
        for (const std::size_t window :
             {std::size_t{1}, std::size_t{3}, std::size_t{64}, std::size_t{16 * 1024}}) {
            InputFile input(file);
            ASSERT_TRUE(input.isOpen()) << file;
            FileSource source(input, window);
            Verdict fromFile{false, SliceHeader(file)};
            fromFile.isAccepted = parseDicomBytes(fromFile.record, source);
            expectSame(fromMemory, fromFile,
                       file.filename().string() + " through a window of " + std::to_string(window));
        }
    }
}

}  // namespace
}  // namespace pelorin
