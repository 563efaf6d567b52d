// Volumes that VTK opens through the detached headers pelorin-convert writes, and one series
// converted out of a folder that holds two.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kConvert;
using test::runProgram;

// Runs the converter as a separate process on generated DICOM folders and checks what it leaves
// behind: headers, volume bytes, messages and exit status. For header checks, a reader program
// prints the volume as text, readVolume turns those lines into a map, and the tests compare
// entries with samples computed again from the same options that wrote the input, through sampleAt
// or a formula. The parameterised test repeats this for the sample types in kKinds. The
// MixedFolder tests share a folder built in SetUp, and blocksOf must describe the same slices for
// their byte comparison to hold.
struct SampleKind {
    const char* name;
    std::uint16_t bitsAllocated;
    std::uint16_t pixelRepresentation;
    const char* vtkType;  // what VTK reports for that sample type
};

// The int16 row is the one that takes the sign branch in sampleAt, and uint8 the one with
// single-byte samples. vtkType is compared as text with the reader's "type" line, so it must match
// VTK's spelling exactly.
const SampleKind kKinds[] = {
    {"uint8", 8, 0, "unsigned char"},
    {"int16", 16, 1, "short"},
    {"uint16", 16, 0, "unsigned short"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SampleKind. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const SampleKind& k, std::ostream* os) {
    *os << k.name;
}

// What a reader program prints of a volume, as lines "KEY REST": "value I J K V..." lines keep
// the position in the key and the value of each component in the rest.
std::map<std::string, std::string> readVolume(const std::string& program,
                                              std::vector<std::string> arguments,
                                              const std::vector<std::string>& voxels) {
    // The voxels follow the fixed arguments, so the reader gets its file first and then one
    // "I,J,K" argument per voxel to print.
    arguments.insert(arguments.end(), voxels.begin(), voxels.end());
    const auto run = runProgram(program, arguments);
    // A failed reader does not stop the parsing. The map then lacks keys, and a later at() throws,
    // which GoogleTest also reports as a failure.
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> seen;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        // For a line without a space, find gives npos, and npos + 1 wraps to 0, so key and rest
        // both become the whole line.
        std::string key = line.substr(0, space);
        std::string rest = line.substr(space + 1);
        if (key == "value") {
            // Steps past three spaces, leaving `at` on the first component. For "value 3 5 1 42"
            // the rest is "3 5 1 42" and `at` goes 2, 4, 6, which gives the key "value 3 5 1" and
            // the rest "42". An RGB voxel keeps its three numbers together in the rest.
            std::size_t at = 0;
            for (int axis = 0; axis < 3; ++axis) {
                at = rest.find(' ', at) + 1;
            }
            key += " " + rest.substr(0, at - 1);
            rest = rest.substr(at);
        }
        // A repeated key keeps the last line's text.
        seen[key] = rest;
    }
    return seen;
}

