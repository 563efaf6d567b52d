// pelorin-convert --batch --index over a tree whose files changed after the index was written:
// a slice file is taken only where it is still the file the index describes (its size and last
// write) and lies inside ROOT. A series with a changed file fails and leaves nothing in place,
// the others convert, nothing outside the output folder changes, no byte of a file outside the
// tree reaches an output, and once the tree is indexed again a rerun ends as a fresh run does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "batch/name_record.h"
#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// A batch's outputs with its records and claims, but no manifest.
constexpr test::BatchFilesKept kNoManifests{.manifests = false};

const std::string kSecret = "PRIVATE TEXT THAT NO OUTPUT MAY HOLD\n";

sample::SeriesOptions seriesOptions(std::uint64_t seed, std::int32_t number) {
    sample::SeriesOptions options;
    options.positions = 4;
    options.rows = 6;
    options.columns = 5;
    options.seed = seed;
    options.seriesNumber = number;
    options.seriesDescription = "SHORT";
    return options;
}

// The manifest's line that names `name`'s files or, for a series that has none, its UID.
std::string manifestLineOf(const fs::path& out, const std::string& uid) {
    const std::string manifest = test::readFile(out / "pelorin-manifest.jsonl");
    const std::size_t at = manifest.find("{\"series_uid\":\"" + uid + "\"");
    if (at == std::string::npos) {
        return {};
    }
    return manifest.substr(at, manifest.find('\n', at) - at);
}

// The tree of two series, and what the cases change in it.
class IndexTrust : public ::testing::Test {
  public:
    void SetUp() override {
        kept = sample::writeSeries(tree() / "a", keptOptions);
        changed = sample::writeSeries(tree() / "b", changedOptions);
        fs::create_directories(dir / "private");
        test::writeFile(dir / "private" / "secret.txt", kSecret);
    }

    fs::path tree() const { return dir / "tree"; }
    fs::path index() const { return dir / "index"; }

    test::ProgramRun indexTree() const {
        return runProgram(kConvert, {"--index", index().string(), tree().string()});
    }
    test::ProgramRun batch(const std::string& output) const {
        return runProgram(kConvert,
                          {"--batch", "--mode", "volume", "--name", "{series_number}", "--index",
                           index().string(), tree().string(), (dir / output).string()});
    }

    // The slice of the changed series that each case changes, and its file as the index has it.
    fs::path target() const { return changed[2]; }
    sample::SliceSpec targetSpec() const { return sample::seriesSlices(changedOptions)[2]; }

    test::TempDir dir;
    sample::SeriesOptions keptOptions = seriesOptions(11, 11);
    sample::SeriesOptions changedOptions = seriesOptions(22, 22);
    std::vector<fs::path> kept;
    std::vector<fs::path> changed;
};

void setLastWrite(const fs::path& file, fs::file_time_type time) {
    fs::last_write_time(file, time);
}

// Puts a copy of `file` at `place` (inside the tree, hidden from the walk) and a link to it, by
// its absolute path, where the file was.
void replaceByLinkTo(const fs::path& file, const fs::path& place) {
    fs::create_directories(place.parent_path());
    fs::rename(file, place);
    fs::create_symlink(place, file);
}

struct TrustCase {
    const char* name;
    bool isBeforeIndex;  // the change is made before the tree is indexed
    std::function<void(IndexTrust&)> change;
    // The manifest's reason for the changed series, from the path of the slice file that fails
    // it (the one changed, or the series' first where its folder changed); empty where the
    // series converts.
    std::function<std::string(const fs::path& file)> reason;
    std::size_t failingSlice = 2;
};

void PrintTo(const TrustCase& c, std::ostream* out) {
    *out << c.name;
}

std::string changedReason(const fs::path& file) {
    return "changed since the index was written: " + file.string() + "; index the tree again";
}
std::string outsideReason(const fs::path& file) {
    return "cannot read slice file: " + file.string() + " (a link leads out of the tree)";
}

