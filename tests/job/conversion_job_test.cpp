// Conversions from end to end through runConversion, on sample series written as DICOM files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "job/series_job.h"
#include "platform/list_directory.h"
#include "sample/sample_series.h"
#include "series/series_loading.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// A folder text as the window passes it: the folder followed by the system's separator.
NativeText withSeparator(const std::filesystem::path& folder) {
    // NativeText(1, c) is a text of one character, so exactly one separator is added; the
    // separator test further down shows that a folder text without it finds no slices.
    return folder.native() + NativeText(1, std::filesystem::path::preferred_separator);
}

using sample::SeriesOptions;

struct SeriesCase {
    const char* name;
    SeriesOptions options;
    std::int64_t fillSample;  // the smallest masked sample of the series
};

// Starts from 8 positions of 6 x 5 samples and runs the change last, so a case names only what
// differs and may override the three sizes too.
SeriesOptions with(std::function<void(SeriesOptions&)> change) {
    SeriesOptions options;
    options.positions = 8;
    options.rows = 6;
    options.columns = 5;
    change(options);
    return options;
}

const SeriesCase kSeriesCases[] = {
    {"Explicit16WithGaps", with([](auto& o) {
         // One lone gap and one of two neighbours, so five of the eight slices are written and
         // they fall into runs of unequal length.
         o.gaps = {3, 6, 7};
     }),
     -1024},
    {"Implicit16WithSequences", with([](auto& o) {
         o.implicitVr = true;
         o.sequences = true;
         o.gaps = {4};
     }),
     -1024},
    // Unsigned samples are searched as unsigned numbers: 250 is 250, and 7 the smallest.
    {"Unsigned8Bit", with([](auto& o) {
         // Taken as a signed byte, 250 would be -6 and would win the search over 7.
         o.bitsAllocated = o.bitsStored = 8;
         o.pixelRepresentation = 0;
         o.low = 7;
         o.high = 250;
         o.gaps = {2};
     }),
     7},
    {"Signed32Bit", with([](auto& o) {
         // Both ends lie outside the 16-bit range of -32768 to 32767, so samples cut to 16 bits
         // would give a wrong fill sample and wrong files.
         o.bitsAllocated = o.bitsStored = 32;
         o.low = -70000;
         o.high = 90000;
         o.gaps = {5, 6};
     }),
     -70000},
    // 12 bits stored of unsigned samples: the mask leaves every value as it is.
    {"Unsigned12Of16", with([](auto& o) {
         // Twelve bits hold 0 to 4095, and 100 to 4000 fits within that.
         o.bitsStored = 12;
         o.pixelRepresentation = 0;
         o.low = 100;
         o.high = 4000;
         o.gaps = {2};
     }),
     100},
    {"NegativeInstanceNumbers", with([](auto& o) {
         // Eight positions counted from -4 end at 3, so the gap at -2 lies inside the series and
         // the numbering crosses zero.
         o.firstInstance = -4;
         o.gaps = {-2};
     }),
     -1024},
    {"NoGaps", with([](auto& o) { o.positions = 5; }), -1024},
    {"OneSlice", with([](auto& o) { o.positions = 1; }), -1024},
    {"ThinSlicesOddSize", with([](auto& o) {
         // With 5 columns of one byte each, a slice has 3 x 5 = 15 bytes, an odd length.
         o.rows = 3;
         o.bitsAllocated = o.bitsStored = 8;
         o.low = -100;
         o.high = 100;
         o.thickness = 0.6;
         o.gaps = {5};
     }),
     -100},
};

// googletest finds this overload through the argument's namespace; without it a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const SeriesCase& c, std::ostream* out) {
    *out << c.name;
}

// Each of the nine series is paired with each of the four modes, which makes 36 tests.
class ConversionTest : public ::testing::TestWithParam<std::tuple<SeriesCase, ConversionMode>> {};

