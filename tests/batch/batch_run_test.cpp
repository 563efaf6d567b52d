// The batch as a second host would run it: in the process, heard only through its listener and
// its result.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/name_pattern.h"
#include "sample/sample_series.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// What a host hears, kept.
class HeardBatch final : public BatchListener {
  public:
    void started(std::uint64_t slices) override {
        const std::lock_guard lock(mutex_);
        startedWith.push_back(slices);
    }
    void progressed(std::uint64_t slices) override { progress += slices; }
    void treeWarning(const std::string& text) override {
        const std::lock_guard lock(mutex_);
        warnings.push_back(text);
    }
    void seriesChecked(const std::string& name, const SeriesFindings& findings) override {
        const std::lock_guard lock(mutex_);
        checked.push_back(name + (findings.isRefused ? ": refused" : ": converts"));
    }

    std::vector<std::uint64_t> startedWith;
    std::atomic<std::uint64_t> progress{0};
    std::vector<std::string> warnings;
    std::vector<std::string> checked;

  private:
    std::mutex mutex_;
};

BatchOptions optionsFor(const fs::path& root, const fs::path& out, BatchListener& listener) {
    BatchOptions options;
    options.root = root;
    options.outputFolder = out;
    options.namePattern = std::string(kDefaultNamePattern);
    options.settings.mode = kSingleVolume;
    options.listener = &listener;
    return options;
}

// A run converts every series and a second one finds them all up to date; both print nothing,
// tell the host of every slice once and of each series' findings, and write the manifest.
TEST(BatchRun, TellsItsHostEverythingAndPrintsNothing) {
    test::TempDir dir;
    sample::writeSeries(dir / "tree/a", test::smallSeries(1, 4));
    sample::writeSeries(dir / "tree/b", test::smallSeries(2, 6));
    struct Round {
        const char* name;
        ManifestStatus status;
        SkipReason skip;
        std::size_t checks;  // series whose findings the host hears
    };
    for (const Round& round :
         {Round{"first run", ManifestStatus::kConverted, SkipReason::kNone, 2},
          Round{"second run", ManifestStatus::kSkipped, SkipReason::kUpToDate, 0}}) {
        SCOPED_TRACE(round.name);
        HeardBatch heard;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const BatchResult result = runBatch(optionsFor(dir / "tree", dir / "out", heard));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        ASSERT_FALSE(result.stopped) << *result.stopped;
        EXPECT_FALSE(result.manifestFailure);
        EXPECT_EQ(result.slices, 10u);
        EXPECT_EQ(heard.startedWith, std::vector<std::uint64_t>{10});
        EXPECT_EQ(heard.progress.load(), 10u);
        EXPECT_EQ(heard.checked.size(), round.checks);
        EXPECT_EQ(heard.warnings, std::vector<std::string>{});
        ASSERT_EQ(result.outcomes.size(), 2u);
        for (const BatchOutcome& outcome : result.outcomes) {
            EXPECT_EQ(outcome.entry.status, round.status) << outcome.name;
            EXPECT_EQ(outcome.skip, round.skip) << outcome.name;
        }
        EXPECT_TRUE(fs::is_regular_file(dir / "out" / "pelorin-manifest.jsonl"));
    }
}

// A batch that cannot begin says why in its result, and its host hears of no series.
TEST(BatchRun, SaysWhyItStoppedAndStartsNothing) {
    test::TempDir dir;
    sample::writeSeries(dir / "tree", test::smallSeries(1, 3));
    const fs::path aFile = fs::directory_iterator(dir / "tree")->path();
    struct Case {
        const char* name;
        fs::path root;
        std::optional<fs::path> index;
        std::string stopped;
    };
    for (const Case& c :
         {Case{"no tree", dir / "none", {}, "no such folder: " + (dir / "none").string()},
          Case{"a file for a tree", aFile, {}, "not a folder: " + aFile.string()},
          Case{"no index", dir / "tree", dir / "missing.index",
               "cannot read index file: " + (dir / "missing.index").string()}}) {
        SCOPED_TRACE(c.name);
        HeardBatch heard;
        BatchOptions options = optionsFor(c.root, dir / "out", heard);
        options.indexFile = c.index;
        const BatchResult result = runBatch(options);
        ASSERT_TRUE(result.stopped);
        EXPECT_EQ(*result.stopped, c.stopped);
        EXPECT_EQ(heard.startedWith, std::vector<std::uint64_t>{});
        EXPECT_TRUE(result.outcomes.empty());
    }
}

}  // namespace
}  // namespace pelorin
