// The parallel copy and the portable one leave the same files with the same bytes, tell the host
// the same things in the same order, and fail the same way: on sample series, in every mode,
// with the samples as stored and rescaled.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "job/series_job.h"
#include "output/output_names.h"
#include "output/slice_copier.h"
#include "sample/sample_series.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/recording_host.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using sample::SeriesOptions;
namespace fs = std::filesystem;

// What a conversion left: its result, every call the host heard, the failures reported (with
// their files relative to the conversion's folder) and every file of the output folder.
struct Outcome {
    int result = 0;
    std::vector<std::string> calls;
    std::vector<std::string> failures;
    std::map<std::string, std::string> outputs;
};

// Prepares the output folder before the conversion, and damages the series' files once the
// writer sets its progress range.
struct Circumstances {
    std::function<void(const fs::path& out)> prepare = [](const fs::path&) {};
    std::function<void(const std::vector<fs::path>& slices)> damage =
        [](const std::vector<fs::path>&) {};
};

std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] =
            entry.is_directory() ? "(folder)" : test::readFile(entry.path());
    }
    return files;
}

// A conversion as runConversion runs it, with the samples as stored or rescaled: 0 when it ran
// to its end, -1 after its failures were reported.
int convertFolder(ConversionMode mode, SampleValues values, const fs::path& dir,
                  ProgressSink& progress, ErrorReporter& errors) {
    SeriesSettings settings;
    settings.mode = mode;
    settings.values = values;
    settings.refuses = false;
    FolderSource source;
    source.folder = (dir / "in").string() + "/";
    const SeriesOutcome outcome =
        runSeriesJob(settings, source, (dir / "out" / "scan").string(), progress);
    for (const ConversionFailure& failure : outcome.failures) {
        errors.reportError(failure);
    }
    return outcome.isComplete ? 0 : -1;
}

Outcome convertOn(CopyPath path, const fs::path& dir, const SeriesOptions& options,
                  ConversionMode mode, SampleValues values, const Circumstances& circumstances) {
    const ThreadCopyPath chosen(path);
    const auto slices = sample::writeSeries(dir / "in", options);
    fs::create_directories(dir / "out");
    circumstances.prepare(dir / "out");
    test::RecordingSink progress;
    progress.onRange = [&] { circumstances.damage(slices); };
    test::RecordingReporter errors;

    Outcome outcome;
    outcome.result = convertFolder(mode, values, dir, progress, errors);
    outcome.calls = progress.calls;
    for (const auto& failure : errors.failures) {
        outcome.failures.push_back(std::to_string(static_cast<int>(failure.kind)) + " " +
                                   failure.file.lexically_relative(dir).string() + " " +
                                   failure.detail);
    }
    outcome.outputs = filesIn(dir / "out");
    return outcome;
}

void expectSameOutcome(const SeriesOptions& options, ConversionMode mode, SampleValues values,
                       const Circumstances& circumstances = {}) {
    test::TempDir dir;
    const Outcome portable =
        convertOn(CopyPath::Portable, dir / "portable", options, mode, values, circumstances);
    const Outcome parallel =
        convertOn(CopyPath::Parallel, dir / "parallel", options, mode, values, circumstances);
    EXPECT_EQ(parallel.result, portable.result);
    EXPECT_EQ(parallel.calls, portable.calls);
    EXPECT_EQ(parallel.failures, portable.failures);
    EXPECT_EQ(parallel.outputs, portable.outputs);
}

const ConversionMode kModes[] = {kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes};

const SampleValues kValues[] = {SampleValues::Stored, SampleValues::Modality};

std::string modeName(ConversionMode mode) {
    return "Mode" + std::to_string(static_cast<int>(mode));
}

std::string valuesName(SampleValues values) {
    return values == SampleValues::Modality ? "Rescaled" : "Stored";
}

struct SeriesCase {
    const char* name;
    SeriesOptions options;
};

void PrintTo(const SeriesCase& c, std::ostream* out) {
    *out << c.name;
}