// The expected files are worked out from the series' options, not from the converter's output, and
// compared as a whole map, so a missing file, a surplus one or a differing byte fails the test.
TEST_P(ConversionTest, WritesExactlyTheExpectedFiles) {
    const auto& [series, mode] = GetParam();
    test::TempDir dir;
    const auto slices = sample::writeSeries(dir / "in", series.options);
    std::filesystem::create_directory(dir / "out");
    test::RecordingSink progress;
    test::RecordingReporter errors;

    const int result = runConversion(mode, withSeparator(dir / "in"),
                                     (dir / "out" / "scan").native(), progress, errors);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(errors.failures.empty());
    const auto expected = test::expectedOutputs(series.options, mode, series.fillSample);
    EXPECT_EQ(test::writtenOutputs(dir / "out", "scan"), expected);

    // The range once before anything is written, one advance per slice copied, and a word on
    // each file finished.
    ASSERT_FALSE(progress.calls.empty());
    // The count is of slices written, not of positions: 8 positions with 3 gaps give "range 5".
    // front() needs the non-empty list asserted just before.
    EXPECT_EQ(progress.calls.front(), "range " + std::to_string(slices.size()));
    EXPECT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "advance"),
              static_cast<long>(slices.size()));
    EXPECT_EQ(std::count_if(progress.calls.begin(), progress.calls.end(),
                            [](const auto& call) { return call.starts_with("written "); }),
              static_cast<long>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(SeriesAndModes, ConversionTest,
                         ::testing::Combine(::testing::ValuesIn(kSeriesCases),
                                            ::testing::Values(kMultiRaw, kSingleVolume,
                                                              kFilledVolume, kRunVolumes)),
                         [](const auto& info) {
                             // Test names must be unique within the suite and free of spaces and
                             // dashes, so the mode goes in as its number.
                             return std::string(std::get<0>(info.param).name) + "_Mode" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

// A series' job hands back each file it wrote in the order the host heard of them, as each lies
// in the folder.
TEST(SeriesJob, HandsBackEveryFileItWrote) {
    const SeriesOptions options = with([](auto& o) { o.gaps = {3, 6, 7}; });
    for (const ConversionMode mode : {kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes}) {
        SCOPED_TRACE(mode);
        // Each mode gets a folder of its own; files left by the mode before would otherwise turn
        // up in the comparison with the folder.
        test::TempDir dir;
        sample::writeSeries(dir / "in", options);
        test::RecordingSink progress;
        SeriesSettings settings;
        settings.mode = mode;
        settings.refuses = false;
        FolderSource source;
        source.folder = withSeparator(dir / "in");
        const SeriesOutcome converted =
            runSeriesJob(settings, source, (dir / "scan").native(), progress);
        ASSERT_TRUE(converted.isComplete);
        const WrittenFiles& written = converted.written;

        std::vector<std::string> told;
        std::map<std::string, std::string> described;
        for (const WrittenFile& file : written) {
            // Rebuilds the line the sink records, such as "written scan0001.raw 60" for a raw
            // slice of 6 x 5 samples of two bytes.
            told.push_back("written " + file.path.filename().string() + " " +
                           std::to_string(file.bytes));
            // Dropping the four letters of "scan" leaves keys like "0001.raw", the form in which
            // writtenOutputs names its files.
            described[file.path.filename().string().substr(4)] = test::readFile(file.path);
            EXPECT_EQ(file.bytes, described[file.path.filename().string().substr(4)].size());
        }
        // The range and advance calls go, and the remaining lines keep their order, so the
        // comparison checks the sequence of files as well as their names and sizes.
        std::erase_if(progress.calls,
                      [](const auto& call) { return !call.starts_with("written "); });
        EXPECT_EQ(told, progress.calls);
        // Comparing with the folder itself catches a file that was written but is missing from the
        // job's list.
        EXPECT_EQ(described, test::writtenOutputs(dir.path(), "scan"));
    }
}

// googletest builds a fresh fixture for each test, but within one test the sink and the reporter
// gather calls over all conversions, so a test that converts repeatedly must clear the failures or
// count them together.
class FolderTest : public ::testing::Test {
  protected:
    int convert(ConversionMode mode, const NativeText& folderText) {
        // This does nothing where the folder exists, so convert can be called again, also after a
        // test has removed the output folder.
        std::filesystem::create_directories(dir / "out");
        return runConversion(mode, folderText, (dir / "out" / "scan").native(), progress, errors);
    }
    NativeText in() const { return withSeparator(dir / "in"); }
    test::TempDir dir;
    test::RecordingSink progress;
    test::RecordingReporter errors;
};

TEST_F(FolderTest, OrdersByInstanceNumberKeepingTheListingOrderOfEqualNumbers) {
    SeriesOptions options = with([](auto&) {});
    std::filesystem::create_directories(dir / "in");
    const std::int32_t instances[] = {3, -1, 2, 2, 2, 7, -1};
    for (std::uint32_t i = 0; i < std::size(instances); ++i) {
        // The index i differs for each slice and so tells apart those that share an instance
        // number.
        sample::writeSlice(dir / "in", options, {instances[i], -1.0 * i, i});
    }
    // Which file holds which slice, in the order the folder lists them.
    std::vector<std::filesystem::path> listing;
    // The order of a listing is up to the system, so the test asks the same folder for it instead
    // of assuming one.
    listDirectory(in(), nativeFromAscii("*.*"), listing);
    std::vector<sample::SliceSpec> listed;
    for (const auto& path : listing) {
        for (std::uint32_t i = 0; i < std::size(instances); ++i) {
            // The position is given as 0 here, so the lookup relies on file names that do not
            // depend on it.
            if (path.filename() == sample::fileName(options, {instances[i], 0, i})) {
                listed.push_back({instances[i], -1.0 * i, i});
            }
        }
    }
    // The sort must be stable: the three slices numbered 2 and the two numbered -1 have to stay in
    // listing order, which std::sort does not promise.
    std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
        return a.instanceNumber < b.instanceNumber;
    });

    ASSERT_EQ(convert(kMultiRaw, in()), 0);
    const auto written = test::writtenOutputs(dir / "out", "scan");
    // Guards the loop below: with equal counts, each rank k has both a listed slice and a file to
    // look up.
    ASSERT_EQ(written.size(), listed.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        char name[32];
        // Files are numbered from 1 by rank, not by instance number: the first slice numbered -1
        // goes to 0001.raw and the one numbered 7 to 0007.raw.
        std::snprintf(name, sizeof name, "%04zu.raw", k + 1);
        EXPECT_EQ(written.at(name), sample::pixelBytes(options, listed[k])) << name;
    }
}

TEST_F(FolderTest, LoadsOnlyTheSlicesAmongSubfoldersAndTextFiles) {
    const SeriesOptions options = with([](auto& o) { o.gaps = {2}; });
    sample::writeSeries(dir / "in", options);
    // A subfolder holding a slice of its own: the listing does not descend into it.
    sample::writeSeries(dir / "in" / "sub", with([](auto& o) { o.seed = 9; }));
    test::writeFile(dir / "in" / "notes.txt", "not a DICOM file\n");
    test::writeFile(dir / "in" / "empty", "");

    ASSERT_EQ(convert(kSingleVolume, in()), 0);
    EXPECT_TRUE(errors.failures.empty());
    // The expectation knows the outer series alone, so a slice taken from the subfolder would
    // change the volume. The fill sample can be 0 because this mode fills no gaps.
    EXPECT_EQ(test::writtenOutputs(dir / "out", "scan"), test::expectedOutputs(options, 1, 0));
}

// The failure must name the folder text as it was passed, since paths with and without a trailing
// separator compare unequal. A failed ASSERT leaves only this helper, not the calling test.
void expectNoSlicesReported(const test::RecordingReporter& errors, const NativeText& folder) {
    ASSERT_EQ(errors.failures.size(), 1u);
    const auto& failure = errors.failures.front();
    EXPECT_EQ(failure.kind, FailureKind::NoSlices);
    EXPECT_EQ(failure.file, std::filesystem::path(folder));
}

// The window's conversion writes the reader's own lines on standard error, file after file in
// the folder's order, for the slices and the entries skipped alike, before it reports anything.
TEST_F(FolderTest, TheWindowWritesTheReadersLinesFileAfterFile) {
    SeriesOptions options = with([](auto& o) {
        o.positions = 3;
        o.windows = 1;
    });
    sample::writeSeries(dir / "in", options);
    // A report whose Pixel Spacing is one value: skipped, after its warning was counted.
    test::DicomBuilder report;
    // DICOM values have even length, hence the trailing space after 0.5.
    report.preamble().explicitElement(0x0028, 0x0030, "DS", "0.5 ");
    report.writeTo(dir / "in" / "report.dcm");

    std::vector<std::filesystem::path> listing;
    listDirectory(in(), nativeFromAscii("*.*"), listing);
    std::string expected;
    for (const auto& path : listing) {
        // The report may be listed anywhere among the slices, so the text is built in listing
        // order: two lines for each of three slices and one for the report, seven in all. The
        // spelling must match the reader's output letter for letter.
        expected += path.filename() == "report.dcm" ? "WARNNING: Pixel Spacing Tag NOT read\n"
                                                    : "WARNNING: Window Center Tag NOT read\n"
                                                      "WARNNING: Window Width Tag NOT read\n";
    }
    testing::internal::CaptureStderr();
    ASSERT_EQ(convert(kSingleVolume, in()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);

    // Also where no slice loads: the lines come before the report.
    std::filesystem::remove_all(dir / "in");
    std::filesystem::create_directories(dir / "in");
    report.writeTo(dir / "in" / "report.dcm");
    // Reading the captured text ended the first capture, so a second one has to be started.
    testing::internal::CaptureStderr();
    EXPECT_EQ(convert(kSingleVolume, in()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNNING: Pixel Spacing Tag NOT read\n");
    // The reporter still holds whatever the first conversion reported, so finding a single failure
    // also shows that the first reported none.
    expectNoSlicesReported(errors, in());
}

// Mode 7 is none of the four, yet it brings the same report, so the lack of slices is found before
// the mode matters.
TEST_F(FolderTest, FoldersWithoutSlicesAreReportedInEveryMode) {
    std::filesystem::create_directories(dir / "in" / "sub");
    test::writeFile(dir / "in" / "notes.txt", "text");
    for (const NativeText& folder : {in(), withSeparator(dir / "missing")}) {
        for (const ConversionMode mode :
             {kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes, ConversionMode{7}}) {
            // The reporter gathers failures over all ten conversions, while the helper expects
            // exactly one.
            errors.failures.clear();
            EXPECT_EQ(convert(mode, folder), -1);
            expectNoSlicesReported(errors, folder);
        }
    }
    EXPECT_TRUE(test::writtenOutputs(dir / "out", "scan").empty());
    EXPECT_TRUE(progress.calls.empty());
}

// A stray position would make a filled volume billions of blocks deep: the window's conversion
// refuses it before writing, and takes one just within the most it may hold.
TEST_F(FolderTest, AFilledVolumeTakesNoMoreFillBlocksThanItMayHold) {
    const SeriesOptions options = with([](auto&) {});
    // At 1 mm spacing a gap of d mm lacks d - 1 blocks: from -3 to -84 is 81 mm, so 80 blocks, and
    // to -85 it is 81. For -1e12 the count is held at 4294967295, the largest 32-bit number.
    struct Case {
        double lastZ;  // of the fifth slice, after four 1 mm apart
        std::uint64_t fillBlocks;
    };
    // Five slices hold 5 x 16 = 80 fill blocks.
    for (const Case c : {Case{-3 - 81.0, 80}, Case{-3 - 82.0, 81}, Case{-1e12, 4294967295u}}) {
        std::filesystem::remove_all(dir / "in");
        // The first case writes a volume, which would make the later checks for an empty output
        // folder fail.
        std::filesystem::remove_all(dir / "out");
        std::filesystem::create_directories(dir / "in");
        const double zs[] = {0, -1, -2, -3, c.lastZ};
        for (std::int32_t i = 0; i < 5; ++i) {
            sample::writeSlice(dir / "in", options, {i + 1, zs[i], static_cast<std::uint32_t>(i)});
        }
        errors.failures.clear();
        // The limit is inclusive: exactly 80 blocks still convert, 81 do not.
        const bool isWithin = c.fillBlocks <= 80;
        EXPECT_EQ(convert(kFilledVolume, in()), isWithin ? 0 : -1) << c.lastZ;
        if (isWithin) {
            EXPECT_TRUE(errors.failures.empty());
            EXPECT_FALSE(test::writtenOutputs(dir / "out", "scan").empty());
            continue;
        }
        ASSERT_EQ(errors.failures.size(), 1u) << c.lastZ;
        EXPECT_EQ(errors.failures[0].kind, FailureKind::TooManyFillBlocks);
        EXPECT_EQ(errors.failures[0].fillBlocks, c.fillBlocks);
        EXPECT_EQ(errors.failures[0].mostFillBlocks, 80u);
        EXPECT_TRUE(test::writtenOutputs(dir / "out", "scan").empty());
    }
}

TEST_F(FolderTest, AFolderTextWithoutSeparatorIsNotRepaired) {
    sample::writeSeries(dir / "in", with([](auto&) {}));
    const NativeText folder = (dir / "in").native();
    // The folder does hold a series, so the failure comes from the missing separator alone.
    EXPECT_EQ(convert(kSingleVolume, folder), -1);
    expectNoSlicesReported(errors, folder);
}

// A result of -1 does not imply a reported failure: with slices loaded, an unknown mode ends
// without any message, unlike the same mode on a folder without slices.
TEST_F(FolderTest, AnUnknownModeLoadsButWritesNothingAndSaysNothing) {
    sample::writeSeries(dir / "in", with([](auto&) {}));
    EXPECT_EQ(convert(ConversionMode{7}, in()), -1);
    EXPECT_TRUE(errors.failures.empty());
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_TRUE(test::writtenOutputs(dir / "out", "scan").empty());
}

// Were slices kept from the first conversion, the second would succeed although its folder is
// gone.
TEST_F(FolderTest, ASecondConversionStartsAfresh) {
    const SeriesOptions options = with([](auto& o) { o.positions = 3; });
    sample::writeSeries(dir / "in", options);
    ASSERT_EQ(convert(kSingleVolume, in()), 0);
    std::filesystem::remove_all(dir / "in");
    EXPECT_EQ(convert(kSingleVolume, in()), -1);
    expectNoSlicesReported(errors, in());
}

}  // namespace
}  // namespace pelorin
