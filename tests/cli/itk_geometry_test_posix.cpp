// Real series that no one here wrote (pydicom's and nibabel's sample files, and a CT slice of
// pydicom's re-sliced into an oblique series with DCMTK's dcmodify), converted with NRRD and
// MetaImage headers and read back through ITK's own readers: size, origin, spacing, direction and
// voxel values are what pydicom makes of the DICOM files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kConvert;
using test::runProgram;

// Both folders are where the distribution's Python packages put their sample data, so the paths
// are absolute and do not depend on the working directory or the build tree.
const std::filesystem::path kPydicomFiles =
    "/usr/lib/python3/dist-packages/pydicom/data/test_files";
const std::filesystem::path kNibabelFiles = "/usr/lib/python3/dist-packages/nibabel/tests/data";

using Files = std::vector<std::filesystem::path>;  // a series' files in Instance Number order
using Input = Files (*)(const std::filesystem::path& folder);

// Gives the converter a folder holding nothing but the named samples. The result keeps the order
// of the sources, and the slots of a case index into it, so reordering a list here changes which
// file is expected in which block.
Files copied(const std::filesystem::path& folder, const Files& sources) {
    std::filesystem::create_directories(folder);
    Files files;
    for (const auto& source : sources) {
        // Checked before the copy because copy_file throws on a missing source; the failure
        // recorded here still tells which packages to install.
        EXPECT_TRUE(std::filesystem::exists(source))
            << source << ": scripts/install-deps installs python3-pydicom and python3-nibabel";
        // The target path is stored first, so files.back() below is the destination. Sources need
        // distinct file names: copy_file without options throws when the target exists.
        files.push_back(folder / source.filename());
        std::filesystem::copy_file(source, files.back());
    }
    return files;
}

Files ctSmall(const std::filesystem::path& folder) {
    return copied(folder, {kPydicomFiles / "CT_small.dcm"});
}

Files mrSmall(const std::filesystem::path& folder) {
    return copied(folder, {kPydicomFiles / "MR_small.dcm"});
}

// A Siemens MR mosaic of 48 images (7 x 7 tiles of 36 x 36 in 256 x 256), its geometry as
// nibabel reads it.
Files nibabelMosaic(const std::filesystem::path& folder) {
    return copied(folder, {kNibabelFiles / "0.dcm"});
}

// CT_small.dcm at six places 5 mm apart down the normal (0, 0.6, 0.8) of the orientation
// (1, 0, 0; 0, 0.8, -0.6), the fourth left out: five files, head first, one gap.
Files reslicedCt(const std::filesystem::path& folder) {
    Files files;
    std::filesystem::create_directories(folder);
    // Counted up before the skip, so the five files get Instance Numbers 1, 2, 3, 5 and 6 and the
    // gap shows in the numbers as well as in the positions.
    int instance = 0;
    for (int k = 0; k < 6; ++k) {
        ++instance;
        if (k == 3) {
            continue;
        }
        const auto file = folder / ("slice" + std::to_string(k) + ".dcm");
        std::filesystem::copy_file(kPydicomFiles / "CT_small.dcm", file);
        std::ostringstream position;
        // The default of six significant digits would round -179.035797 to -179.036 and shift the
        // slices; ten keep these coordinates whole.
        position.precision(10);
        // 5 mm along (0, 0.6, 0.8) is 3 mm in y and 4 mm in z, subtracted because the series runs
        // against the normal. For k = 5 this gives y = -194.035797 and z = -95.699997, with x
        // unchanged. The backslash separates the values of a DICOM attribute.
        position << -158.135803 << "\\" << -179.035797 - 3.0 * k << "\\" << -75.699997 - 4.0 * k;
        // With -nb dcmodify leaves no backup, which would otherwise lie in the input folder as a
        // further file with the unmodified position. The copies start with one shared SOP Instance
        // UID (0008,0018), so each gets its own here.
        const auto run = runProgram(
            "dcmodify",
            {"-nb", "-m", "(0020,0032)=" + position.str(), "-m",
             "(0020,0037)=1\\0\\0\\0\\0.8\\-0.6", "-m", "(0020,0013)=" + std::to_string(instance),
             "-m", "(0008,0018)=1.2.826.0.1.3680043.9.7.44." + std::to_string(instance),
             file.string()});
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value and so cannot stand in
        // a function that returns one.
        EXPECT_EQ(run.status, 0) << run.err;
        files.push_back(file);
    }
    return files;
}