// A decimal slope and a negative intercept, so that the rescaled values differ from the stored
// ones in every width.
SeriesOptions with(std::function<void(SeriesOptions&)> change) {
    SeriesOptions options;
    options.rescaleSlope = 0.5;
    options.rescaleIntercept = -1024;
    change(options);
    return options;
}

// Block sizes on both sides of the parallel copy's batching (blocks of up to 256 KiB are read in
// batches and written with one call), enough slices for several claims per thread, and runs of
// every length.
const SeriesCase kSeriesCases[] = {
    {"SmallBlocksManyBatches", with([](auto& o) {
         o.positions = 90;
         o.rows = 128;
         o.columns = 128;
         o.bitsStored = 12;
         o.gaps = {20, 41, 42, 77};
     })},
    {"OddBytesPerSlice", with([](auto& o) {
         o.positions = 150;
         o.rows = 3;
         o.columns = 5;
         o.bitsAllocated = o.bitsStored = 8;
         o.low = -100;
         o.high = 100;
         o.gaps = {7, 100};
     })},
    {"ThirtyTwoBitImplicitWithSequences", with([](auto& o) {
         o.positions = 25;
         o.rows = 20;
         o.columns = 30;
         o.bitsAllocated = o.bitsStored = 32;
         o.implicitVr = true;
         o.sequences = true;
         o.gaps = {3, 4, 5};
     })},
    {"BlocksOfOneBatch", with([](auto& o) {
         o.positions = 14;
         o.rows = 256;
         o.columns = 512;
         o.gaps = {9};
     })},
    {"BlocksBeyondOneBatch", with([](auto& o) {
         o.positions = 6;
         o.rows = 300;
         o.columns = 512;
         o.gaps = {2};
     })},
    {"EveryOtherSliceMissing", with([](auto& o) {
         o.positions = 41;
         o.rows = 8;
         o.columns = 8;
         o.gaps = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40};
     })},
    {"OneSlice", with([](auto& o) {
         o.positions = 1;
         o.rows = 8;
         o.columns = 8;
     })},
    {"EncapsulatedPixelData", with([](auto& o) {
         o.positions = 20;
         o.rows = 8;
         o.columns = 8;
         o.encapsulated = true;
         o.gaps = {11};
     })},
};

class CopyPathSeriesTest
    : public ::testing::TestWithParam<std::tuple<SeriesCase, ConversionMode, SampleValues>> {};

TEST_P(CopyPathSeriesTest, BothPathsWriteTheSameFiles) {
    const auto& [series, mode, values] = GetParam();
    expectSameOutcome(series.options, mode, values);
}

INSTANTIATE_TEST_SUITE_P(SeriesAndModes, CopyPathSeriesTest,
                         ::testing::Combine(::testing::ValuesIn(kSeriesCases),
                                            ::testing::ValuesIn(kModes),
                                            ::testing::ValuesIn(kValues)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    modeName(std::get<1>(info.param)) + "_" +
                                    valuesName(std::get<2>(info.param));
                         });

// 40 slices of 32 KiB: eight to a batch, so the threads are well past slice 12 (instance 13)
// when it fails.
SeriesOptions failingSeries() {
    return with([](auto& o) {
        o.positions = 42;
        o.rows = 128;
        o.columns = 128;
        o.gaps = {6, 30};
    });
}
constexpr std::size_t kFailing = 12;

const std::map<std::string, std::function<void(const fs::path&)>> kDamages = {
    {"Removed", [](const fs::path& file) { fs::remove(file); }},
    {"Shrunk", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 100); }},
    {"ReplacedByFolder",
     [](const fs::path& file) {
         fs::remove(file);
         fs::create_directory(file);
     }},
};

// Files of every name the conversion could write, from an earlier conversion: what the
// failure keeps away from must keep its old bytes.
void writeOldOutputs(const fs::path& out) {
    for (std::uint64_t n = 1; n <= 40; ++n) {
        test::writeFile(out / ("scan" + rawSliceSuffix(n)), "old raw " + std::to_string(n));
    }
    for (const char* suffix :
         {".vol", ".vif", "_1.vol", "_1.vif", "_2.vol", "_2.vif", "_3.vol", "_3.vif"}) {
        test::writeFile(out / (std::string("scan") + suffix), std::string("old ") + suffix);
    }
}

