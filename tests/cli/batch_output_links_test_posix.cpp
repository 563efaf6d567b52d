// pelorin-convert --batch over an output folder where links were planted beforehand, each
// leading to a folder or file beside it: nothing outside the output folder changes, the series
// meeting a link fails with its reason (or the batch stops, where a working folder is a link),
// the manifest still parses, and once the link is gone a second run leaves what an
// uninterrupted run leaves. Each case runs with the series converted in their turn and while
// the walk goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "batch/name_record.h"
#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

const std::string kPattern = "{patient_id}/{series_number}";

// Three series, named P1/1, P2/2 and P3/3 by kPattern, one a folder.
void writeTree(const fs::path& root) {
    for (int k = 1; k <= 3; ++k) {
        sample::SeriesOptions options;
        options.positions = 4;
        options.rows = 6;
        options.columns = 5;
        options.seed = 900 + static_cast<std::uint64_t>(k);
        options.patientId = "P" + std::to_string(k);
        options.seriesNumber = k;
        sample::writeSeries(root / std::to_string(k), options);
    }
}

// The output folder as a snapshot, without the manifest, whose statuses tell which run it was.
test::FolderSnapshot outputOf(const fs::path& out) {
    test::FolderSnapshot snapshot = test::snapshotOf(out);
    snapshot.erase("pelorin-manifest.jsonl");
    return snapshot;
}

// The manifest is JSON lines, one a series of the tree, each with a status: the statuses of
// P1/1, P2/2 and P3/3, in that order, one word each.
std::string manifestStatuses(const fs::path& out) {
    const auto parsed = runProgram(
        "python3",
        {"-c",
         "import json,sys\n"
         "lines = [json.loads(l) for l in open(sys.argv[1])]\n"
         "print(' '.join(l['status'] for l in sorted(lines, key=lambda l: l['series_number'])))",
         (out / "pelorin-manifest.jsonl").string()});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    return parsed.out;
}

struct Ground {
    fs::path tree, out, beside;
};

