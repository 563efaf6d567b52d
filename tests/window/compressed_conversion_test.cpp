// The convert button on compressed series: the window decodes them through the same core as the
// command line, so that each conversion writes exactly the files of the uncompressed original.
// The series are made before this test on the Linux side (tests/support/make_compressed_series.py).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

// Converts one series in several encodings through the window and compares the output folders as
// maps from file name to bytes. For each mode the uncompressed series goes first, and its map is
// what the conversions of the other encodings must equal in names, number of files and contents.
// One window serves all the runs, so a mode starts from the radios that the mode before it left.
std::map<std::string, std::string> writtenFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

// The clicks are made in order. The volume radio comes before an inner one because the inner
// radios are enabled only while volume output is chosen.
struct WindowMode {
    const char* what;
    std::vector<ControlId> clicks;
};

const WindowMode kModes[] = {
    {"raw slices", {kMultiRawRadio}},
    {"one volume", {kVolumeOutputRadio, kSingleVolRadio}},
    {"one volume per run", {kVolumeOutputRadio, kSpaceMultiVolRadio}},
    {"filled volume", {kVolumeOutputRadio, kSpaceSingleVolRadio}},
};

TEST(CompressedConversion, WritesTheFilesOfTheUncompressedOriginal) {
    const std::filesystem::path series =
        std::filesystem::absolute(PELORIN_COMPRESSED_SERIES) / "mono16";
    std::vector<std::string> kinds;
    std::string missing;
    for (const char* kind :
         {"jpeg-lossless", "jpeg2000", "jpeg-ls", "rle", "deflated", "big-endian"}) {
        // A kind that could not be made has a .missing file, whose text is gathered for the skip
        // message. The test is skipped only if no kind is left.
        if (std::filesystem::exists(series / (std::string(kind) + ".missing"))) {
            missing += test::readFile(series / (std::string(kind) + ".missing"));
        } else {
            kinds.push_back(kind);
        }
    }
    if (kinds.empty()) {
        GTEST_SKIP() << "the series were made without " << missing;
    }

    test::TempDir folder;
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    int run = 0;
    const auto convert = [&](const std::string& kind, const WindowMode& mode) {
        // A new folder for each run (out1, out2, ...) keeps the files of one run out of the next
        // one's map.
        const std::filesystem::path out = folder / ("out" + std::to_string(++run));
        std::filesystem::create_directory(out);
        pelorin.setText(kInputFolderEdit, (series / kind).wstring() + L"\\");
        pelorin.setText(kOutputNameEdit, (out / "scan").wstring());
        for (ControlId id : mode.clicks) {
            pelorin.click(id);
        }
        pelorin.click(kConvertButton);
        return writtenFiles(out);
    };
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.what);
        const auto expected = convert("original", mode);
        // Two empty maps are equal, so without this stop conversions that write nothing would
        // pass.
        ASSERT_FALSE(expected.empty());
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind);
            EXPECT_TRUE(convert(kind, mode) == expected)
                << "the outputs differ from the original's";
        }
    }
    EXPECT_EQ(pelorin.close(), 0);
}

}  // namespace
}  // namespace pelorin::window_test
