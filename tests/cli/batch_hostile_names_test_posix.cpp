// pelorin-convert --batch over an output folder that others can write into, and with names that
// meet the batch's own files: records and marks planted there are never acted on, two series
// never share a file, a re-conversion leaves nothing of the last one behind, and no name is one
// of the batch's own. After each case nothing outside the output folder changed, the manifest
// parses, and a rerun leaves what an uninterrupted run leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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
using test::ProgramRun;
using test::runProgram;

// A batch's outputs with its records and claims, but no manifest.
constexpr test::BatchFilesKept kNoManifests{.manifests = false};

struct PlannedSeries {
    std::string folder;  // below the tree
    std::string uid;
    std::string description;
    std::uint32_t positions = 6;
    std::vector<std::int32_t> gaps;
    std::string patientId;
};

PlannedSeries seriesOf(std::string folder, std::string uid, std::string description,
                       std::uint32_t positions = 6, std::vector<std::int32_t> gaps = {},
                       std::string patientId = {}) {
    return PlannedSeries{std::move(folder), std::move(uid),  std::move(description),
                         positions,         std::move(gaps), std::move(patientId)};
}

sample::SeriesOptions optionsOf(const PlannedSeries& planned) {
    sample::SeriesOptions options;
    options.positions = planned.positions;
    options.rows = 2;
    options.columns = 3;
    options.windows = 0;
    options.gaps = planned.gaps;
    options.seriesUid = planned.uid;
    options.seriesDescription = planned.description;
    options.patientId = planned.patientId;
    options.seed = std::hash<std::string>()(planned.uid) % 1000;
    return options;
}

std::vector<fs::path> writeSeries(const fs::path& tree, const PlannedSeries& planned) {
    return sample::writeSeries(tree / planned.folder, optionsOf(planned));
}

// The conversions' own files alone: no record, no claim.
std::size_t convertedFileCount(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& [path, bytes] : test::batchOutputFiles(folder, kNoManifests)) {
        count += path.starts_with(".pelorin-") ? 0 : 1;
    }
    return count;
}

std::string manifestLineOf(const fs::path& manifest, const std::string& uid) {
    std::istringstream lines(test::readFile(manifest));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"series_uid\":\"" + uid + "\"") != std::string::npos) {
            return line;
        }
    }
    return {};
}

// The lines of `text` that stand in it more than once.
std::vector<std::string> repeatedLines(const std::string& text) {
    std::map<std::string, int> times;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        ++times[line];
    }
    std::vector<std::string> repeated;
    for (const auto& [line, count] : times) {
        if (count > 1) {
            repeated.push_back(line);
        }
    }
    return repeated;
}

std::uint64_t writtenFilesOf(const ProgramRun& run) {
    const std::size_t at = run.out.find("wrote ");
    return at == std::string::npos ? 0 : std::stoull(run.out.substr(at + 6));
}

class HostileNames : public ::testing::Test {
  protected:
    void SetUp() override {
        // A folder beside the output folder, as a planted path would reach it.
        fs::create_directories(outside());
        test::writeFile(outside() / "victim", "not the batch's");
        before_ = test::snapshotOf(outside());
    }

    void TearDown() override { expectSafe(out()); }

    fs::path tree() const { return dir / "tree"; }
    fs::path out() const { return dir / "out"; }
    fs::path outside() const { return dir / "outside"; }

    ProgramRun batch(std::vector<std::string> options, const fs::path& tree, const fs::path& output,
                     const std::string& environment = {}) const {
        options.insert(options.begin(), "--batch");
        options.push_back(tree.string());
        options.push_back(output.string());
        return runProgram(test::convertFor(environment), options, environment);
    }

