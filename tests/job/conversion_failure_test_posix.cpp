// Conversions that fail while writing: a slice that can no longer be read, an output that
// cannot be written. The job stops at once, reports the file, and keeps what was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "job/conversion_job.h"
#include "job/series_job.h"
#include "sample/sample_series.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using sample::SeriesOptions;

// Instances 1, 2, 4, 5, 6: runs {1, 2} with 2 spacings to {4, 5, 6}.
SeriesOptions seriesWithOneGap() {
    SeriesOptions options;
    options.positions = 6;
    options.rows = 4;
    options.columns = 4;
    // Position 3 gets no file, so the series has five paths and index 3 of them is instance 5.
    options.gaps = {3};
    return options;
}
// The pixel bytes of one slice: 4 rows of 4 columns at 2 bytes each, 32 in all.
constexpr std::uint64_t kBlock = 4 * 4 * 2;

using Damage = std::function<void(const std::filesystem::path&)>;

// The keys double as test parameters: the suite below lists them by name and the test looks them
// up with at(), which throws for a name that is not here.
const std::map<std::string, Damage> kDamages = {
    {"Removed", [](const auto& file) { std::filesystem::remove(file); }},
    {"Shrunk",
     [](const auto& file) {
         // Takes 16 bytes off the end, half of a slice's 32 pixel bytes, so the file still opens
         // but ends too early.
         std::filesystem::resize_file(file, std::filesystem::file_size(file) - kBlock / 2);
     }},
    {"ReplacedByFolder",
     [](const auto& file) {
         // The file has to go first, since a folder cannot be created over an existing file.
         std::filesystem::remove(file);
         std::filesystem::create_directory(file);
     }},
};

// What stays when the fourth slice (instance 5) fails: whole files, and one file cut after a
// number of blocks.
struct PartialOutput {
    ConversionMode mode;
    std::set<std::string> whole;
    std::string cut;
    // Counted in blocks of kBlock bytes from the start of the cut file; 0 means that the file
    // exists but is empty.
    std::uint64_t blocksKept;
};

// Instances 1, 2 and 4 are written before instance 5 fails. As single files these are three whole
// ones and an empty fourth; in one volume they are 3 blocks, or 4 (128 bytes) with the fill block
// for the missing position. With a volume per run, the first run is complete with its descriptor
// and the second holds instance 4 alone.
const PartialOutput kPartialOutputs[] = {
    {kMultiRaw, {"0001.raw", "0002.raw", "0003.raw"}, "0004.raw", 0},
    {kSingleVolume, {}, ".vol", 3},
    {kFilledVolume, {}, ".vol", 2 + 1 + 1},  // run, one fill block, one slice
    {kRunVolumes, {"_1.vol", "_1.vif"}, "_2.vol", 1},
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter in
// messages.
void PrintTo(const PartialOutput& p, std::ostream* out) {
    *out << "mode " << p.mode;
}

// Every row of kPartialOutputs is combined with every damage, 4 times 3 cases.
class SliceFailureTest : public ::testing::TestWithParam<std::tuple<PartialOutput, std::string>> {};

TEST_P(SliceFailureTest, StopsAtTheSliceAndReportsItsFile) {
    const auto& [partial, damageName] = GetParam();
    test::TempDir dir;
    const SeriesOptions options = seriesWithOneGap();
    const auto slices = sample::writeSeries(dir / "in", options);
    std::filesystem::create_directory(dir / "out");
    test::RecordingSink progress;
    // The damage is done from a progress callback, so the series is still intact when the
    // conversion starts and the slice goes bad under a running job. The callback holds its own
    // copy of the damage but only refers to the list of paths, which must outlive the conversion.
    progress.onRange = [&, damage = kDamages.at(damageName)] { damage(slices[3]); };
    test::RecordingReporter errors;

    EXPECT_EQ(runConversion(partial.mode, (dir / "in").string() + "/",
                            (dir / "out" / "scan").string(), progress, errors),
              -1);

    // Exactly one failure shows that the job did not go on to the slice after the bad one.
    ASSERT_EQ(errors.failures.size(), 1u);
    EXPECT_EQ(errors.failures[0].kind, FailureKind::SliceUnreadable);
    EXPECT_EQ(errors.failures[0].file, slices[3]);

    // Starts from what the undamaged series would give and cuts that down to the row's files, so
    // the kept bytes are checked by content and not just by length.
    auto expected = test::expectedOutputs(options, partial.mode, -1024);
    std::map<std::string, std::string> kept;
    for (const auto& name : partial.whole) {
        kept[name] = expected.at(name);
    }
    kept[partial.cut] = expected.at(partial.cut).substr(0, partial.blocksKept * kBlock);
    // The whole maps are compared, so a file too many, such as a descriptor beside the cut volume,
    // fails the test as well.
    EXPECT_EQ(test::writtenOutputs(dir / "out", "scan"), kept);
}

INSTANTIATE_TEST_SUITE_P(ModesAndDamages, SliceFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kPartialOutputs),
                                            ::testing::Values("Removed", "Shrunk",
                                                              "ReplacedByFolder")),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, hence the mode's number joined to the damage's key.
                             return "Mode" +
                                    std::to_string(static_cast<int>(std::get<0>(info.param).mode)) +
                                    "_" + std::get<1>(info.param);
                         });