struct LinkCase {
    const char* name;
    // Plants the link (and what it leads to, in `beside`); runs before the first run.
    std::function<void(const Ground&)> plant;
    int status;              // of the first run
    std::string message;     // in its standard error, with OUT for the output folder
    bool isStopped = false;  // the batch stops before any series
    bool usesIndex = false;  // the batch reads an index made with a link at its draft
    // Below the output folder (RECORD as in messages), removed before the second run.
    std::string link;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

// The message with OUT for the output folder, and RECORD for the record of P1/1 in it.
std::string withOut(std::string text, const fs::path& out) {
    if (const std::size_t at = text.find("OUT"); at != std::string::npos) {
        text.replace(at, 3, out.string());
    }
    if (const std::size_t at = text.find("RECORD"); at != std::string::npos) {
        text.replace(at, 6, NameRecords(out).recordPath("P1/1"));
    }
    return text;
}

void linkTo(const fs::path& target, const fs::path& link, bool isFolder) {
    fs::create_directories(link.parent_path());
    if (isFolder) {
        fs::create_directories(target);
        fs::create_directory_symlink(target, link);
    } else {
        fs::create_symlink(target, link);
    }
}

std::string recordDraftOf(const fs::path& out, const std::string& name) {
    return NameRecords(out).partialFolder(name) + ".record";
}

const LinkCase kCases[] = {
    {"ANameFolderLinkedToASiblingFolder",
     [](const Ground& g) {
         linkTo(g.beside / "elsewhere", g.out / "P1", true);
         test::writeFile(g.beside / "elsewhere/1.vol", "theirs");
     },
     1, "pelorin-convert: failed: P1/1: not a folder of the output folder: OUT/P1 (a link)\n",
     false, false, "P1"},
    {"ANameFolderThatIsAFile",
     [](const Ground& g) {
         fs::create_directories(g.out);
         test::writeFile(g.out / "P1", "a file");
     },
     1, "pelorin-convert: failed: P1/1: not a folder of the output folder: OUT/P1 (not a folder)\n",
     false, false, "P1"},
    {"AFileInPlaceThatIsALink",
     [](const Ground& g) { linkTo(g.beside / "victim", g.out / "P2/2.vol", false); }, 0, "", false,
     false, ""},
    {"ARecordThatIsALink",
     [](const Ground& g) {
         linkTo(g.beside / "victim", g.out / NameRecords(g.out).recordPath("P1/1"), false);
     },
     1,
     "pelorin-convert: failed: P1/1: cannot read name record: OUT/RECORD (a link, or not a file "
     "of the output folder)\n",
     false, false, "RECORD"},
    {"ADraftManifestThatIsALink",
     [](const Ground& g) {
         linkTo(g.beside / "victim", g.out / ".pelorin-partial/pelorin-manifest.jsonl", false);
     },
     0, "", false, false, ""},
    {"ARecordDraftThatIsALink",
     [](const Ground& g) {
         linkTo(g.beside / "victim", g.out / recordDraftOf(g.out, "P3/3"), false);
     },
     0, "", false, false, ""},
    {"TheAheadFolderLinkedToAnother",
     [](const Ground& g) {
         linkTo(g.beside / "work", g.out / ".pelorin-partial/ahead", true);
         test::writeFile(g.beside / "work/0", "theirs");
     },
     0, "", false, false, ""},
    {"ThePartialFolderLinkedToAnother",
     [](const Ground& g) { linkTo(g.beside / "work", g.out / ".pelorin-partial", true); }, 1,
     "pelorin-convert: cannot write output folder: OUT/.pelorin-partial (a link)\n", true, false,
     ".pelorin-partial"},
    {"TheNamesFolderLinkedToAnother",
     [](const Ground& g) { linkTo(g.beside / "work", g.out / ".pelorin-names", true); }, 1,
     "pelorin-convert: cannot write output folder: OUT/.pelorin-names (a link)\n", true, false,
     ".pelorin-names"},
    {"TheNamesFolderThatIsAFile",
     [](const Ground& g) {
         fs::create_directories(g.out);
         test::writeFile(g.out / ".pelorin-names", "a file");
     },
     1, "pelorin-convert: cannot write output folder: OUT/.pelorin-names (not a folder)\n", true,
     false, ".pelorin-names"},
    {"TheIndexDraftThatIsALink",
     [](const Ground& g) {
         linkTo(g.beside / "victim", g.tree.parent_path() / "index.partial", false);
     },
     0, "", false, true, ""},
};

class BatchOutputLinks : public ::testing::TestWithParam<std::tuple<LinkCase, const char*>> {};

TEST_P(BatchOutputLinks, LeadNowhereAndASecondRunConverges) {
    const auto& [c, environment] = GetParam();
    test::TempDir dir;
    const Ground g{dir / "tree", dir / "out", dir / "beside"};
    writeTree(g.tree);
    fs::create_directories(g.beside);
    test::writeFile(g.beside / "victim", "mine");
    c.plant(g);
    const test::FolderSnapshot beside = test::snapshotOf(g.beside);
    const test::FolderSnapshot tree = test::snapshotOf(g.tree);

    const fs::path index = dir / "index";
    if (c.usesIndex) {
        const auto indexed = runProgram(kConvert, {"--index", index.string(), g.tree.string()});
        ASSERT_EQ(indexed.status, 0) << indexed.err;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "index.partial")));
    }
    std::vector<std::string> arguments = {"--batch", "--mode", "volume", "--name", kPattern};
    if (c.usesIndex) {
        arguments.insert(arguments.end(), {"--index", index.string()});
    }
    arguments.insert(arguments.end(), {g.tree.string(), g.out.string()});
    const auto first = runProgram(test::convertFor(environment), arguments, environment);
    EXPECT_EQ(first.status, c.status) << first.err;
    if (!c.message.empty()) {
        EXPECT_NE(first.err.find(withOut(c.message, g.out)), std::string::npos) << first.err;
    }
    if (c.isStopped) {
        EXPECT_EQ(first.err, withOut(c.message, g.out));
        EXPECT_FALSE(fs::exists(g.out / "pelorin-manifest.jsonl"));
    } else {
        EXPECT_EQ(manifestStatuses(g.out), c.status == 0 ? "converted converted converted\n"
                                                         : "failed converted converted\n");
    }
    EXPECT_EQ(test::snapshotOf(g.beside), beside)
        << test::snapshotChanges(beside, test::snapshotOf(g.beside));

    if (!c.link.empty()) {
        fs::remove(g.out / withOut(c.link, g.out));
    }
    const auto second = runProgram(test::convertFor(environment), arguments, environment);
    EXPECT_EQ(second.status, 0) << second.err;
    // What the first run converted is up to date.
    const std::string again = c.isStopped     ? "converted converted converted\n"
                              : c.status == 0 ? "skipped skipped skipped\n"
                                              : "converted skipped skipped\n";
    EXPECT_EQ(manifestStatuses(g.out), again);
    EXPECT_EQ(test::snapshotOf(g.beside), beside)
        << test::snapshotChanges(beside, test::snapshotOf(g.beside));
    EXPECT_EQ(test::snapshotOf(g.tree), tree);

    // What a run over the same tree into a fresh folder leaves.
    const auto clean = runProgram(kConvert,
                                  {"--batch", "--mode", "volume", "--name", kPattern,
                                   g.tree.string(), (dir / "clean").string()},
                                  environment);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const test::FolderSnapshot expected = outputOf(dir / "clean");
    const test::FolderSnapshot converged = outputOf(g.out);
    EXPECT_EQ(converged, expected) << test::snapshotChanges(expected, converged);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchOutputLinks,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values("", "PELORIN_TEST_KEPT_BYTES=4096")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::string(std::get<1>(info.param)).empty() ? "_InTheirTurn"
                                                                                  : "_Ahead");
                         });

// A claim draft that a killed run left goes with the next run; one of a process that still runs
// stays.
TEST(BatchClaimDrafts, OfAKilledRunGoAndOfARunningOneStay) {
    test::TempDir dir;
    writeTree(dir / "tree");
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const fs::path partial = dir / "out" / kPartialFolder;
    fs::create_directories(partial);
    const std::string killed = "0123456789abcdef.txt.claim-" + std::to_string(child) + "-1";
    const std::string running = "0123456789abcdef.txt.claim-" + std::to_string(::getpid()) + "-1";
    test::writeFile(partial / killed, "pelorin-name\t1\n");
    test::writeFile(partial / running, "pelorin-name\t1\n");
    const auto run = runProgram(
        kConvert, {"--batch", "--mode", "volume", (dir / "tree").string(), (dir / "out").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(partial / killed));
    EXPECT_TRUE(fs::exists(partial / running));
}

}  // namespace
}  // namespace pelorin