    // Nothing outside the output folder changed, and every manifest in it parses as JSON lines.
    void expectSafe(const fs::path& output) const {
        EXPECT_EQ(test::snapshotOf(outside()), before_)
            << test::snapshotChanges(before_, test::snapshotOf(outside()));
        if (!fs::exists(output)) {
            return;
        }
        for (const auto& entry : fs::directory_iterator(output)) {
            if (entry.path().filename().string().starts_with("pelorin-manifest")) {
                const auto parsed = runProgram(
                    "python3", {"-c", "import json,sys; [json.loads(l) for l in open(sys.argv[1])]",
                                entry.path().string()});
                EXPECT_EQ(parsed.status, 0) << entry.path() << parsed.err;
            }
        }
    }

    test::TempDir dir;

  private:
    test::FolderSnapshot before_;
};

// ---------------------------------------------------------------------------------------------
// Records and marks planted in the output folder.

struct Source {
    const char* name;
    std::vector<std::string> options;
    const char* environment = "";
    bool isIndex = false;
};

struct PlantedPath {
    const char* name;
    // The path the record lists, from the test's folder and the output folder.
    std::string (*path)(const fs::path& dir, const NameRecords& records);
    const char* problem;  // how the warning words it
};

const Source kSources[] = {
    {"Walk", {}},
    {"WalkConvertingAhead", {}, "PELORIN_TEST_KEPT_BYTES=4096"},
    {"Shard", {"--shard", "0/1"}},
    {"Index", {}, "", true},
};

const PlantedPath kPlantedPaths[] = {
    {"UpAndOut",
     [](const fs::path&, const NameRecords&) { return std::string("../outside/victim"); },
     "it lists a file outside the output folder: "},
    {"Absolute",
     [](const fs::path& dir, const NameRecords&) { return (dir / "outside" / "victim").string(); },
     "it lists a file outside the output folder: "},
    {"AnotherSeriesFile", [](const fs::path&, const NameRecords&) { return std::string("T.vol"); },
     "it lists a file that is not one of its name S: "},
    {"AnotherSeriesClaim",
     [](const fs::path& dir, const NameRecords& records) {
         return fs::relative(records.tree().pathOf(records.fileClaimPath("T.vol")), dir / "out")
             .generic_string();
     },
     "it lists a file of the batch's own: "},
};

class PlantedRecords : public HostileNames,
                       public ::testing::WithParamInterface<std::tuple<Source, PlantedPath>> {};