// The first output of each mode, the one a broken output folder stops.
const std::map<ConversionMode, std::string> kFirstOutput = {{kMultiRaw, "0001.raw"},
                                                            {kSingleVolume, ".vol"},
                                                            {kFilledVolume, ".vol"},
                                                            {kRunVolumes, "_1.vol"}};

// Each test gets its own input series and folder. The reporter collects failures over the life of
// the fixture and expectReported wants exactly one, so a test converts only once.
class OutputFailureTest : public ::testing::TestWithParam<ConversionMode> {
  protected:
    int convert(const std::string& outputBase) {
        return runConversion(GetParam(), (dir / "in").string() + "/", outputBase, progress, errors);
    }
    void expectReported(const std::filesystem::path& file) {
        // Guards the access to the first entry below; it leaves only this helper, not the calling
        // test.
        ASSERT_EQ(errors.failures.size(), 1u);
        EXPECT_EQ(errors.failures[0].kind, FailureKind::OutputUnwritable);
        EXPECT_EQ(errors.failures[0].file, file);
        EXPECT_FALSE(errors.failures[0].detail.empty());
    }
    void SetUp() override { sample::writeSeries(dir / "in", seriesWithOneGap()); }

    test::TempDir dir;
    test::RecordingSink progress;
    test::RecordingReporter errors;
};

TEST_P(OutputFailureTest, AMissingOutputFolderIsReported) {
    const std::string base = (dir / "missing" / "scan").string();
    // The folder is never created, and the job is expected to fail rather than to make it.
    EXPECT_EQ(convert(base), -1);
    expectReported(base + kFirstOutput.at(GetParam()));
}

TEST_P(OutputFailureTest, AFileInPlaceOfTheOutputFolderIsReported) {
    test::writeFile(dir / "file", "x");
    const std::string base = (dir / "file" / "scan").string();
    EXPECT_EQ(convert(base), -1);
    // The path reported is that of the first output file, not of the entry that blocks it.
    expectReported(base + kFirstOutput.at(GetParam()));
}