class CopyPathFailureTest
    : public ::testing::TestWithParam<std::tuple<std::string, bool, ConversionMode, SampleValues>> {
};

// The damage comes once the writer begins: with rescaled samples, after the value pass.
TEST_P(CopyPathFailureTest, BothPathsStopAlikeAtASliceThatCannotBeRead) {
    const auto& [damageName, isOverwriting, mode, values] = GetParam();
    Circumstances circumstances;
    if (isOverwriting) {
        circumstances.prepare = writeOldOutputs;
    }
    circumstances.damage = [damage = kDamages.at(damageName)](const auto& slices) {
        damage(slices[kFailing]);
    };
    expectSameOutcome(failingSeries(), mode, values, circumstances);
}

INSTANTIATE_TEST_SUITE_P(
    DamagesAndModes, CopyPathFailureTest,
    ::testing::Combine(::testing::Values("Removed", "Shrunk", "ReplacedByFolder"),
                       ::testing::Bool(), ::testing::ValuesIn(kModes),
                       ::testing::ValuesIn(kValues)),
    [](const auto& info) {
        return std::get<0>(info.param) + (std::get<1>(info.param) ? "_OverOldFiles_" : "_") +
               modeName(std::get<2>(info.param)) + "_" + valuesName(std::get<3>(info.param));
    });

// An output that cannot be created in the middle of the conversion: a folder where the file
// of slice 13 (raw) or of the second run's volume should go.
TEST(CopyPathOutputFailure, BothPathsStopAlikeAtAnOutputThatCannotBeCreated) {
    for (const auto& [mode, blocked] :
         std::vector<std::pair<ConversionMode, std::string>>{{kMultiRaw, "scan0013.raw"},
                                                             {kSingleVolume, "scan.vif"},
                                                             {kFilledVolume, "scan.vol"},
                                                             {kRunVolumes, "scan_2.vol"}}) {
        SCOPED_TRACE(modeName(mode));
        for (const bool isOverwriting : {false, true}) {
            Circumstances circumstances;
            circumstances.prepare = [&, isOverwriting](const fs::path& out) {
                if (isOverwriting) {
                    writeOldOutputs(out);
                    fs::remove(out / blocked);
                }
                fs::create_directory(out / blocked);
            };
            for (const SampleValues values : kValues) {
                expectSameOutcome(failingSeries(), mode, values, circumstances);
            }
        }
    }
}

// A full disk: in a child process that may write files of at most 2.5 blocks, and in which a
// write beyond fails with EFBIG once SIGXFSZ is ignored.
TEST(CopyPathOutputFailure, BothPathsKeepTheSameBytesWhenTheDiskIsFull) {
    const SeriesOptions options = failingSeries();
    constexpr rlim_t kLimit = 128 * 128 * 2 * 5 / 2;
    for (const SampleValues values : kValues) {
        for (const ConversionMode mode : kModes) {
            SCOPED_TRACE(modeName(mode) + "_" + valuesName(values));
            test::TempDir dir;
            for (const auto& [path, name] : {std::pair{CopyPath::Portable, "portable"},
                                             std::pair{CopyPath::Parallel, "parallel"}}) {
                const fs::path base = dir / name;
                const auto slices = sample::writeSeries(base / "in", options);
                fs::create_directories(base / "out");
                // The conversion fails in the child; what it left behind is compared below.
                const auto outcome = test::runInChild(
                    [&] {
                        const ThreadCopyPath chosen(path);
                        test::RecordingSink progress;
                        test::RecordingReporter errors;
                        convertFolder(mode, values, base, progress, errors);
                        return true;
                    },
                    {.fileSizeLimit = kLimit});
                ASSERT_EQ(outcome, test::ChildOutcome::kPassed);
            }
            EXPECT_EQ(filesIn(dir / "parallel" / "out"), filesIn(dir / "portable" / "out"));
        }
    }
}

}  // namespace
}  // namespace pelorin