// An enhanced CT of 5 oblique frames, each macro per frame (tests/cli/make_frames_fixture.py).
Files enhancedCt(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto run = runProgram(
        "/usr/bin/python3",
        {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_frames_fixture.py", "enhanced-frames",
         folder.string(), (folder.parent_path() / "frames").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return {folder / "enhanced-frames.dcm"};
}

struct ItkCase {
    const char* name;
    Input input;
    const char* mode;
    const char* volume;      // the volume's suffix to the output base
    std::vector<int> slots;  // the input's file in each block, -1 for a fill block
    std::vector<std::string> voxels;
    // What tells where the volume lies: tests/cli/pydicom_volume.py of the slots' files, or
    // where this is set, that script of tests/cli of the one file.
    const char* reference = nullptr;
};

// gtest finds this overload by argument-dependent lookup and prints the case's name in messages
// instead of the bytes of the struct.
void PrintTo(const ItkCase& c, std::ostream* out) {
    *out << c.name;
}

const ItkCase kCases[] = {
    {"CtSmall", ctSmall, "volume", "", {0}, {"0,0,0", "64,64,0", "127,100,0"}},
    {"MrSmall", mrSmall, "volume", "", {0}, {"0,0,0", "31,40,0", "63,63,0"}},
    {"NibabelMosaic",
     nibabelMosaic,
     "volume",
     "",
     {0},
     {"0,0,0", "20,17,3", "35,35,47", "5,30,40"},
     "mosaic_volume.py"},
    {"EnhancedCt",
     enhancedCt,
     "volume",
     "",
     {0},
     {"0,0,0", "3,5,4", "1,2,2"},
     "enhanced_volume.py"},
    {"ReslicedObliqueVolume",
     reslicedCt,
     "volume",
     "",
     {0, 1, 2, 3, 4},
     {"0,0,0", "64,64,3", "127,127,4"}},
    {"ReslicedObliqueFilled",
     reslicedCt,
     "filled",
     "",
     {0, 1, 2, -1, 3, 4},
     {"0,0,0", "64,64,3", "10,20,4", "127,127,5"}},
    {"ReslicedObliqueSecondRun", reslicedCt, "runs", "_2", {3, 4}, {"5,6,0", "64,64,1"}},
};

using Seen = std::map<std::string, std::vector<double>>;

// "key numbers..." lines; a "value I J K V" line is keyed by its voxel.
Seen parse(const std::string& text) {
    // The output of both programs goes through this one map, so the order of their lines does not
    // matter. When a key comes twice, the later line replaces the earlier.
    Seen seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream parts(line);
        std::string key;
        parts >> key;
        std::vector<double> numbers;
        // Stops at the end of the line or at the first word that is not a number; what follows
        // such a word is dropped.
        for (double number = 0; parts >> number;) {
            numbers.push_back(number);
        }
        // The voxel moves into the key so that several value lines can stand side by side: "value
        // 64 64 3 -5" becomes the key "value 64,64,3" with the single number -5.
        if (key == "value" && numbers.size() == 4) {
            key += " " + std::to_string(static_cast<int>(numbers[0])) + "," +
                   std::to_string(static_cast<int>(numbers[1])) + "," +
                   std::to_string(static_cast<int>(numbers[2]));
            numbers = {numbers[3]};
        }
        seen[key] = numbers;
    }
    return seen;
}

class ItkReadsTheHeaders : public ::testing::TestWithParam<ItkCase> {};

TEST_P(ItkReadsTheHeaders, AsPydicomPlacesTheSlices) {
#ifndef PELORIN_ITK_READER_EXE
    GTEST_SKIP() << "ITK was not found when the build was configured (scripts/install-deps adds "
                    "libinsighttoolkit5-dev)";
#else
    const ItkCase& c = GetParam();
    if (c.input == reslicedCt && std::system("command -v dcmodify >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "DCMTK's dcmodify is not installed (scripts/install-deps adds it)";
    }
    test::TempDir dir;
    const Files files = c.input(dir / "in");
    const std::string base = (dir / "scan").string();
    const auto run = runProgram(kConvert, {"--quiet", "--mode", c.mode, "--header", "nrrd",
                                           "--header", "mhd", (dir / "in").string(), base});
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::string> reference = {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/" +
                                          (c.reference ? c.reference : "pydicom_volume.py")};
    for (const int slot : c.slots) {
        reference.push_back(slot < 0 ? "-" : files.at(static_cast<std::size_t>(slot)).string());
    }
    reference.push_back("--");
    reference.insert(reference.end(), c.voxels.begin(), c.voxels.end());
    const auto pydicom = runProgram("/usr/bin/python3", reference);
    ASSERT_EQ(pydicom.status, 0) << pydicom.err;
    const Seen expected = parse(pydicom.out);

    for (const char* extension : {".nhdr", ".mhd"}) {
        SCOPED_TRACE(std::string(c.volume) + extension);
        std::vector<std::string> arguments = {base + c.volume + extension};
        arguments.insert(arguments.end(), c.voxels.begin(), c.voxels.end());
        const auto itk = runProgram(PELORIN_ITK_READER_EXE, arguments);
        ASSERT_EQ(itk.status, 0) << itk.err;
        const Seen seen = parse(itk.out);
        for (const auto& [key, numbers] : expected) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(seen.contains(key)) << itk.out;
            ASSERT_EQ(seen.at(key).size(), numbers.size()) << itk.out;
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                const bool isExact = key == "size" || key.starts_with("value");
                EXPECT_NEAR(seen.at(key)[k], numbers[k], isExact ? 0 : 1e-6)
                    << "part " << k << "\n"
                    << itk.out << "pydicom:\n"
                    << pydicom.out;
            }
        }
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(RealSeries, ItkReadsTheHeaders, ::testing::ValuesIn(kCases),
                         test::NamedAfterCase());

}  // namespace
}  // namespace pelorin
