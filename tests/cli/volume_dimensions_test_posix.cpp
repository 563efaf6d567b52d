// Repeated volumes told apart by their dimension attributes (pydicom series whose Instance
// Numbers take the volumes in another order at each position): each volume holds the slices of
// one value, in the single-folder command, from a batch's index, in --info's words and in the
// fourth axis of --4d's NRRD header.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

struct DimensionCase {
    const char* kind;  // of tests/cli/dimension_series.py
    int volumes;
    const char* info;  // --info's volumes line
    // Lines of the --4d NRRD header that tell the fourth axis.
    std::vector<std::string> headerLines;
    // What ITK reads of a header of time points: its sizes, spacings and one voxel's value
    // ("value I J K T V"); none for a list, which ITK takes for the components of a pixel.
    std::vector<std::string> itkLines;
    // What nibabel reads of --4d's NIfTI file: its shape, pixdim[4] and units.
    const char* nifti;
};

void PrintTo(const DimensionCase& c, std::ostream* out) {
    *out << c.kind;
}

const std::string kListKinds = "kinds: domain domain domain list";

const DimensionCase kCases[] = {
    {"temporal",
     5,
     "volumes: 5 of 4 slices (split by the Temporal Position Identifier, 40 ms apart)",
     {"space: left-posterior-superior-time",
      "space directions: (0.5,0,0,0) (0,0.5,0,0) (0,0,-2.5,0) (0,0,0,40)",
      "space units: \"mm\" \"mm\" \"mm\" \"ms\"", "kinds: domain domain domain time",
      "space origin: (-0.5,-0.75,0,0)"},
     {"size 2 3 4 5", "spacing 0.5 0.5 2.5 40", "value 1 2 3 4 4035"},
     "(2, 3, 4, 5) 40.0 ('mm', 'msec')"},
    {"echo",
     3,
     "volumes: 3 of 4 slices (split by the Echo Number)",
     {"space: left-posterior-superior", kListKinds},
     {},
     "(2, 3, 4, 3) 1.0 ('mm', 'unknown')"},
    {"diffusion",
     3,
     "volumes: 3 of 4 slices (split by the Diffusion b-value and Gradient Orientation)",
     {"space: left-posterior-superior", kListKinds},
     {},
     "(2, 3, 4, 3) 1.0 ('mm', 'unknown')"},
    {"echo-time",
     4,
     "volumes: 4 of 3 slices (split by the Temporal Position Identifier and the Echo Number)",
     {"space: left-posterior-superior", kListKinds},
     {},
     "(2, 3, 3, 4) 1.0 ('mm', 'unknown')"},
    {"enhanced-mr",
     2,
     "volumes: 2 of 3 slices (split by the Temporal Position Index, 30 ms apart)",
     {"space: left-posterior-superior-time",
      "space directions: (1.25,0,0,0) (0,1.25,0,0) (0,0,3,0) (0,0,0,30)",
      "kinds: domain domain domain time"},
     {"size 2 3 3 2", "spacing 1.25 1.25 3 30", "value 1 2 2 1 1025"},
     "(2, 3, 3, 2) 30.0 ('mm', 'msec')"},
};

class DimensionSplit : public ::testing::TestWithParam<DimensionCase> {
  protected:
    // The series in dir/tree/a, and each volume's blocks as the fixture made them.
    std::vector<std::string> makeSeries() {
        const fs::path in = dir / "tree" / "a";
        fs::create_directories(in);
        const auto made = runProgram(
            "/usr/bin/python3", {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/dimension_series.py",
                                 GetParam().kind, in.string(), (dir / "ref").string()});
        EXPECT_EQ(made.status, 0) << made.err;
        std::vector<std::string> volumes;
        for (int k = 1; k <= GetParam().volumes; ++k) {
            volumes.push_back(test::readFile(dir / ("ref_" + std::to_string(k) + ".raw")));
        }
        return volumes;
    }

    std::string in() const { return (dir / "tree" / "a").string(); }

    test::TempDir dir;
};