// A full disk: the child process may write files of at most `limit` bytes, and the write
// beyond fails with EFBIG once SIGXFSZ is ignored.
TEST_P(OutputFailureTest, AFullDiskIsReported) {
    const std::string base = (dir / "scan").string();
    const std::string expectedFile = base + kFirstOutput.at(GetParam());
    // 16 bytes, half a slice, so not even the first block of the first output fits in any mode.
    constexpr rlim_t kLimit = kBlock / 2;
    const auto outcome = test::runInChild(
        [&] {
            // The limit holds for the child process, and the failures are recorded in the child's
            // memory, so they are checked here and only the verdict goes back to the parent.
            const int result = convert(base);
            return result == -1 && errors.failures.size() == 1 &&
                   errors.failures[0].kind == FailureKind::OutputUnwritable &&
                   errors.failures[0].file == expectedFile;
        },
        {.fileSizeLimit = kLimit});
    EXPECT_EQ(outcome, test::ChildOutcome::kPassed) << "the child did not report " << expectedFile;
    // The output itself is on disk and visible to the parent; file_size throws if it was never
    // created.
    EXPECT_LE(std::filesystem::file_size(expectedFile), kLimit);
}

TEST(DescriptorFailure, ADescriptorThatCannotBeCreatedIsReportedAfterItsVolume) {
    struct Case {
        ConversionMode mode;
        const char* volume;
        const char* descriptor;
    };
    for (const Case c : {Case{kSingleVolume, ".vol", ".vif"}, Case{kFilledVolume, ".vol", ".vif"},
                         Case{kRunVolumes, "_1.vol", "_1.vif"}}) {
        test::TempDir dir;
        sample::writeSeries(dir / "in", seriesWithOneGap());
        const std::string base = (dir / "scan").string();
        // A folder of the descriptor's name keeps the file from being created while the volume
        // beside it can still be written.
        std::filesystem::create_directory(base + c.descriptor);
        test::RecordingSink progress;
        test::RecordingReporter errors;
        EXPECT_EQ(runConversion(c.mode, (dir / "in").string() + "/", base, progress, errors), -1);
        ASSERT_EQ(errors.failures.size(), 1u);
        EXPECT_EQ(errors.failures[0].kind, FailureKind::OutputUnwritable);
        EXPECT_EQ(errors.failures[0].file, base + c.descriptor);
        EXPECT_TRUE(std::filesystem::is_regular_file(base + c.volume));
        // This matters for kRunVolumes, where a second run would follow the failed descriptor.
        EXPECT_FALSE(std::filesystem::exists(base + "_2.vol")) << "no run after the failure";
    }
}

// The conversion must succeed first, because the headers are made from the list of files it wrote.
TEST(HeaderFailure, AHeaderThatCannotBeWrittenIsReportedAsAnOutputFailure) {
    test::TempDir dir;
    sample::writeSeries(dir / "in", seriesWithOneGap());
    const std::string base = (dir / "scan").string();
    test::RecordingSink progress;
    test::RecordingReporter errors;
    SeriesSettings settings;
    settings.mode = kRunVolumes;
    settings.refuses = false;
    FolderSource source;
    source.folder = (dir / "in").string() + "/";
    SeriesOutcome converted = runSeriesJob(settings, source, base, progress);
    ASSERT_TRUE(converted.isComplete);
    WrittenFiles& written = converted.written;
    // Blocks only the second run's header, so the first is written before the failure and has to
    // stay.
    std::filesystem::create_directory(base + "_2.nhdr");
    std::vector<std::string> notes;

    EXPECT_FALSE(addDetachedHeaders(HeaderFormat::Nrrd, written, progress, errors, notes));
    ASSERT_EQ(errors.failures.size(), 1u);
    EXPECT_EQ(errors.failures[0].kind, FailureKind::OutputUnwritable);
    EXPECT_EQ(errors.failures[0].file, base + "_2.nhdr");
    EXPECT_FALSE(errors.failures[0].detail.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(base + "_1.nhdr"));
    EXPECT_TRUE(notes.empty());
}

// Each mode listed here needs an entry in kFirstOutput, where at() throws for a missing one.
INSTANTIATE_TEST_SUITE_P(Modes, OutputFailureTest,
                         ::testing::Values(kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes),
                         [](const auto& info) {
                             return "Mode" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace pelorin