// VTK's view of a volume: "dims", "spacing", "origin", "type", "components" and "value I J K".
std::map<std::string, std::string> readWithVtk(const std::filesystem::path& header,
                                               const std::vector<std::string>& voxels) {
    return readVolume(
        "/usr/bin/python3",
        {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/vtk_read_volume.py", header.string()},
        voxels);
}

// The sample the series holds at column i, row j of its k-th slice in Instance Number order.
long long sampleAt(const sample::SeriesOptions& options, int i, int j, int k) {
    // k indexes the slices that exist, not Instance Numbers: with instance 4 absent, k = 3 is
    // instance 5.
    const auto slices = sample::seriesSlices(options);
    const std::string bytes = sample::pixelBytes(options, slices[k]);
    const int width = options.bitsAllocated / 8;
    // Byte offset of the sample in a row-by-row image. With 16 columns and 2-byte samples, column
    // 3 of row 5 starts at (5 * 16 + 3) * 2 = 166.
    const std::size_t at = (static_cast<std::size_t>(j) * options.columns + i) * width;
    unsigned long long raw = 0;
    // The samples are little-endian, so the loop starts at the last byte, the most significant
    // one. The cast to unsigned char keeps a byte above 127 from sign-extending over the bits
    // already gathered.
    for (int b = width - 1; b >= 0; --b) {
        raw = (raw << 8) | static_cast<unsigned char>(bytes[at + b]);
    }
    // Two's complement by hand: the top bit of the allocated width is taken as the sign, which
    // requires Bits Stored to equal Bits Allocated. The 16-bit raw value 64536 becomes 64536 -
    // 65536 = -1000.
    if (options.pixelRepresentation == 1 && (raw >> (width * 8 - 1)) != 0) {
        return static_cast<long long>(raw) - (1LL << (width * 8));
    }
    return static_cast<long long>(raw);
}

class DetachedHeaderCli : public testing::TestWithParam<SampleKind> {};

TEST_P(DetachedHeaderCli, VtkReadsEachVolumeAsTheDicomHoldsIt) {
    test::TempDir dir;
    sample::SeriesOptions options;
    // More than nine columns, or VTK's NRRD reader takes the first axis for vector components.
    options.columns = 16;
    options.rows = 12;
    options.positions = 7;
    // The missing instance is what makes the two modes differ: "volume" puts the remaining slices
    // in one file, while "runs" splits them at the gap.
    options.gaps = {4};
    options.thickness = 2.0;
    // DICOM gives the distance between rows first and between columns second, so VTK's x spacing
    // is expected to be 0.5 and its y spacing 0.75.
    options.pixelSpacing = {0.75, 0.5};
    options.bitsAllocated = GetParam().bitsAllocated;
    options.bitsStored = GetParam().bitsAllocated;
    options.pixelRepresentation = GetParam().pixelRepresentation;
    sample::writeSeries(dir / "in", options);
    const std::string base = (dir / "scan").string();

    for (const char* mode : {"volume", "runs"}) {
        const auto run = runProgram(kConvert, {"--quiet", "--mode", mode, "--header", "nrrd",
                                               "--header", "mhd", (dir / "in").string(), base});
        ASSERT_EQ(run.status, 0) << run.err;
        // volume: all six slices; runs: instances 1-3, then 5-7 (4 is missing).
        const bool isRuns = std::string(mode) == "runs";
        // Pairs each output's name suffix with the index, for sampleAt, of its first slice. The
        // suffixes differ between the modes, so the second conversion does not overwrite the first
        // one's volume.
        const std::vector<std::pair<std::string, int>> volumes =
            isRuns ? std::vector<std::pair<std::string, int>>{{"_1", 0}, {"_2", 3}}
                   : std::vector<std::pair<std::string, int>>{{"", 0}};
        for (const auto& [suffix, firstSlice] : volumes) {
            const int depth = isRuns ? 3 : 6;
            // z falls by the thickness per instance: the six slices span 12 in five steps (the
            // absent one among them), each run 4 in two.
            const double slicePitch = isRuns ? 4.0 / 2 : 12.0 / 5;
            // The first slice's Image Position: the image centred on the z axis.
            const std::string origin = "-4 -4.5 " + std::string(firstSlice == 0 ? "0" : "-8");
            for (const char* extension : {".nhdr", ".mhd"}) {
                const auto seen =
                    readWithVtk(base + suffix + extension, {"0,0,0", "15,11,2", "3,5,1"});
                SCOPED_TRACE(std::string(mode) + suffix + extension);
                EXPECT_EQ(seen.at("dims"), "16 12 " + std::to_string(depth));
                // Spacing is compared as numbers, since a value such as 2.4 need not be printed
                // with the same digits it was computed from.
                std::istringstream spacing(seen.at("spacing"));
                double column = 0, row = 0, slice = 0;
                spacing >> column >> row >> slice;
                EXPECT_DOUBLE_EQ(column, 0.5);
                EXPECT_DOUBLE_EQ(row, 0.75);
                EXPECT_DOUBLE_EQ(slice, slicePitch);
                EXPECT_EQ(seen.at("origin"), origin);
                EXPECT_EQ(seen.at("type"), GetParam().vtkType);
                EXPECT_EQ(seen.at("components"), "1");
                EXPECT_EQ(seen.at("value 0 0 0"),
                          std::to_string(sampleAt(options, 0, 0, firstSlice)));
                // Slice numbers restart at 0 in each output, so firstSlice moves them back to the
                // whole series: slice 2 of "_2" is index 5, instance 7.
                EXPECT_EQ(seen.at("value 15 11 2"),
                          std::to_string(sampleAt(options, 15, 11, firstSlice + 2)));
                EXPECT_EQ(seen.at("value 3 5 1"),
                          std::to_string(sampleAt(options, 3, 5, firstSlice + 1)));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, DetachedHeaderCli, testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// With no --mode given, the converter writes one numbered .raw per slice, so its headers have two
// axes. Unequal columns and rows show that sizes lists columns first, and the data file is named
// without its folder although the base path has one.
TEST(DetachedHeaderCliEdges, RawSlicesGetTwoDimensionalHeaders) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 2;
    options.columns = 10;
    options.rows = 11;
    sample::writeSeries(dir / "in", options);
    const std::string base = (dir / "s").string();
    const auto run =
        runProgram(kConvert, {"--quiet", "--header=nrrd", (dir / "in").string(), base});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string header = test::readFile(base + "0002.nhdr");
    EXPECT_NE(header.find("dimension: 2\nsizes: 10 11\n"), std::string::npos) << header;
    EXPECT_NE(header.find("data file: s0002.raw\n"), std::string::npos) << header;
}

// RGB slices written by pydicom: the volume holds every sample, and VTK and ITK read the
// headers' volume as three components.
TEST(DetachedHeaderCliEdges, ColourSlicesReadBackAsThreeComponents) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "in");
    constexpr int kRows = 6;
    constexpr int kColumns = 10;
    // The fixture's sample of pixel p, component c of instance n.
    const auto sampleOf = [](int p, int c, int n) { return (7 * p + 50 * c + n) % 256; };
    std::string expected;
    for (int n = 1; n <= 3; ++n) {
        const auto made = runProgram(
            "/usr/bin/python3",
            {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_dicom_fixture.py", "rgb",
             (dir / "in" / ("c" + std::to_string(n) + ".dcm")).string(), std::to_string(kRows),
             std::to_string(kColumns), std::to_string(n), std::to_string(-2 * n)});
        ASSERT_EQ(made.status, 0) << made.err;
        for (int p = 0; p < kRows * kColumns; ++p) {
            for (int c = 0; c < 3; ++c) {
                // Component varies fastest, then pixel, then instance, which is the interleaved
                // order the .vol must have: 3 * 60 * 3 = 540 bytes.
                expected.push_back(static_cast<char>(sampleOf(p, c, n)));
            }
        }
    }
    const std::string base = (dir / "rgb").string();
    const auto run = runProgram(kConvert, {"--mode", "volume", "--header", "nrrd", "--header",
                                           "mhd", (dir / "in").string(), base});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::readFile(base + ".vol"), expected);
    // VTK's NRRD reader takes no axis without a space direction ("none", as the samples of a
    // placed colour volume are), so the .nhdr is read by ITK, the .mhd by both.
    struct Reading {
        const char* extension;
        const char* reader;
    };
    std::vector<Reading> readings = {{".mhd", "VTK"}};
#ifdef PELORIN_ITK_READER_EXE
    readings.push_back({".nhdr", "ITK"});
    readings.push_back({".mhd", "ITK"});
#endif
    const std::vector<std::string> voxels = {"0,0,0", "9,5,2", "3,2,1"};
    for (const auto& [extension, reader] : readings) {
        SCOPED_TRACE(std::string(reader) + " " + extension);
        auto seen = std::string(reader) == "VTK" ? readWithVtk(base + extension, voxels)
                                                 : std::map<std::string, std::string>{};
#ifdef PELORIN_ITK_READER_EXE
        if (std::string(reader) == "ITK") {
            seen = readVolume(PELORIN_ITK_READER_EXE, {base + extension}, voxels);
            // The ITK reader reports its dimensions as "size", so they are copied to "dims" for
            // the checks shared with VTK.
            seen["dims"] = seen["size"];
        }
#endif
        EXPECT_EQ(seen["dims"], "10 6 3");
        EXPECT_EQ(seen["components"], "3");
        if (std::string(reader) == "VTK") {
            EXPECT_EQ(seen["type"], "unsigned char");
        }
        // The first element spells out std::array because the bare braces after it give the
        // compiler nothing to deduce a type from.
        for (const auto& [i, j, k] : {std::array{0, 0, 0}, {9, 5, 2}, {3, 2, 1}}) {
            const int p = j * kColumns + i;
            EXPECT_EQ(seen.at("value " + std::to_string(i) + " " + std::to_string(j) + " " +
                              std::to_string(k)),
                      std::to_string(sampleOf(p, 0, k + 1)) + " " +
                          std::to_string(sampleOf(p, 1, k + 1)) + " " +
                          std::to_string(sampleOf(p, 2, k + 1)));
        }
    }
}

// A header that cannot be written is not a failed conversion: the status stays 0 and the .vol is
// still produced.
TEST(DetachedHeaderCliEdges, UndescribableSamplesGetAWarningAndNoHeader) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 2;
    options.samplesPerPixel = 3;
    options.planarConfiguration = 1;
    options.bitsAllocated = 8;
    options.bitsStored = 8;
    sample::writeSeries(dir / "in", options);
    const std::string base = (dir / "s").string();
    const auto run =
        runProgram(kConvert, {"--mode", "volume", "--header", "mhd", (dir / "in").string(), base});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.err.find("pelorin-convert: warning: no MetaImage header written: samples per "
                     "pixel is 3, stored plane by plane (Planar Configuration (0028,0006) 1)"),
        std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::exists(base + ".vol"));
    EXPECT_FALSE(std::filesystem::exists(base + ".mhd"));
    // --quiet silences the warnings with the rest.
    const auto quiet = runProgram(
        kConvert, {"--quiet", "--mode", "volume", "--header", "mhd", (dir / "in").string(), base});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");
}