TEST_P(DimensionSplit, EachVolumeHoldsTheSlicesOfOneValue) {
    const DimensionCase& c = GetParam();
    const std::vector<std::string> volumes = makeSeries();
    fs::create_directories(dir / "out");
    const auto run = runProgram(kConvert, {"--mode", "volume", in(), (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto outputs = test::writtenOutputs(dir / "out", "s");
    EXPECT_EQ(outputs.size(), 2u * volumes.size());
    for (int k = 1; k <= c.volumes; ++k) {
        const std::string vol = "_" + std::to_string(k) + ".vol";
        ASSERT_EQ(outputs.count(vol), 1u) << vol;
        EXPECT_EQ(outputs.at(vol), volumes[k - 1]) << vol;
    }

    const auto info = runProgram(kConvert, {"--info", in()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\n" + std::string(c.info) + "\n"), std::string::npos) << info.out;

    // A batch that reads the slices from an index splits them alike.
    const std::string index = (dir / "index").string();
    ASSERT_EQ(runProgram(kConvert, {"--index", index, (dir / "tree").string()}).status, 0);
    const auto batch =
        runProgram(kConvert, {"--batch", "--index", index, "--mode", "volume", "--name", "scan",
                              (dir / "tree").string(), (dir / "batch").string()});
    EXPECT_EQ(batch.status, 0) << batch.err;
    const auto batched = test::writtenOutputs(dir / "batch", "scan");
    for (int k = 1; k <= c.volumes; ++k) {
        const std::string vol = "_" + std::to_string(k) + ".vol";
        ASSERT_EQ(batched.count(vol), 1u) << vol;
        EXPECT_EQ(batched.at(vol), volumes[k - 1]) << vol;
    }
}

TEST_P(DimensionSplit, FourDimensionalHeaderTellsTimeFromAList) {
    const DimensionCase& c = GetParam();
    const std::vector<std::string> volumes = makeSeries();
    fs::create_directories(dir / "out");
    const auto run = runProgram(kConvert, {"--mode", "volume", "--4d", "--header", "nrrd", in(),
                                           (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto outputs = test::writtenOutputs(dir / "out", "s");
    std::string all;
    for (const std::string& volume : volumes) {
        all += volume;
    }
    EXPECT_EQ(outputs.at(".vol"), all);
    const std::string header = outputs.at(".nhdr");
    EXPECT_NE(header.find("dimension: 4\n"), std::string::npos) << header;
    for (const std::string& line : c.headerLines) {
        EXPECT_NE(header.find("\n" + line + "\n"), std::string::npos) << line << "\n" << header;
    }
    if (c.itkLines.empty()) {
        return;
    }
#ifndef PELORIN_ITK_READER_EXE
    GTEST_SKIP() << "ITK (libinsighttoolkit5-dev) is not installed";
#else
    const std::string voxel = c.itkLines.back().substr(6);  // "I J K T V"
    std::string index;
    for (const char ch : voxel.substr(0, voxel.rfind(' '))) {
        index += ch == ' ' ? ',' : ch;
    }
    const auto itk = runProgram(PELORIN_ITK_READER_EXE, {(dir / "out" / "s.nhdr").string(), index});
    ASSERT_EQ(itk.status, 0) << itk.err;
    for (const std::string& line : c.itkLines) {
        EXPECT_NE(("\n" + itk.out).find("\n" + line + "\n"), std::string::npos) << line << "\n"
                                                                                << itk.out;
    }
#endif
}

// --4d --format nifti: one NIfTI file of four axes, as nibabel reads it: the time points a step
// of ms apart (xyzt_units mm and ms), other volumes a fourth axis of no unit.
TEST_P(DimensionSplit, FourDimensionalNiftiHoldsTheVolumesAsItsFourthAxis) {
    const DimensionCase& c = GetParam();
    const std::vector<std::string> volumes = makeSeries();
    fs::create_directories(dir / "out");
    const auto run = runProgram(kConvert, {"--mode", "volume", "--4d", "--format", "nifti", in(),
                                           (dir / "out" / "s").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto read = runProgram(
        "/usr/bin/python3",
        {"-c",
         "import sys, nibabel, numpy\n"
         "image = nibabel.load(sys.argv[1])\n"
         "print(image.shape, float(image.header['pixdim'][4]), image.header.get_xyzt_units())\n"
         "sys.stdout.buffer.write(numpy.asanyarray(image.dataobj).tobytes('F'))",
         (dir / "out" / "s.nii").string()});
    ASSERT_EQ(read.status, 0) << read.err;
    const std::size_t end = read.out.find('\n');
    EXPECT_EQ(read.out.substr(0, end), c.nifti);
    std::string all;
    for (const std::string& volume : volumes) {
        all += volume;
    }
    EXPECT_EQ(read.out.substr(end + 1), all);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DimensionSplit, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.kind)) {
        name += ch == '-' ? '_' : ch;
    }
    return name;
});

}  // namespace
}  // namespace pelorin
