// Conversions of folders whose entries are not what they seem: pipes, links to devices, to
// folders and in loops, files that may not be read, names that are not ASCII or not even valid
// UTF-8, and paths near the system's limit. The slices among them convert as if alone; nothing
// blocks, reads an endless device or follows a link loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "job/conversion_job.h"
#include "platform/list_directory.h"
#include "sample/sample_series.h"
#include "series/series_loading.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

sample::SeriesOptions smallSeries() {
    sample::SeriesOptions options;
    options.positions = 5;
    options.rows = 4;
    options.columns = 3;
    options.gaps = {3};
    return options;
}

// Gives the series' files names outside ASCII: Japanese in UTF-8, and bytes that are no valid
// UTF-8 at all (Linux names are bytes; a conversion through any text encoding would lose them).
void renameOutsideAscii(const std::vector<fs::path>& slices) {
    const std::vector<std::string> names = {"\xE6\x96\xAD\xE5\xB1\xA4 1.dcm", "\xFF\xFE-2.dcm",
                                            "Sch\xC3\xA4"
                                            "del 3.dcm",
                                            "\xE2\x80\x8F"
                                            "4.dcm"};
    for (std::size_t i = 0; i < slices.size() && i < names.size(); ++i) {
        fs::rename(slices[i], slices[i].parent_path() / names[i]);
    }
}

// Entries beside the slices that must be skipped without a message, and quickly.
void addHostileEntries(const fs::path& in, const fs::path& outside) {
    ASSERT_EQ(mkfifo((in / "pipe.dcm").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", in / "zero.dcm");
    fs::create_symlink("/dev/urandom", in / "random.dcm");
    fs::create_directory(outside);
    sample::writeSeries(outside, smallSeries());  // a link to a folder of slices: not descended
    fs::create_directory_symlink(outside, in / "folder.dcm");
    fs::create_directory_symlink(in, in / "self.dcm");
    fs::create_symlink(in / "loop-b", in / "loop-a");
    fs::create_symlink(in / "loop-a", in / "loop-b");
    fs::create_symlink(in / "gone", in / "dangling.dcm");
}
constexpr int kHostileEntries = 8;

TEST(HostileFolder, OnlyTheSlicesConvertAndNothingBlocks) {
    test::TempDir dir;
    const auto options = smallSeries();
    // The folders' names are not ASCII either: "入力" and a byte that is no UTF-8, "出力".
    const fs::path in = dir / "\xE5\x85\xA5\xE5\x8A\x9B \xFF";
    renameOutsideAscii(sample::writeSeries(in, options));
    addHostileEntries(in, dir / "elsewhere");
    // In a child with a time limit: a reader that blocks on the pipe would hang the test run.
    test::expectPassesInChild([&] {
        DicomSeries series;
        listDirectory(in.string() + "/", nativeFromAscii("*.*"), series.filePaths);
        EXPECT_EQ(series.filePaths.size(), 4u + kHostileEntries);
        loadSeries(series);
        EXPECT_EQ(series.slices.size(), 4u);

        for (const ConversionMode mode : {kSingleVolume, kMultiRaw}) {
            test::RecordingSink progress;
            test::RecordingReporter errors;
            const fs::path out = dir / ("\xE5\x87\xBA\xE5\x8A\x9B" + std::to_string(mode));
            fs::create_directory(out);
            EXPECT_EQ(runConversion(mode, in.string() + "/", (out / "\xE2\x91\xA0").string(),
                                    progress, errors),
                      0);
            EXPECT_TRUE(errors.failures.empty());
            EXPECT_EQ(test::writtenOutputs(out, "\xE2\x91\xA0"),
                      test::expectedOutputs(options, mode, -1024));
        }
    });
}

TEST(HostileFolder, ASliceWithoutReadPermissionIsSkipped) {
    // Root reads a file of mode 000 all the same: the conversion runs as user 65534 then.
    test::TempDir dir;
    auto options = smallSeries();
    options.shuffledNames = false;
    const auto slices = sample::writeSeries(dir / "in", options);
    fs::permissions(slices[1], fs::perms::none);  // instance 2
    fs::create_directory(dir / "out");
    fs::permissions(dir / "out", fs::perms::all);
    auto withoutTwo = options;
    withoutTwo.gaps.push_back(2);
    test::expectPassesInChild(
        [&] {
            test::RecordingSink progress;
            test::RecordingReporter errors;
            EXPECT_EQ(runConversion(kMultiRaw, (dir / "in").string() + "/",
                                    (dir / "out" / "scan").string(), progress, errors),
                      0);
            EXPECT_EQ(test::writtenOutputs(dir / "out", "scan"),
                      test::expectedOutputs(withoutTwo, kMultiRaw, -1024));
        },
        {.dropRoot = true});
}

TEST(HostileFolder, PathsNearTheSystemLimitConvert) {
    // Nested folders of 200-byte names to about 3,600 bytes, slice names of 250 bytes, and an
    // output base whose file names reach 255 bytes: every path stays within PATH_MAX (4096), so
    // every one must work; a fixed buffer of MAX_PATH (260) would cut them.
    test::TempDir dir;
    fs::path deep = dir.path();
    while (deep.string().size() < 3400) {
        deep /= std::string(200, 'd');
    }
    const auto options = smallSeries();
    std::size_t k = 0;
    for (const auto& slice : sample::writeSeries(deep / "in", options)) {
        fs::rename(slice, slice.parent_path() / (std::to_string(++k) + std::string(250 - 1, 'n')));
    }
    fs::create_directory(deep / "out");
    const std::string base = (deep / "out" / std::string(255 - 8, 'b')).string();  // + "0001.raw"
    ASSERT_LT(base.size() + 8, 4096u);
    test::RecordingSink progress;
    test::RecordingReporter errors;
    EXPECT_EQ(runConversion(kMultiRaw, (deep / "in").string() + "/", base, progress, errors), 0);
    EXPECT_TRUE(errors.failures.empty());
    EXPECT_EQ(test::writtenOutputs(deep / "out", std::string(255 - 8, 'b')),
              test::expectedOutputs(options, kMultiRaw, -1024));
}

TEST(HostileFolder, AnOutputPathBeyondTheSystemLimitIsReported) {
    test::TempDir dir;
    sample::writeSeries(dir / "in", smallSeries());
    std::string base = dir.path().string();
    while (base.size() < 4200) {
        base += "/" + std::string(200, 'x');
    }
    test::RecordingSink progress;
    test::RecordingReporter errors;
    EXPECT_EQ(
        runConversion(kSingleVolume, (dir / "in").string() + "/", base + "/scan", progress, errors),
        -1);
    ASSERT_EQ(errors.failures.size(), 1u);
    EXPECT_EQ(errors.failures[0].kind, FailureKind::OutputUnwritable);
    EXPECT_EQ(errors.failures[0].file, base + "/scan.vol");
}

}  // namespace
}  // namespace pelorin
