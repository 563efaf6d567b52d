// Runs of pelorin-convert --batch that meet in one output folder: a second run of the same shard
// (or of the whole tree beside any other) stops at once with its reason and touches nothing,
// different shards run side by side, and the folder ends as one undisturbed run leaves it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "batch/batch_lock.h"
#include "batch/name_record.h"
#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// A batch's outputs: no record, no claim, no manifest; or with its manifests.
constexpr test::BatchFilesKept kConversions{.records = false, .manifests = false};
constexpr test::BatchFilesKept kWithManifests{.records = false, .manifests = true};

// A lock on a file, held as another run would hold it.
class HeldLock {
  public:
    HeldLock(const fs::path& path, int operation)
        : descriptor_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        EXPECT_GE(descriptor_, 0) << path;
        EXPECT_EQ(::flock(descriptor_, operation | LOCK_NB), 0) << path;
    }
    ~HeldLock() { ::close(descriptor_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

  private:
    int descriptor_;
};

enum class Holder { kWholeTree, kShard0Of2 };

struct MeetingCase {
    const char* name;
    Holder holder;
    std::vector<std::string> options;  // of the second run
    int status;
    std::string error;  // what the second run says, when it stops
};

const MeetingCase kMeetingCases[] = {
    {"WholeTreeMeetsWholeTree",
     Holder::kWholeTree,
     {},
     1,
     "pelorin-convert: another run is converting into this folder\n"},
    {"ShardMeetsWholeTree",
     Holder::kWholeTree,
     {"--shard", "0/2"},
     1,
     "pelorin-convert: another run is converting the whole tree into this folder\n"},
    {"WholeTreeMeetsShard",
     Holder::kShard0Of2,
     {},
     1,
     "pelorin-convert: another run is converting into this folder\n"},
    {"SameShard",
     Holder::kShard0Of2,
     {"--shard", "0/2"},
     1,
     "pelorin-convert: another run is converting shard 0 of 2 into this folder\n"},
    {"SameShardFromAnIndex",
     Holder::kShard0Of2,
     {"--shard", "0/2", "--index", "INDEX"},
     1,
     "pelorin-convert: another run is converting shard 0 of 2 into this folder\n"},
    {"OtherShard", Holder::kShard0Of2, {"--shard", "1/2"}, 0, ""},
};

void PrintTo(const MeetingCase& c, std::ostream* out) {
    *out << c.name;
}

class RunsMeeting : public ::testing::TestWithParam<MeetingCase> {
  protected:
    void SetUp() override {
        sample::SeriesOptions base = test::smallSeries(41, 3);
        sample::writeTree(dir / "tree", 8, base);
        ASSERT_EQ(runProgram(kConvert, {"--index", index().string(), tree()}).status, 0);
    }

    std::vector<std::string> arguments(const std::vector<std::string>& options,
                                       const fs::path& out) const {
        std::vector<std::string> all = {"--batch", "--mode", "volume"};
        for (const std::string& option : options) {
            all.push_back(option == "INDEX" ? index().string() : option);
        }
        all.insert(all.end(), {tree(), out.string()});
        return all;
    }
    std::string tree() const { return (dir / "tree").string(); }
    fs::path index() const { return dir / "tree.index"; }

    test::TempDir dir;
};

TEST_P(RunsMeeting, TheSecondStopsAtOnceAndTouchesNothing) {
    const MeetingCase& c = GetParam();
    const fs::path out = dir / "out";
    // The working folders, as the run holding the locks made them: a run over an empty tree.
    fs::create_directory(dir / "empty");
    ASSERT_EQ(
        runProgram(kConvert, {"--batch", "--quiet", (dir / "empty").string(), out.string()}).status,
        0);
    fs::remove(out / "pelorin-manifest.jsonl");
    bool isStopped = false;
    {
        std::vector<std::unique_ptr<HeldLock>> held;
        if (c.holder == Holder::kWholeTree) {
            held.push_back(std::make_unique<HeldLock>(folderLockPath(out), LOCK_EX));
        } else {
            held.push_back(std::make_unique<HeldLock>(folderLockPath(out), LOCK_SH));
            held.push_back(std::make_unique<HeldLock>(shardLockPath(out, {0, 2}), LOCK_EX));
        }
        const test::FolderSnapshot before = test::snapshotOf(out);
        const auto second = runProgram(kConvert, arguments(c.options, out));
        EXPECT_EQ(second.status, c.status) << second.err;
        EXPECT_EQ(second.err, c.error);
        isStopped = second.status != 0;
        if (isStopped) {
            EXPECT_EQ(second.out, "");
            const test::FolderSnapshot after = test::snapshotOf(out);
            EXPECT_EQ(after, before) << test::snapshotChanges(before, after);
        }
    }
    // Once the first is over, the same run converts what an undisturbed one does.
    if (isStopped) {
        const auto again = runProgram(kConvert, arguments(c.options, out));
        EXPECT_EQ(again.status, 0) << again.err;
    }
    ASSERT_EQ(runProgram(kConvert, arguments(c.options, dir / "alone")).status, 0);
    EXPECT_EQ(test::batchOutputFiles(out, kWithManifests),
              test::batchOutputFiles(dir / "alone", kWithManifests));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunsMeeting, ::testing::ValuesIn(kMeetingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two processes started together on one shard, without a lock held by the test: whichever comes
// second stops with the message (or finds the first done and the series up to date); neither
// fails a write, and the folder ends as one run leaves it.
TEST(RunsOfOneShardAtOnce, LeaveWhatOneRunLeaves) {
    test::TempDir dir;
    sample::writeTree(dir / "tree", 24, test::smallSeries(51, 8));
    const auto argumentsInto = [&](const fs::path& out) {
        return std::vector<std::string>{
            kConvert,    "--batch", "--shard", "1/2", "--mode", "raw", (dir / "tree").string(),
            out.string()};
    };
    std::vector<std::unique_ptr<test::ChildProcess>> runs;
    for (int k = 0; k < 2; ++k) {
        runs.push_back(std::make_unique<test::ChildProcess>(argumentsInto(dir / "out"),
                                                            dir / ("out-" + std::to_string(k)),
                                                            dir / ("err-" + std::to_string(k))));
    }
    int converted = 0;
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const int status = runs[k]->wait().status;
        const std::string err = test::readFile(dir / ("err-" + std::to_string(k)));
        if (status == 0) {
            ++converted;
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err,
                      "pelorin-convert: another run is converting shard 1 of 2 into this "
                      "folder\n");
        }
    }
    EXPECT_GE(converted, 1);
    ASSERT_EQ(test::ChildProcess(argumentsInto(dir / "alone"), dir / "out-alone", dir / "err-alone")
                  .wait()
                  .status,
              0);
    // A run that came after the other had finished found its series up to date: its manifest
    // says so.
    EXPECT_EQ(test::batchOutputFiles(dir / "out", kConversions),
              test::batchOutputFiles(dir / "alone", kConversions));
}

}  // namespace
}  // namespace pelorin