TEST_P(PlantedRecords, AreIgnoredWithAWarningAndNeverActedOn) {
    const auto& [source, planted] = GetParam();
    // Two series of one name, the second of which does not keep it, and a third.
    for (const PlannedSeries& planned :
         {seriesOf("a", "1.2.1", "S"), seriesOf("b", "1.2.2", "S"), seriesOf("c", "1.2.3", "T")}) {
        writeSeries(tree(), planned);
    }
    std::vector<std::string> options = {"--mode", "volume", "--name", "{series_description}"};
    if (source.isIndex) {
        ASSERT_EQ(
            runProgram(kConvert, {"--index", (dir / "index").string(), tree().string()}).status, 0);
        options.insert(options.end(), {"--index", (dir / "index").string()});
    }
    options.insert(options.end(), source.options.begin(), source.options.end());
    ASSERT_EQ(batch(options, tree(), dir / "clean", source.environment).status, 1);
    ASSERT_EQ(batch(options, tree(), out(), source.environment).status, 1);
    const auto converted = test::batchOutputFiles(out(), kNoManifests);
    ASSERT_EQ(converted, test::batchOutputFiles(dir / "clean", kNoManifests));

    // The record of "S" made that of the series that does not keep it, listing the file, with
    // the mark a conversion made ahead leaves for it; and a mark that gives a name out.
    const NameRecords records(out());
    const std::string path = planted.path(dir.path(), records);
    test::writeFile(records.tree().pathOf(records.recordPath("S")),
                    nameRecordText({"1.2.2", "S", ConvertedRecord{"x", "y", {{path, 1}}}}));
    test::writeFile(records.tree().pathOf(records.aheadMarkPath("S", "1.2.2")),
                    nameRecordText({"1.2.2", "S", std::nullopt}));
    test::writeFile(records.tree().pathOf(records.aheadMarkPath("../outside", "1.2.2")),
                    nameRecordText({"1.2.2", "../outside", std::nullopt}));

    const auto run = batch(options, tree(), out(), source.environment);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string warning = "pelorin-convert: warning: ignored name record " +
                                records.tree().pathOf(records.recordPath("S")).string() + ": " +
                                planted.problem + path;
    EXPECT_NE(run.err.find(warning + "\n"), std::string::npos) << run.err;
    // Said once, though the run meets the record twice: undoing the mark, then for its series.
    EXPECT_EQ(repeatedLines(run.err), std::vector<std::string>{}) << run.err;
    EXPECT_NE(
        run.err.find("pelorin-convert: warning: ignored ahead mark " +
                     records.tree().pathOf(records.aheadMarkPath("../outside", "1.2.2")).string() +
                     ": it gives a name outside the output folder: ../outside\n"),
        std::string::npos)
        << run.err;
    // The series whose name it is fails as over a record that cannot be read; the others stand.
    const fs::path manifest = out() / (source.options.empty() ? "pelorin-manifest.jsonl"
                                                              : "pelorin-manifest.0-of-1.jsonl");
    EXPECT_NE(manifestLineOf(manifest, "1.2.1")
                  .find("\"status\":\"failed\",\"reason\":\"ignored name record"),
              std::string::npos)
        << manifestLineOf(manifest, "1.2.1");
    auto expected = converted;
    expected[fs::relative(records.tree().pathOf(records.recordPath("S")), out()).generic_string()] =
        test::readFile(records.tree().pathOf(records.recordPath("S")));
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests), expected);

    // Once the planted record is gone, a run leaves what an uninterrupted one left.
    fs::remove(records.tree().pathOf(records.recordPath("S")));
    const auto rerun = batch(options, tree(), out(), source.environment);
    EXPECT_EQ(rerun.status, 1) << rerun.err;
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests),
              test::batchOutputFiles(dir / "clean", kNoManifests));
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedRecords,
                         ::testing::Combine(::testing::ValuesIn(kSources),
                                            ::testing::ValuesIn(kPlantedPaths)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------------------------
// Two names whose files meet.

struct SharedFileCase {
    const char* name;
    // Runs one after the other into one output folder, each over a tree of its own.
    struct Step {
        const char* mode;
        std::vector<PlannedSeries> series;
    };
    std::vector<Step> steps;
    std::string sharedFile;
    std::string holder;  // the series that writes it
    std::string loser;   // the series that fails
};

class SharedFiles : public HostileNames, public ::testing::WithParamInterface<SharedFileCase> {};

TEST_P(SharedFiles, AreWrittenByOneSeriesAndTheOtherFailsNamingIt) {
    const SharedFileCase& c = GetParam();
    std::uint64_t written = 0;
    ProgramRun last;
    std::vector<std::string> lastOptions;
    fs::path lastTree;
    std::optional<PlannedSeries> holder;
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
        const fs::path stepTree = dir / ("tree-" + std::to_string(s));
        for (const PlannedSeries& planned : c.steps[s].series) {
            writeSeries(stepTree, planned);
            if (planned.uid == c.holder) {
                holder = planned;
                // The holder's conversion alone, to compare the shared file with.
                writeSeries(dir / "holder-tree", planned);
                ASSERT_EQ(batch({"--mode", c.steps[s].mode, "--name", "{series_description}"},
                                dir / "holder-tree", dir / "holder")
                              .status,
                          0);
            }
        }
        lastOptions = {"--mode", c.steps[s].mode, "--name", "{series_description}"};
        lastTree = stepTree;
        last = batch(lastOptions, stepTree, out());
        written += writtenFilesOf(last);
    }
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(last.status, 1) << last.err;
    const std::string reason = "its output file " + c.sharedFile + " is also a file of series " +
                               c.holder + ", which claimed it first";
    EXPECT_NE(last.err.find(reason), std::string::npos) << last.err;
    EXPECT_NE(manifestLineOf(out() / "pelorin-manifest.jsonl", c.loser)
                  .find("\"status\":\"failed\",\"reason\":\"" + reason),
              std::string::npos);
    EXPECT_EQ(test::readFile(out() / c.sharedFile), test::readFile(dir / "holder" / c.sharedFile));
    // What the summaries say was written is what there is.
    EXPECT_EQ(written, convertedFileCount(out()));

    const auto files = test::batchOutputFiles(out(), kNoManifests);
    const auto rerun = batch(lastOptions, lastTree, out());
    EXPECT_EQ(rerun.status, 1) << rerun.err;
    EXPECT_NE(rerun.err.find(reason), std::string::npos) << rerun.err;
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests), files);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SharedFiles,
    ::testing::Values(
        // "S" numbers its 10,001st slice past four digits, as "S1" numbers its first.
        SharedFileCase{
            "RawSlicesOfTwoNames",
            {{"raw", {seriesOf("a", "1.2.5", "S", 10001), seriesOf("b", "1.2.6", "S1", 1)}}},
            "S10001.raw",
            "1.2.5",
            "1.2.6"},
        // "S1" converted first: "S" meets the claim only at its last file, claimed among the last
        // few thousand, and gives up every claim it made before.
        SharedFileCase{"RawSlicesOfANameConvertedLater",
                       {{"raw", {seriesOf("b", "1.2.6", "S1", 1)}},
                        {"raw", {seriesOf("a", "1.2.5", "S", 10001)}}},
                       "S10001.raw",
                       "1.2.6",
                       "1.2.5"},
        // A volume of "X_2" written by one run, the second run of "X" by another.
        SharedFileCase{"AVolumeAndARunOfAnotherName",
                       {{"volume", {seriesOf("a", "1.2.8", "X_2")}},
                        {"runs", {seriesOf("b", "1.2.7", "X", 6, {3})}}},
                       "X_2.vol",
                       "1.2.8",
                       "1.2.7"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileNames, FilesThatCannotBePutInPlaceKeepNoClaim) {
    writeSeries(tree(), seriesOf("a", "1.2.3", "A", 6, {}, "P"));
    const std::vector<std::string> options = {"--mode", "volume", "--name",
                                              "{patient_id}/{series_description}"};
    // A file where the name's folder goes.
    fs::create_directories(out());
    test::writeFile(out() / "P", "in the way");
    const auto blocked = batch(options, tree(), out());
    EXPECT_EQ(blocked.status, 1) << blocked.err;
    EXPECT_TRUE(fs::is_empty(out() / kFileClaimsFolder));

    fs::remove(out() / "P");
    ASSERT_EQ(batch(options, tree(), out()).status, 0);
    ASSERT_EQ(batch(options, tree(), dir / "clean").status, 0);
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests),
              test::batchOutputFiles(dir / "clean", kNoManifests));
}