const TrustCase kCases[] = {
    {"RewrittenLonger", false,
     [](IndexTrust& t) {
         sample::SeriesOptions longer = t.changedOptions;
         longer.seriesDescription = std::string(60, 'L');
         test::writeFile(t.target(), sample::sliceFile(longer, t.targetSpec()));
     },
     changedReason},
    {"SameLengthOtherLastWrite", false,
     [](IndexTrust& t) {
         std::string bytes = test::readFile(t.target());
         bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
         const fs::file_time_type before = fs::last_write_time(t.target());
         test::writeFile(t.target(), bytes);
         setLastWrite(t.target(), before + std::chrono::seconds(3));
     },
     changedReason},
    {"Shrunk", false,
     [](IndexTrust& t) { fs::resize_file(t.target(), fs::file_size(t.target()) - 10); },
     changedReason},
    {"Deleted", false, [](IndexTrust& t) { fs::remove(t.target()); },
     [](const fs::path& file) { return "cannot read slice file: " + file.string(); }},
    {"ReplacedByLinkOutsideTheTree", false,
     [](IndexTrust& t) {
         fs::remove(t.target());
         fs::create_symlink(t.dir / "private" / "secret.txt", t.target());
     },
     outsideReason},
    {"FolderReplacedByLinkOutsideTheTree", false,
     [](IndexTrust& t) {
         // The same files, of the same sizes and last writes, in a folder outside the tree.
         const fs::path folder = t.tree() / "b";
         const fs::path outside = t.dir / "private" / "b";
         fs::create_directories(outside);
         for (const fs::path& file : t.changed) {
             fs::copy_file(file, outside / file.filename());
             setLastWrite(outside / file.filename(), fs::last_write_time(file));
         }
         fs::remove_all(folder);
         fs::create_directory_symlink(outside, folder);
     },
     outsideReason, 0},
    {"LinkInsideTheTreeTheIndexTook",
     true,
     [](IndexTrust& t) { replaceByLinkTo(t.target(), t.tree() / ".store" / "slice.dcm"); },
     {}},
    {"FolderLinkInsideTheTreeTheIndexTook",
     true,
     [](IndexTrust& t) {
         const fs::path folder = t.tree() / "b";
         fs::rename(folder, t.tree() / ".store-b");
         fs::create_directory_symlink("../tree/.store-b", folder);
     },
     {}},
};

class IndexTrustCases : public IndexTrust, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(IndexTrustCases, AChangedSliceFailsItsSeriesAloneAndARerunConverges) {
    const TrustCase& c = GetParam();
    const std::string keptUid = sample::seriesUidOf(keptOptions);
    const std::string changedUid = sample::seriesUidOf(changedOptions);
    ASSERT_EQ(test::readFile(target()), sample::sliceFile(changedOptions, targetSpec()));
    if (c.isBeforeIndex) {
        c.change(*this);
    }
    ASSERT_EQ(indexTree().status, 0);
    if (!c.isBeforeIndex) {
        c.change(*this);
    }
    const test::FolderSnapshot treeBefore = test::snapshotOf(tree());
    const test::FolderSnapshot privateBefore = test::snapshotOf(dir / "private");
    const std::string indexBefore = test::readFile(index());

    const auto run = batch("out");
    const fs::path out = dir / "out";
    const std::string keptLine = manifestLineOf(out, keptUid);
    const std::string changedLine = manifestLineOf(out, changedUid);
    EXPECT_NE(keptLine.find("\"status\":\"converted\""), std::string::npos) << keptLine;
    EXPECT_EQ(test::writtenOutputs(out, "11").at(".vol"),
              test::expectedOutputs(keptOptions, 1, -1024).at(".vol"));
    if (c.reason) {
        const std::string reason = c.reason(changed[c.failingSlice]);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(changedLine.find("\"status\":\"failed\",\"reason\":\"" + reason + "\""),
                  std::string::npos)
            << changedLine;
        EXPECT_NE(run.err.find("pelorin-convert: failed: 22: " + reason + "\n"), std::string::npos)
            << run.err;
        EXPECT_TRUE(test::writtenOutputs(out, "22").empty());
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(changedLine.find("\"status\":\"converted\""), std::string::npos) << changedLine;
        EXPECT_EQ(test::writtenOutputs(out, "22"), test::expectedOutputs(changedOptions, 1, -1024));
    }
    for (const auto& entry : fs::recursive_directory_iterator(out / kPartialFolder)) {
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    }
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(test::readFile(entry.path()).find("PRIVATE TEXT"), std::string::npos)
                << entry.path();
        }
    }
    EXPECT_EQ(test::snapshotChanges(treeBefore, test::snapshotOf(tree())), "");
    EXPECT_EQ(test::snapshotChanges(privateBefore, test::snapshotOf(dir / "private")), "");
    EXPECT_EQ(test::readFile(index()), indexBefore);

    // Indexed again, the tree as it now is: a rerun into the same folder ends as a fresh run.
    ASSERT_EQ(indexTree().status, 0);
    const auto rerun = batch("out");
    const auto fresh = batch("fresh");
    EXPECT_EQ(rerun.status, fresh.status) << rerun.err << fresh.err;
    EXPECT_EQ(test::batchOutputFiles(out, kNoManifests),
              test::batchOutputFiles(dir / "fresh", kNoManifests));
    if (c.reason) {
        // Converted now where the tree was changed, failed again where it leads out of it.
        EXPECT_EQ(manifestLineOf(out, changedUid), manifestLineOf(dir / "fresh", changedUid));
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, IndexTrustCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
