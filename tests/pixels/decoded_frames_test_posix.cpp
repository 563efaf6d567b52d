// Every frame of a multi-frame file compressed by DCMTK and GDCM decodes into the original's
// samples, however its fragments tell the frames apart: by an offset table, one fragment each,
// a frame over several fragments without a table, or an Extended Offset Table. A file whose Number
// of Frames lies about them fails with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dicom/slice_header.h"
#include "pixels/decoded_slice.h"
#include "pixels/frame_failure.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 3;
constexpr int kRows = 64;
constexpr int kColumns = 48;

bool hasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The fixture's samples: 16 bits each, the value of sample s of the file s % 65536.
std::string originalFrame(int frame) {
    std::string bytes;
    for (int s = frame * kRows * kColumns; s < (frame + 1) * kRows * kColumns; ++s) {
        bytes += static_cast<char>(s & 0xFF);
        bytes += static_cast<char>((s >> 8) & 0xFF);
    }
    return bytes;
}

fs::path multiFrameFile(const fs::path& dir, const std::vector<std::string>& tool) {
    const fs::path plain = dir / "plain.dcm";
    const fs::path compressed = dir / "compressed.dcm";
    const auto made = test::runProgram(
        "/usr/bin/python3",
        {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_dicom_fixture.py", "multiframe",
         plain.string(), std::to_string(kFrames), std::to_string(kRows), std::to_string(kColumns)});
    EXPECT_EQ(made.status, 0) << made.err;
    std::vector<std::string> arguments(tool.begin() + 1, tool.end());
    arguments.insert(arguments.end(), {plain.string(), compressed.string()});
    const auto run = test::runProgram(tool.front(), arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return compressed;
}

struct FramesCase {
    const char* name;
    std::vector<std::string> tool;
    // Rewritten with each frame in two fragments and an Extended Offset Table, which alone tells
    // RLE frames apart then.
    bool hasExtendedOffsets = false;
};

void PrintTo(const FramesCase& c, std::ostream* out) {
    *out << c.name;
}

class MultiFrameFiles : public testing::TestWithParam<FramesCase> {};

TEST_P(MultiFrameFiles, DecodeEachFrameIntoTheOriginalsSamples) {
    const FramesCase& c = GetParam();
    if (!hasProgram(c.tool.front())) {
        GTEST_SKIP() << c.tool.front() << " is needed (scripts/install-deps installs it)";
    }
    test::TempDir dir;
    const fs::path file = multiFrameFile(dir.path(), c.tool);
    if (c.hasExtendedOffsets) {
        const auto run =
            test::runProgram("/usr/bin/python3",
                             {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_dicom_fixture.py",
                              "extended-offsets", file.string()});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    SliceHeader header(file);
    ASSERT_TRUE(header.parseDicomFile());
    ASSERT_TRUE(decodesFrames(header));
    for (int frame = 0; frame < kFrames; ++frame) {
        EXPECT_EQ(decodeSliceFrame(header, static_cast<std::uint32_t>(frame)).bytes,
                  originalFrame(frame))
            << "frame " << frame;
    }
}

const FramesCase kFramesCases[] = {
    {"jpeg_lossless_with_an_offset_table", {"dcmcjpeg", "+e1"}},
    {"jpeg_lossless_one_fragment_each", {"dcmcjpeg", "+e1", "-ot"}},
    {"jpeg_lossless_over_fragments_without_a_table", {"dcmcjpeg", "+e1", "+fs", "1", "-ot"}},
    {"jpeg_ls_over_fragments_with_a_table", {"dcmcjpls", "+fs", "1"}},
    {"jpeg_2000", {"gdcmconv", "--j2k"}},
    {"rle", {"dcmcrle"}},
    {"rle_over_fragments_with_an_extended_offset_table", {"dcmcrle"}, true},
    {"jpeg_lossless_with_an_extended_offset_table", {"dcmcjpeg", "+e1"}, true},
};

INSTANTIATE_TEST_SUITE_P(Codecs, MultiFrameFiles, testing::ValuesIn(kFramesCases),
                         test::NamedAfterCase());

TEST(MultiFrameFiles, WhoseFrameCountLiesFail) {
    if (!hasProgram("dcmcjpeg") || !hasProgram("dcmodify")) {
        GTEST_SKIP() << "DCMTK's dcmcjpeg and dcmodify are needed";
    }
    test::TempDir dir;
    const fs::path file = multiFrameFile(dir.path(), {"dcmcjpeg", "+e1"});
    ASSERT_EQ(test::runProgram("dcmodify", {"-nb", "-m", "(0028,0008)=4", file.string()}).status,
              0);
    SliceHeader header(file);
    ASSERT_TRUE(header.parseDicomFile());
    try {
        decodeSliceFrame(header, 0);
        ADD_FAILURE() << "a frame decoded";
    } catch (const FrameFailure& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "the Basic Offset Table lists 3 frames, not the 4 frames of Number of Frames "
                  "(0028,0008)");
    }
}

}  // namespace
}  // namespace pelorin