// Status 2 marks a bad command line, as opposed to the 1 that a failed conversion returns for an
// unknown series.
TEST(DetachedHeaderCliEdges, UnknownFormatIsAUsageError) {
    const auto run = runProgram(kConvert, {"--header", "nifti", "in", "out"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("unknown header format 'nifti'"), std::string::npos) << run.err;
}

// Two series in one folder, their Instance Numbers interleaved (A: 1, 3, 5; B: 2, 4, 6).
class MixedFolder : public testing::Test {
  protected:
    // Slices are written one at a time so that the Instance Numbers can interleave. Both series
    // use z = 0, -2 and -4, so position cannot tell them apart, and the narrower B gives its
    // volume a different length.
    void SetUp() override {
        std::filesystem::create_directories(dir / "in");
        a.seriesUid = "1.2.826.0.1.3680043.9.7.1";
        a.seriesNumber = 3;
        a.seed = 11;
        b.seriesUid = "1.2.826.0.1.3680043.9.7.2";
        b.seriesNumber = 8;
        b.seed = 12;
        b.modality = "MR";
        b.columns = 32;
        for (auto* options : {&a, &b}) {
            options->positions = 3;
            sample::SliceSpec slice;
            for (int k = 0; k < 3; ++k) {
                slice.instanceNumber = 2 * k + (options == &a ? 1 : 2);
                slice.z = -2.0 * k;
                slice.ordinal = static_cast<std::uint32_t>(k);
                sample::writeSlice(dir / "in", *options, slice);
            }
        }
    }

    // The pixel bytes expected in a .vol, in ascending Instance Number order. The slice fields
    // repeat those of SetUp and must change with them. The series is recognised by address, so
    // pass the member a or b itself: a copy of a would get B's numbers.
    std::string blocksOf(const sample::SeriesOptions& options) const {
        std::string bytes;
        sample::SliceSpec slice;
        for (int k = 0; k < 3; ++k) {
            slice.instanceNumber = 2 * k + (&options == &a ? 1 : 2);
            slice.z = -2.0 * k;
            slice.ordinal = static_cast<std::uint32_t>(k);
            bytes += sample::pixelBytes(options, slice);
        }
        return bytes;
    }

    test::TempDir dir;
    sample::SeriesOptions a;
    sample::SeriesOptions b;
};

TEST_F(MixedFolder, InfoListsBothSeries) {
    const auto run = runProgram(kConvert, {"--info", (dir / "in").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("series found: 2\n"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("  1.2.826.0.1.3680043.9.7.1: number 3, modality CT, 3 slices, 64 x 64\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("  1.2.826.0.1.3680043.9.7.2: number 8, modality MR, 3 slices, 64 x 32\n"),
        std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("warning: the folder holds 2 Series Instance UIDs"), std::string::npos);
}

TEST_F(MixedFolder, SeriesByNumberOrUidConvertsOnlyThatSeries) {
    // Selects by number and by UID; the UID row must give the same bytes as number 8.
    const struct {
        const char* selector;
        bool isA;
    } kSelectors[] = {{"3", true}, {"8", false}, {"1.2.826.0.1.3680043.9.7.2", false}};
    for (const auto& s : kSelectors) {
        // The selector is part of the output name, so the three conversions do not overwrite one
        // another.
        const std::string base = (dir / (std::string("v") + s.selector)).string();
        const auto run = runProgram(kConvert, {"--quiet", "--mode", "volume", "--series",
                                               s.selector, (dir / "in").string(), base});
        ASSERT_EQ(run.status, 0) << s.selector << run.err;
        EXPECT_EQ(test::readFile(base + ".vol"), blocksOf(s.isA ? a : b)) << s.selector;
        // Choosing a series also narrows what --info loads, to 3 of the 6 slices, and the warning
        // about several series disappears.
        const auto info =
            runProgram(kConvert, {"--info", "--series", s.selector, (dir / "in").string()});
        EXPECT_NE(info.out.find("slices loaded: 3\n"), std::string::npos) << info.out;
        EXPECT_EQ(info.out.find("warning: the folder holds"), std::string::npos) << info.out;
    }
}

TEST_F(MixedFolder, AnUnknownSeriesFailsNamingTheFolder) {
    const auto run =
        runProgram(kConvert, {"--series", "99", (dir / "in").string(), (dir / "x").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("pelorin-convert: no series with UID or number 99 in folder: " +
                           (dir / "in").string()),
              std::string::npos)
        << run.err;
    // Raw is the default mode, so x0001.raw would be the first output; its absence shows that the
    // failure came before writing.
    EXPECT_FALSE(std::filesystem::exists(dir / "x0001.raw"));
}

}  // namespace
}  // namespace pelorin