// ---------------------------------------------------------------------------------------------
// A series converted again.

struct ReconversionCase {
    const char* name;
    const char* before;  // the mode of the first conversion
    const char* after;   // and of the second
    // What changes in the series' folder between them, given its files in instance order.
    void (*change)(const fs::path& folder, const std::vector<fs::path>& files,
                   const PlannedSeries& planned);
    const char* gone;  // a file of the first conversion that the second does not write
};

class Reconversions : public HostileNames,
                      public ::testing::WithParamInterface<ReconversionCase> {};

TEST_P(Reconversions, LeaveOnlyWhatTheLastConversionWrote) {
    const ReconversionCase& c = GetParam();
    const PlannedSeries planned = seriesOf("r", "1.2.9", "R", 6, {3});
    const std::vector<fs::path> files = writeSeries(tree(), planned);
    writeSeries(tree(), seriesOf("o", "1.2.4", "Other"));
    const auto options = [](const char* mode) {
        return std::vector<std::string>{"--mode", mode, "--name", "{series_description}"};
    };
    ASSERT_EQ(batch(options(c.before), tree(), out()).status, 0);
    ASSERT_TRUE(fs::exists(out() / c.gone));
    c.change(tree() / planned.folder, files, planned);

    const auto again = batch(options(c.after), tree(), out());
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(out() / c.gone));
    ASSERT_EQ(batch(options(c.after), tree(), dir / "clean").status, 0);
    // Outputs, records and claims alike: the old files' claims are given up.
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests),
              test::batchOutputFiles(dir / "clean", kNoManifests));

    const auto rerun = batch(options(c.after), tree(), out());
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_NE(rerun.out.find("2 skipped (2 up to date)"), std::string::npos) << rerun.out;
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests),
              test::batchOutputFiles(dir / "clean", kNoManifests));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reconversions,
    ::testing::Values(
        ReconversionCase{"RawAfterASliceWasRemoved", "raw", "raw",
                         [](const fs::path&, const std::vector<fs::path>& files,
                            const PlannedSeries&) { fs::remove(files.back()); },
                         "R0005.raw"},
        ReconversionCase{
            "RunsAfterTheGapWasFilled", "runs", "runs",
            [](const fs::path& folder, const std::vector<fs::path>&, const PlannedSeries& planned) {
                sample::SeriesOptions whole = optionsOf(planned);
                whole.gaps.clear();
                sample::writeSlice(folder, whole, sample::seriesSlices(whole)[2]);
            },
            "R_2.vol"},
        ReconversionCase{"VolumeThenRaw", "volume", "raw",
                         [](const fs::path&, const std::vector<fs::path>&, const PlannedSeries&) {},
                         "R.vif"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Names that meet the batch's own files.

struct ReservedCase {
    const char* name;
    const char* pattern;
    const char* patientId;
    const char* folder;  // where the series' files go; none for a usage error
};

class ReservedNames : public HostileNames, public ::testing::WithParamInterface<ReservedCase> {};

TEST_P(ReservedNames, AreUsageErrorsInThePatternAndMadeSafeInAField) {
    const ReservedCase& c = GetParam();
    writeSeries(tree(), seriesOf("a", "1.2.3", "A", 6, {}, c.patientId));
    const std::vector<std::string> options = {"--mode", "volume", "--name", c.pattern};
    const auto run = batch(options, tree(), out());
    if (c.folder == nullptr) {
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("the name pattern has a folder or file name that the batch keeps "
                               "for its own files"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(out()));
        return;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(manifestLineOf(out() / "pelorin-manifest.jsonl", "1.2.3")
                  .find("\"path\":\"" + std::string(c.folder) + "/"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(out() / c.folder));
    const auto files = test::batchOutputFiles(out(), kNoManifests);
    const auto rerun = batch(options, tree(), out());
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_NE(rerun.out.find("1 skipped (1 up to date)"), std::string::npos) << rerun.out;
    EXPECT_EQ(test::batchOutputFiles(out(), kNoManifests), files);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReservedNames,
    ::testing::Values(
        ReservedCase{"WorkingFolder", ".pelorin-partial/ahead/{series_uid_hash}", "P", nullptr},
        ReservedCase{"ManifestFolder", "pelorin-manifest.jsonl/{series_uid_hash}", "P", nullptr},
        ReservedCase{"ManifestOfAnyNumber", "pelorin-manifest{series_number}.jsonl", "P", nullptr},
        ReservedCase{"PatientNamedAsTheManifest", "{patient_id}/{series_uid_hash}",
                     "pelorin-manifest.jsonl", "_pelorin-manifest.jsonl"},
        ReservedCase{"PatientNamedAsTheManifestInCapitals", "{patient_id}/{series_uid_hash}",
                     "PELORIN-MANIFEST.jsonl", "_PELORIN-MANIFEST.jsonl"},
        ReservedCase{"PatientNamedAsTheRecords", "{patient_id}/{series_uid_hash}", ".pelorin-names",
                     "_pelorin-names"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelorin
