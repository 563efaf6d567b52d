// Folders as they come from real exports, through pelorin-convert: what it says on standard
// error, its exit status and what it writes. Compressed, big-endian and deflated files are made
// from sample series by DCMTK; a multi-frame and colour files by pydicom.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

const fs::path kPydicomFiles = "/usr/lib/python3/dist-packages/pydicom/data/test_files";

// Five slices of 8 x 8 samples of 16 bits (blocks of 128 bytes), named IM00001.dcm to
// IM00005.dcm in Instance Number order.
sample::SeriesOptions fiveSlices() {
    sample::SeriesOptions options;
    options.positions = 5;
    options.rows = 8;
    options.columns = 8;
    options.shuffledNames = false;
    return options;
}

void writeFiveSlices(const fs::path& in) {
    sample::writeSeries(in, fiveSlices());
}

// Runs a DICOM tool on every file of the folder in place: `tool OPTIONS FILE FILE.new`.
void rewriteEach(const fs::path& in, const std::string& tool, const std::string& option = {}) {
    for (const auto& entry : std::vector<fs::directory_entry>(fs::directory_iterator(in), {})) {
        const std::string file = entry.path().string();
        std::vector<std::string> arguments;
        if (!option.empty()) {
            arguments.push_back(option);
        }
        arguments.insert(arguments.end(), {file, file + ".new"});
        const auto run = runProgram(tool, arguments);
        ASSERT_EQ(run.status, 0) << tool << " " << file << ": " << run.err;
        fs::rename(file + ".new", file);
    }
}

// A file of tests/cli/make_dicom_fixture.py.
void pydicomFixture(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {std::string(PELORIN_SOURCE_DIR) +
                                    "/tests/cli/make_dicom_fixture.py"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto run = runProgram("/usr/bin/python3", all);
    ASSERT_EQ(run.status, 0) << run.err;
}

// A file of tests/cli/make_frames_fixture.py of that kind in `in`.
void framesFixture(const std::string& kind, const fs::path& in) {
    fs::create_directories(in);
    const auto run = runProgram(
        "/usr/bin/python3", {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_frames_fixture.py",
                             kind, in.string(), (in.parent_path() / "reference").string()});
    ASSERT_EQ(run.status, 0) << run.err;
}

// A slice of the series as a broken export leaves it, before its first: Rows and Columns of
// 46341 (a block of 4 GiB), 100 bytes of pixel data.
void writeLyingSlice(const fs::path& file) {
    test::DicomBuilder b;
    b.preamble()
        .explicitElement(0x0018, 0x0050, "DS", "1.25")
        .explicitElement(0x0020, 0x000E, "UI", "2.25.22 ")
        .explicitElement(0x0020, 0x0013, "IS", "0 ")
        .explicitElement(0x0020, 0x0032, "DS", "0\\0\\1.25")
        .explicitElement(0x0028, 0x0010, "US", test::u16(46341))
        .explicitElement(0x0028, 0x0011, "US", test::u16(46341))
        .explicitElement(0x0028, 0x0100, "US", test::u16(16))
        .explicitElement(0x7FE0, 0x0010, "OW", std::string(100, 'p'));
    b.writeTo(file);
}

struct FolderCase {
    const char* name;
    std::function<void(const fs::path& in)> make;  // makes the folder `in` (or leaves it out)
    std::vector<std::string> options;              // before INPUT_FOLDER and OUTPUT_BASE
    int status;
    // Standard error line by line, each line starting with its text; IN stands for the folder.
    std::vector<std::string> err;
    // What was written, by name, with its bytes (-1: any number).
    std::map<std::string, long long> written;
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kDecompress = "; decompress the files first with a DICOM toolkit";

const FolderCase kFolderCases[] = {
    {"normal series", writeFiveSlices, {}, 0, {}, {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
    {"jpeg lossless",
     [](const fs::path& in) {
         writeFiveSlices(in);
         rewriteEach(in, "dcmcjpeg");
     },
     {},
     0,
     {},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
    {"rle",
     [](const fs::path& in) {
         writeFiveSlices(in);
         rewriteEach(in, "dcmcrle");
     },
     {"--header", "nrrd"},
     0,
     {},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}, {"scan.nhdr", -1}}},
    {"jpeg 2000",
     [](const fs::path& in) {
         fs::create_directories(in);
         fs::copy_file(kPydicomFiles / "MR_small_jp2klossless.dcm", in / "mr.dcm");
     },
     {},
     0,
     // A real MR file, with one window value as MR scanners store it: nothing said of that.
     {},
     {{"scan.vol", 64 * 64 * 2}, {"scan.vif", -1}}},
    // A syntax no decoder reads is refused once: its compressed bytes are not taken for padding.
    {"undecoded syntax",
     [](const fs::path& in) {
         writeFiveSlices(in);
         rewriteEach(in, "dcmcjpeg");
         for (const auto& entry : fs::directory_iterator(in)) {
             pydicomFixture({"relabel", entry.path().string(), "1.2.840.10008.1.2.4.100"});
         }
     },
     {},
     1,
     {"pelorin-convert: not converted: 5 slices hold compressed (encapsulated) pixel data "
      "(transfer syntax 1.2.840.10008.1.2.4.100, MPEG2 Main Profile): "
      "IM00001.dcm, IM00002.dcm, IM00003.dcm and 2 more" +
      kDecompress},
     {}},
    {"compressed, as stored",
     [](const fs::path& in) {
         writeFiveSlices(in);
         rewriteEach(in, "dcmcjpeg");
     },
     {"--as-stored", "--header", "nrrd"},
     0,
     {"pelorin-convert: warning: 5 slices hold compressed (encapsulated) pixel data (transfer "
      "syntax 1.2.840.10008.1.2.4.70, JPEG Lossless, First-Order Prediction): IM00001.dcm, "
      "IM00002.dcm, IM00003.dcm and 2 more; the output holds the compressed bytes, not samples",
      "pelorin-convert: warning: no NRRD header written: the blocks hold compressed pixel data "
      "as stored, not samples"},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
    {"big-endian",
     [](const fs::path& in) {
         writeFiveSlices(in);
         rewriteEach(in, "dcmconv", "+tb");
     },
     {},
     0,
     {},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
    {"deflated",
     [](const fs::path& in) {
         writeFiveSlices(in);
         rewriteEach(in, "dcmconv", "+td");
         test::writeFile(in / "notes.txt", "scanned 2024");
     },
     {},
     0,
     {},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
    {"missing folder", [](const fs::path&) {}, {}, 1, {"pelorin-convert: no such folder: IN/"}, {}},
    {"a file as the folder",
     [](const fs::path& in) { test::writeFile(in, "not a folder"); },
     {},
     1,
     {"pelorin-convert: not a folder: IN/"},
     {}},
    {"two reconstructions",
     [](const fs::path& in) {
         writeFiveSlices(in);
         auto other = fiveSlices();
         other.seriesUid = "1.2.3.4";
         other.seriesNumber = 2;
         other.firstInstance = 6;
         other.seed = 2;
         other.shuffledNames = true;
         sample::writeSeries(in, other);
     },
     {},
     0,
     {"pelorin-convert: warning: the folder holds 2 Series Instance UIDs, whose slices are mixed "
      "into one conversion: 2.25.22 (number 1, 5 slices), 1.2.3.4 (number 2, 5 slices); convert "
      "one of them with --series NUMBER or --series UID",
      // They cover the same positions: two volumes, not one of ten blocks back and forth.
      "pelorin-convert: warning: the slices cover 5 positions 2 times (repeated volumes: time "
      "points, diffusion directions, echoes); modes volume, filled and runs write 2 volumes of 5 "
      "slices, _1 to _2 after the output name"},
     {{"scan_1.vol", 5 * 128}, {"scan_1.vif", -1}, {"scan_2.vol", 5 * 128}, {"scan_2.vif", -1}}},
    {"a smaller scout first",
     [](const fs::path& in) {
         writeFiveSlices(in);
         auto scout = fiveSlices();
         scout.rows = scout.columns = 4;
         sample::writeSlice(in, scout, {0, 1.25, 9});
     },
     {},
     0,
     {"pelorin-convert: warning: 5 slices differ in size from the first slice (4 x 4, 2 bytes per "
      "sample, 1 sample per pixel): IM00001.dcm, IM00002.dcm, IM00003.dcm and 2 more; every block "
      "keeps the first slice's 32 bytes, so theirs are cut or padded with zeros",
      // The scout's corner lies elsewhere: from it to the last slice the positions lean.
      "pelorin-convert: warning: the slice positions do not lie along the slice normal but lean "
      "from it by 12.7499 degrees"},
     {{"scan.vol", 6 * 32}, {"scan.vif", -1}}},
    {"a larger scout first",
     [](const fs::path& in) {
         writeFiveSlices(in);
         auto scout = fiveSlices();
         scout.rows = scout.columns = 64;
         sample::writeSlice(in, scout, {0, 1.25, 9});
     },
     {},
     1,
     {"pelorin-convert: not converted: the output would hold more zero padding than pixel data: "
      "40320 bytes of zeros against 8832 bytes read, as every block takes the first slice's size "
      "of 8192 bytes (64 x 64, 2 bytes per sample, 1 sample per pixel): IM00010.dcm; check that "
      "the first slice belongs to the series",
      "pelorin-convert: warning: 5 slices differ in size from the first slice (64 x 64",
      "pelorin-convert: warning: 5 slices hold fewer pixel data bytes than a block (8192)",
      "pelorin-convert: warning: the slice positions do not lie along the slice normal but lean "
      "from it by 72.4805 degrees"},
     {}},
    {"a three-plane localizer",
     [](const fs::path& in) {
         writeFiveSlices(in);
         auto localizer = fiveSlices();
         localizer.seriesUid = "1.2.3.5";
         localizer.seriesNumber = 9;
         for (std::int32_t k = 0; k < 3; ++k) {
             sample::writeSlice(in, localizer, {-k, 0.0, static_cast<std::uint32_t>(20 + k)});
         }
     },
     {},
     0,
     {"pelorin-convert: warning: the folder holds 2 Series Instance UIDs, whose slices are mixed "
      "into one conversion: 1.2.3.5 (number 9, 3 slices), 2.25.22 (number 1, 5 slices)"},
     {{"scan.vol", 8 * 128}, {"scan.vif", -1}}},
    {"two echoes",
     [](const fs::path& in) {
         writeFiveSlices(in);
         auto second = fiveSlices();
         second.firstInstance = 6;
         second.seed = 3;
         second.seriesUid = "2.25.22";
         second.shuffledNames = true;
         sample::writeSeries(in, second);
     },
     {},
     0,
     // Two volumes of five slices, and no advice to order them by position, which would
     // interleave them.
     {"pelorin-convert: warning: the slices cover 5 positions 2 times (repeated volumes: time "
      "points, diffusion directions, echoes); modes volume, filled and runs write 2 volumes of 5 "
      "slices, _1 to _2 after the output name"},
     {{"scan_1.vol", 5 * 128}, {"scan_1.vif", -1}, {"scan_2.vol", 5 * 128}, {"scan_2.vif", -1}}},
    {"a duplicate copy of a slice",
     [](const fs::path& in) {
         writeFiveSlices(in);
         fs::copy_file(in / "IM00003.dcm", in / "IM00003 copy.dcm");
     },
     {},
     0,
     {"pelorin-convert: warning: 1 slice repeats the SOP Instance UID (0008,0018) of an earlier "
      "slice: copies of one image: IM00003"},
     {{"scan.vol", 6 * 128}, {"scan.vif", -1}}},
    {"an enhanced multi-frame file",
     [](const fs::path& in) {
         fs::create_directories(in);
         pydicomFixture({"multiframe", (in / "enhanced.dcm").string(), "176", "16", "16"});
     },
     {},
     0,
     // Its frames give no position: one volume, not placed.
     {"pelorin-convert: warning: no slice has both an Image Position (0020,0032) and a usable "
      "Image Orientation (0020,0037); the volume is not placed, and its headers give its "
      "spacings only"},
     {{"scan.vol", 176 * 16 * 16 * 2}, {"scan.vif", -1}}},
    {"an enhanced file of fewer per-frame items than frames",
     [](const fs::path& in) { framesFixture("enhanced-short", in); },
     {},
     1,
     {"pelorin-convert: not converted: 1 file holds several frames (Number of Frames (0028,0008), "
      "5 frames in all) whose Per-frame Functional Groups Sequence (5200,9230) does not hold one "
      "item per frame: enhanced-short.dcm; split the frames into single-frame files first",
      "pelorin-convert: warning: no slice has both an Image Position (0020,0032) and a usable "
      "Image Orientation (0020,0037); the volume is not placed, and its headers give its "
      "spacings only"},
     {}},
    {"a mosaic that does not say how many images it tiles",
     [](const fs::path& in) { framesFixture("mosaic-no-count", in); },
     {},
     1,
     {"pelorin-convert: not converted: 1 slice is a mosaic (Image Type (0008,0008) MOSAIC) that "
      "does not say how many images it tiles (Number Of Images In Mosaic (0019,100A) of Siemens' "
      "private block (0019,0010)): mosaic-no-count.dcm; give --as-stored to convert each mosaic "
      "as one image of all its tiles"},
     {}},
    {"a mosaic that does not say how many images it tiles, as stored",
     [](const fs::path& in) { framesFixture("mosaic-no-count", in); },
     {"--as-stored"},
     0,
     {"pelorin-convert: warning: 1 slice is a mosaic (Image Type (0008,0008) MOSAIC) that does "
      "not say how many images it tiles (Number Of Images In Mosaic (0019,100A) of Siemens' "
      "private block (0019,0010)): mosaic-no-count.dcm; it is converted as one image of all its "
      "tiles"},
     {{"scan.vol", 72 * 60 * 2}, {"scan.vif", -1}}},
    {"a multi-frame file, as stored",
     [](const fs::path& in) {
         fs::create_directories(in);
         fs::copy_file(kPydicomFiles / "rtdose.dcm", in / "rtdose.dcm");
     },
     {"--as-stored"},
     0,
     {"pelorin-convert: warning: 1 file holds several frames (Number of Frames (0028,0008), 15 "
      "frames in all) that give no position of each frame (no Per-frame Functional Groups "
      "Sequence (5200,9230), and no Image Position (Patient) (0020,0032) and Orientation "
      "(0020,0037) with a Spacing Between Slices (0018,0088) or a Slice Vector (0054,0080) to "
      "step them by): rtdose.dcm; only the first frame of each file is converted: 14 frames are "
      "lost"},
     {{"scan.vol", 10 * 10 * 4}, {"scan.vif", -1}}},
    {"an RGB series",
     [](const fs::path& in) {
         auto colour = fiveSlices();
         colour.samplesPerPixel = 3;
         colour.bitsAllocated = colour.bitsStored = 8;
         colour.pixelRepresentation = 0;
         sample::writeSeries(in, colour);
     },
     {"--header", "mhd"},
     0,
     {"pelorin-convert: warning: 5 slices have more than one sample per pixel (3, RGB, pixel by "
      "pixel): IM00001.dcm, IM00002.dcm, IM00003.dcm and 2 more; every block holds all samples"},
     {{"scan.vol", 5 * 8 * 8 * 3}, {"scan.vif", -1}, {"scan.mhd", -1}}},
    {"a first slice that claims 46341 x 46341",
     [](const fs::path& in) {
         writeFiveSlices(in);
         writeLyingSlice(in / "broken.dcm");
     },
     {"--header", "nrrd"},
     1,
     {"pelorin-convert: not converted: the output would hold more zero padding than pixel data: "
      "25769858632 bytes of zeros against 740 bytes read, as every block takes the first slice's "
      "size of 4294976562 bytes (46341 x 46341, 2 bytes per sample, 1 sample per pixel): "
      "broken.dcm; check that the first slice belongs to the series",
      "pelorin-convert: warning: 5 slices differ in size from the first slice (46341 x 46341",
      "pelorin-convert: warning: 6 slices hold fewer pixel data bytes than a block (4294976562)",
      // Its slice has an Image Position but no Image Orientation, the others both.
      "pelorin-convert: not converted: 1 slice has no Image Position (0020,0032) or no usable "
      "Image Orientation (0020,0037) where the others have both, so the slices are no volume: "
      "broken.dcm; convert them with --mode raw",
      "pelorin-convert: warning: the slice positions do not lie along the slice normal but lean "
      "from it by 24.3491 degrees"},
     {}},
    {"one window value, as MR stores it",
     [](const fs::path& in) {
         auto mr = fiveSlices();
         mr.windows = 1;
         sample::writeSeries(in, mr);
     },
     {},
     0,
     {},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
    {"no window at all",
     [](const fs::path& in) {
         auto mr = fiveSlices();
         mr.windows = 0;
         sample::writeSeries(in, mr);
     },
     {},
     0,
     {},
     {{"scan.vol", 5 * 128}, {"scan.vif", -1}}},
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::map<std::string, long long> writtenIn(const fs::path& folder) {
    std::map<std::string, long long> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] =
            static_cast<long long>(fs::file_size(entry.path()));
    }
    return files;
}

class FolderThroughConverter : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderThroughConverter, SaysWhatItFindsAndWritesOnlyWhatIsTrue) {
    const FolderCase& c = GetParam();
    test::TempDir dir;
    const fs::path in = dir / "in";
    c.make(in);
    fs::create_directory(dir / "out");
    std::vector<std::string> arguments = {"--mode", "volume"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {in.string(), (dir / "out" / "scan").string()});
    const auto run = runProgram(kConvert, arguments);

    EXPECT_EQ(run.status, c.status) << run.err;
    const auto lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), c.err.size()) << run.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string expected = c.err[i];
        if (const auto at = expected.find("IN/"); at != std::string::npos) {
            expected.replace(at, 2, in.string());
        }
        EXPECT_TRUE(lines[i].starts_with(expected)) << lines[i] << "\nexpected\n" << expected;
    }
    auto written = writtenIn(dir / "out");
    for (auto& [name, bytes] : written) {
        if (const auto expected = c.written.find(name);
            expected != c.written.end() && expected->second < 0) {
            bytes = -1;
        }
    }
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(run.out.empty(), c.status != 0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderThroughConverter, testing::ValuesIn(kFolderCases),
                         test::NamedAfterCase());

// The converter writes what the window writes of the same folder, in every mode: the decoded
// frames of a compressed series, and with --as-stored whatever the files store of the others.
TEST(AsStored, WritesTheWindowsBytes) {
    test::TempDir dir;
    writeFiveSlices(dir / "jpeg");
    rewriteEach(dir / "jpeg", "dcmcjpeg");
    fs::create_directories(dir / "frames");
    fs::copy_file(kPydicomFiles / "rtdose.dcm", dir / "frames" / "rtdose.dcm");
    writeFiveSlices(dir / "scout");
    auto scout = fiveSlices();
    scout.rows = scout.columns = 64;
    sample::writeSlice(dir / "scout", scout, {0, 1.25, 9});

    for (const char* folder : {"jpeg", "frames", "scout"}) {
        const bool isDecoded = std::string(folder) == "jpeg";
        for (const auto& [mode, code] : {std::pair{"raw", kMultiRaw},
                                         {"volume", kSingleVolume},
                                         {"filled", kFilledVolume},
                                         {"runs", kRunVolumes}}) {
            SCOPED_TRACE(std::string(folder) + " " + mode);
            const fs::path cli = dir / (std::string(folder) + "_" + mode + "_cli");
            const fs::path window = dir / (std::string(folder) + "_" + mode + "_window");
            fs::create_directories(cli);
            fs::create_directories(window);
            std::vector<std::string> arguments = {"--quiet", "--mode", mode};
            if (!isDecoded) {
                arguments.push_back("--as-stored");
            }
            arguments.insert(arguments.end(), {(dir / folder).string(), (cli / "s").string()});
            const auto run = runProgram(kConvert, arguments);
            ASSERT_EQ(run.status, 0) << run.err;
            SilentProgress progress;
            test::RecordingReporter errors;
            testing::internal::CaptureStderr();
            ASSERT_EQ(runConversion(code, (dir / folder).native() + "/", (window / "s").native(),
                                    progress, errors),
                      0);
            testing::internal::GetCapturedStderr();
            const auto cliFiles = writtenIn(cli);
            ASSERT_EQ(cliFiles, writtenIn(window));
            for (const auto& [name, bytes] : cliFiles) {
                EXPECT_EQ(test::readFile(cli / name), test::readFile(window / name)) << name;
            }
        }
    }
}

// The reader's warnings of attributes no conversion reads: none without --verbose, one line per
// file with it. The window's program writes the reader's own lines, file after file.
TEST(ReaderWarnings, OfUnusedAttributesAreSaidOnlyPerFileWithVerbose) {
    test::TempDir dir;
    auto mr = fiveSlices();
    mr.windows = 1;
    mr.positions = 3;
    sample::writeSeries(dir / "in", mr);
    const std::string in = (dir / "in").string();
    const std::string base = (dir / "s").string();

    // Window Center and Width are read by no conversion: said only with --verbose.
    const auto summary = runProgram(kConvert, {in, base});
    EXPECT_EQ(summary.status, 0);
    EXPECT_EQ(summary.err, "");

    const auto quiet = runProgram(kConvert, {"--quiet", in, base});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out + quiet.err, "");

    const auto verbose = runProgram(kConvert, {"--verbose", in, base});
    EXPECT_EQ(verbose.status, 0);
    std::string expected;
    for (const char* attribute : {"Window Center (0028,1050)", "Window Width (0028,1051)"}) {
        for (const char* file : {"IM00001.dcm", "IM00002.dcm", "IM00003.dcm"}) {
            expected += std::string("pelorin-convert: warning: ") + file +
                        ": fewer than 3 values in " + attribute + "; it is not read\n";
        }
    }
    EXPECT_EQ(verbose.err, expected);

    SilentProgress progress;
    test::RecordingReporter errors;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runConversion(kMultiRaw, (dir / "in").native() + "/", base, progress, errors), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNNING: Window Center Tag NOT read\nWARNNING: Window Width Tag NOT read\n"
              "WARNNING: Window Center Tag NOT read\nWARNNING: Window Width Tag NOT read\n"
              "WARNNING: Window Center Tag NOT read\nWARNNING: Window Width Tag NOT read\n");
}

// --info counts the skipped entries per reason with their first names, where in the file each
// broke, and every name with --verbose.
TEST(SkippedEntries, InfoTellsWhyPerReason) {
    test::TempDir dir;
    const fs::path in = dir / "in";
    writeFiveSlices(in);
    for (int k = 1; k <= 5; ++k) {
        test::writeFile(in / ("note" + std::to_string(k) + ".txt"), "patient list\r\n");
    }
    fs::create_directory(in / "sub");
    const std::string slice = test::readFile(in / "IM00002.dcm");
    const std::size_t rows = slice.find(test::u16(0x0028) + test::u16(0x0010) + "US");
    test::writeFile(in / "cut.dcm", slice.substr(0, rows + 5));
    test::DicomBuilder bigEndian;
    bigEndian.preamble().explicitElement(0x0002, 0x0010, "UI",
                                         std::string("1.2.840.10008.1.2.2\0", 20));
    bigEndian.writeTo(in / "be.dcm");

    const auto info = runProgram(kConvert, {"--info", in.string()});
    EXPECT_EQ(info.status, 0) << info.err;
    const std::string expected =
        "entries skipped: 8\n"
        "  5 files are not DICOM: note1.txt, note2.txt, note3.txt and 2 more\n"
        "  1 entry is not a regular file (a folder, pipe or device): sub\n"
        // A big-endian file is read like any other: this one holds no Pixel Data.
        "  1 file is DICOM without Pixel Data (7FE0,0010), such as a report: be.dcm\n"
        "  1 file is cut short inside an element: cut.dcm (at offset " +
        std::to_string(rows) + " in element (0028,0010))\n";
    // The listing order of the notes is the system's: only the count and the form are sure.
    const auto at = info.out.find("entries skipped: 8\n");
    ASSERT_NE(at, std::string::npos) << info.out;
    const std::string told = info.out.substr(at, info.out.find("transfer syntax: ") - at);
    EXPECT_EQ(linesOf(told).size(), linesOf(expected).size()) << told;
    for (const auto& line : linesOf(expected)) {
        if (line.find("note") == std::string::npos) {
            EXPECT_NE(told.find(line), std::string::npos) << line << "\nin\n" << told;
        }
    }
    EXPECT_NE(told.find("  5 files are not DICOM: note"), std::string::npos) << told;
    EXPECT_NE(told.find(" and 2 more\n"), std::string::npos) << told;

    const auto verbose = runProgram(kConvert, {"--info", "--verbose", in.string()});
    for (int k = 1; k <= 5; ++k) {
        EXPECT_NE(verbose.out.find("note" + std::to_string(k) + ".txt"), std::string::npos);
    }
    EXPECT_EQ(verbose.out.find(" more\n"), std::string::npos) << verbose.out;
}

}  // namespace
}  // namespace pelorin
