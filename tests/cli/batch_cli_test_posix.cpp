// pelorin-convert --batch over an archive the test builds: a sample tree of three studies whose
// series are split over folders and mixed within them, beside a medium with its DICOMDIR, a
// compressed series, a folder named in Japanese and a link that leads back to the root. Every
// volume must hold the bytes of a single-folder conversion of its series; the manifest must
// tell each series as it is; a second run, a run stopped part way and two shards must leave the
// same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/manifest_line.h"
#include "batch/name_record.h"
#include "job/setting_words.h"
#include "sample/sample_series.h"
#include "series/uid_hash.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

#include <unistd.h>

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::hasProgram;
using test::kConvert;
using test::runProgram;

// A batch's outputs with its records and claims, but no manifest.
constexpr test::BatchFilesKept kNoManifests{.manifests = false};

// The exit status of a batch that finished with a series refused, as every batch of the archive
// does: it holds one compressed series.
constexpr int kRefusedOne = 3;
// MPEG-2: a compressed syntax that no decoder of the converter reads.
constexpr const char* kUndecodedSyntax = "1.2.840.10008.1.2.4.100";

const std::string kJapaneseFolder =
    "\xE6\x82\xA3\xE8\x80\x85/\xE6\xA4\x9C\xE6\x9F\xBB 1";  // 患者/検査 1

std::string inQuotes(const fs::path& path) {
    return "'" + path.string() + "'";
}

sample::SeriesOptions smallSlices() {
    sample::SeriesOptions options;
    options.positions = 6;
    options.rows = 6;
    options.columns = 5;
    options.gaps = {3};  // two runs, one fill block
    return options;
}

// What the test knows of a series of its archive, from the way it was made.
struct ArchiveSeries {
    sample::SeriesOptions options;
    std::vector<fs::path> files;       // below the root, in Instance Number order
    std::vector<std::string> sources;  // its folders below the root, in the order a walk meets them
    bool isCompressed = false;

    std::string uid() const { return sample::seriesUidOf(options); }
    // The default name pattern, worked out by hand.
    std::string name() const {
        return options.studyDate + "_" + std::to_string(options.seriesNumber) + "_" +
               options.modality + "_" + uidHashText(uid());
    }
};

void addFile(ArchiveSeries& series, const fs::path& folder, const std::string& name) {
    series.files.push_back(folder / name);
    if (std::find(series.sources.begin(), series.sources.end(), folder.generic_string()) ==
        series.sources.end()) {
        series.sources.push_back(folder.generic_string());
    }
}

// A series of its own in `folder`, its files named by `nameOf` from their place (from 1).
ArchiveSeries writeExtraSeries(const fs::path& root, const std::string& folder, std::uint64_t seed,
                               const std::function<std::string(int)>& nameOf) {
    ArchiveSeries series;
    series.options = smallSlices();
    series.options.seed = seed;
    series.options.seriesDescription = "Extra " + std::to_string(seed);
    fs::create_directories(root / folder);
    int place = 0;
    for (const sample::SliceSpec& slice : sample::seriesSlices(series.options)) {
        const std::string name = nameOf(++place);
        test::writeFile(root / folder / name, sample::sliceFile(series.options, slice));
        addFile(series, folder, name);
    }
    return series;
}

// The whole archive; an empty list where a DCMTK program it needs is missing.
std::vector<ArchiveSeries> writeArchive(const fs::path& root) {
    if (!hasProgram("dcmmkdir") || !hasProgram("dcmcjpeg")) {
        return {};
    }
    std::vector<ArchiveSeries> archive;
    for (const sample::TreeSeries& planned : sample::writeTree(root, 8, smallSlices())) {
        ArchiveSeries series{planned.options, {}, {}, false};
        const auto slices = sample::seriesSlices(planned.options);
        for (std::size_t k = 0; k < slices.size(); ++k) {
            addFile(series, planned.sliceFolders[k],
                    planned.namePrefix + sample::fileName(planned.options, slices[k]));
        }
        archive.push_back(std::move(series));
    }
    // A medium: file names as a DICOMDIR's records take them, and the DICOMDIR itself.
    archive.push_back(writeExtraSeries(root, "media", 501,
                                       [](int place) { return "IM0000" + std::to_string(place); }));
    if (runProgram("dcmmkdir", {"+I", "+r"}, "cd " + inQuotes(root / "media") + " &&").status !=
            0 ||
        !fs::exists(root / "media" / "DICOMDIR")) {
        ADD_FAILURE() << "dcmmkdir wrote no DICOMDIR";
    }
    // Lossless JPEG relabelled with a syntax no decoder reads, which a conversion refuses.
    ArchiveSeries compressed = writeExtraSeries(
        root, "compressed", 502, [](int place) { return "c" + std::to_string(place) + ".dcm"; });
    for (const fs::path& file : compressed.files) {
        const fs::path plain = root / file;
        const fs::path jpeg = plain.string() + ".jpeg";
        EXPECT_EQ(runProgram("dcmcjpeg", {"+e1", plain.string(), jpeg.string()}).status, 0);
        fs::rename(jpeg, plain);
        EXPECT_EQ(runProgram("/usr/bin/python3",
                             {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_dicom_fixture.py",
                              "relabel", plain.string(), kUndecodedSyntax})
                      .status,
                  0);
    }
    compressed.isCompressed = true;
    archive.push_back(std::move(compressed));
    archive.push_back(writeExtraSeries(root, kJapaneseFolder, 503, [](int place) {
        return "\xE7\x94\xBB\xE5\x83\x8F" + std::to_string(place) + ".dcm";  // 画像
    }));
    // Back to the root: the walk must enter no folder twice.
    fs::create_directory_symlink("..", root / "patient-001" / "loop");
    return archive;
}

// The files of no slice that the walk reaches, and the hidden ones it leaves out.
struct OtherFiles {
    std::size_t notDicom = 0;
    std::size_t hidden = 0;
};

OtherFiles otherFilesOf() {
    OtherFiles others;
    for (const std::string& file : sample::treeOtherFiles(sample::treeLayout(8, smallSlices()))) {
        const bool isHidden = file.substr(file.rfind('/') + 1).front() == '.';
        (isHidden ? others.hidden : others.notDicom) += 1;
    }
    return others;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

// The manifest's line of each series, by its UID.
std::map<std::string, std::string> manifestBySeries(const fs::path& manifest) {
    std::map<std::string, std::string> lines;
    static const std::regex kUid(R"re(^\{"series_uid":"([^"]*)")re");
    for (const std::string& line : linesOf(test::readFile(manifest))) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(line, match, kUid)) << line;
        lines[match[1]] = line;
    }
    return lines;
}

// The "files" of a manifest line, in their order.
std::vector<ManifestFile> filesOf(const std::string& line) {
    std::vector<ManifestFile> files;
    static const std::regex kFile(R"re(\{"path":"([^"]*)","bytes":(\d+)\})re");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), kFile);
         it != std::sregex_iterator(); ++it) {
        files.push_back({(*it)[1], std::stoull((*it)[2])});
    }
    return files;
}

const std::vector<std::string> kModeVolume = {"--mode", "volume"};

// The line a series' manifest entry must be, with the files as the line names them (whose
// order the writers decide; what they hold is checked against the files themselves);
// `isVolume`: converted in mode volume, which warns of the series' gaps.
std::string expectedLine(const ArchiveSeries& series, const std::string& actual,
                         ManifestStatus status, const std::string& reason, bool isVolume) {
    ManifestEntry entry;
    entry.seriesUid = series.uid();
    entry.studyUid = sample::studyUidOf(series.options);
    entry.seriesNumber = series.options.seriesNumber;
    entry.modality = series.options.modality;
    entry.description = series.options.seriesDescription;
    entry.slices = series.files.size();
    entry.sources = series.sources;
    entry.files = filesOf(actual);
    entry.status = status;
    entry.reason = reason;
    // Batch warnings name the files by their paths below the root.
    std::vector<std::string> names;
    for (const fs::path& file : series.files) {
        names.push_back(file.generic_string());
    }
    if (const std::string gaps = test::volumeGapWarning(series.options, names);
        isVolume && !gaps.empty()) {
        entry.warnings.push_back(gaps);
    }
    return manifestLine(entry);
}

// No series' folder is left where its files are written before they are complete (a draft
// of a run that was killed may be).
void expectNoPartialFiles(const fs::path& outputFolder) {
    for (const auto& entry : fs::recursive_directory_iterator(outputFolder / kPartialFolder)) {
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    }
}

class BatchCli : public ::testing::Test {
  protected:
    void SetUp() override {
        archive = writeArchive(dir / "tree");
        if (archive.empty()) {
            GTEST_SKIP() << "DCMTK's dcmmkdir and dcmcjpeg are needed to build the archive";
        }
    }

    std::string tree() const { return (dir / "tree").string(); }
    std::string out(const std::string& name = "out") const { return (dir / name).string(); }

    test::ProgramRun batch(std::vector<std::string> options, const std::string& output = "out",
                           const std::string& prefix = {}) const {
        options.insert(options.begin(), "--batch");
        options.insert(options.end(), {tree(), out(output)});
        return runProgram(test::convertFor(prefix), options, prefix);
    }

    // The single-folder conversion of the series with `options`, its files copied into a
    // folder of their own, named as the batch names them: suffix -> bytes.
    std::map<std::string, std::string> reference(const ArchiveSeries& series,
                                                 const std::vector<std::string>& options) {
        const fs::path folder = dir / "reference" / series.uid();
        if (!fs::exists(folder)) {
            fs::create_directories(folder / "in");
            for (const fs::path& file : series.files) {
                fs::copy_file(dir / "tree" / file, folder / "in" / file.filename());
            }
        }
        fs::remove_all(folder / "out");
        fs::create_directory(folder / "out");
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(),
                         {(folder / "in").string(), (folder / "out" / series.name()).string()});
        const auto run = runProgram(kConvert, arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        return test::writtenOutputs(folder / "out", series.name());
    }

    // The manifest tells every series as the archive has it, each converted series' files hold
    // the bytes of its single-folder conversion with `options`, and `status` is that of every
    // series that is not refused ("up to date" its reason where it is skipped).
    void expectEverySeriesAsTheSingleFolderCommand(const std::vector<std::string>& options,
                                                   ManifestStatus status) {
        const auto lines = manifestBySeries(dir / "out" / "pelorin-manifest.jsonl");
        ASSERT_EQ(lines.size(), archive.size());
        for (const ArchiveSeries& series : archive) {
            const std::string& line = lines.at(series.uid());
            if (series.isCompressed) {
                const std::string refusal = std::to_string(series.files.size()) +
                                            " slices hold compressed (encapsulated) pixel data "
                                            "(transfer syntax " +
                                            std::string(kUndecodedSyntax);
                EXPECT_NE(line.find("\"files\":[],\"status\":\"skipped\",\"reason\":\"" + refusal),
                          std::string::npos)
                    << line;
                continue;
            }
            const bool isSkipped = status == ManifestStatus::kSkipped;
            const bool isVolume = std::search(options.begin(), options.end(), kModeVolume.begin(),
                                              kModeVolume.end()) != options.end();
            EXPECT_EQ(line,
                      expectedLine(series, line, status, isSkipped ? "up to date" : "", isVolume));
            const auto expected = reference(series, options);
            EXPECT_EQ(test::writtenOutputs(dir / "out", series.name()), expected) << series.name();
            std::map<std::string, std::uint64_t> listed;
            for (const ManifestFile& file : filesOf(line)) {
                listed[file.path.substr(series.name().size())] = file.bytes;
            }
            std::map<std::string, std::uint64_t> sizes;
            for (const auto& [suffix, bytes] : expected) {
                sizes[suffix] = bytes.size();
            }
            EXPECT_EQ(listed, sizes) << line;
        }
    }

    std::size_t sliceCount() const {
        std::size_t slices = 0;
        for (const ArchiveSeries& series : archive) {
            slices += series.files.size();
        }
        return slices;
    }

    test::TempDir dir;
    std::vector<ArchiveSeries> archive;
};

// A few kilobytes of kept slice files: series are converted while the walk goes on, as soon as
// it has left their folders, a series split over two folders before its second half is found.
constexpr std::uint64_t kFewKeptBytes = 4096;
const std::string kSmallKeptBytes = "PELORIN_TEST_KEPT_BYTES=" + std::to_string(kFewKeptBytes);

// Ends the process at once, as a kill ends it (status 137: nothing flushed, removed or renamed),
// when the writers copy the Nth slice of the batch, in the middle of a series' files.
class KillAfterSlices final : public BatchListener {
  public:
    explicit KillAfterSlices(std::uint64_t limit) : limit_(limit) {}
    void sliceCopied() override {
        if (++copied_ >= limit_) {
            ::_exit(137);
        }
    }

  private:
    std::uint64_t limit_;
    std::atomic<std::uint64_t> copied_{0};
};

// The batch of `--batch --mode MODE ROOT OUTPUT_FOLDER` (with `namePattern` as --name).
BatchOptions batchOf(const char* mode, const fs::path& root, const fs::path& outputFolder,
                     const std::string& namePattern = std::string(kDefaultNamePattern)) {
    BatchOptions options;
    options.root = root;
    options.outputFolder = outputFolder;
    options.namePattern = namePattern;
    options.settings.mode = modeNamed(mode).value();
    return options;
}

// Runs `options`' batch in a forked child on `cores` cores (SLURM_CPUS_PER_TASK), killed as it
// copies the `afterSlices`th slice: its exit status, 137 when it was killed there.
int batchKilledAfter(BatchOptions options, const char* cores, std::uint64_t afterSlices) {
    test::ChildProcess child([&] {
        ::setenv("SLURM_CPUS_PER_TASK", cores, 1);
        KillAfterSlices killer(afterSlices);
        options.listener = &killer;
        return runBatch(options).stopped ? 1 : 0;
    });
    return child.wait().status;
}

struct ModeCase {
    std::string name;
    std::vector<std::string> options;
    std::string prefix;  // the environment of the batch
};

class BatchModes : public BatchCli, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BatchModes, ConvertsEverySeriesAsTheSingleFolderCommandDoes) {
    const auto run = batch(GetParam().options, "out", GetParam().prefix);
    EXPECT_EQ(run.status, kRefusedOne) << run.err;
    expectEverySeriesAsTheSingleFolderCommand(GetParam().options, ManifestStatus::kConverted);

    // The walk's counts: the slices, the files of no slice, the DICOMDIR and the link back.
    const OtherFiles others = otherFilesOf();
    const std::size_t slices = sliceCount();
    const std::string treeLine =
        "tree: " + std::to_string(slices + others.notDicom + 1) + " files in ";
    const std::string counts =
        std::to_string(slices) + " slices in " + std::to_string(archive.size()) +
        " series; left out: " + std::to_string(others.notDicom) + " not DICOM, " +
        std::to_string(others.hidden) + " hidden, 1 DICOMDIR, 1 folder reached twice\n";
    EXPECT_TRUE(run.out.starts_with(treeLine)) << run.out;
    EXPECT_NE(run.out.find(counts + "batch: " + std::to_string(archive.size()) +
                           " series: " + std::to_string(archive.size() - 1) +
                           " converted, 1 skipped (1 refused), 0 failed; " +
                           std::to_string(slices) + " slices; wrote "),
              std::string::npos)
        << run.out;
    const ArchiveSeries& compressed = archive[archive.size() - 2];
    EXPECT_NE(run.err.find("pelorin-convert: not converted: " + compressed.name() + ": " +
                           std::to_string(compressed.files.size()) + " slices hold compressed"),
              std::string::npos)
        << run.err;
    expectNoPartialFiles(dir / "out");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BatchModes,
    ::testing::Values(
        ModeCase{"raw", {}, {}}, ModeCase{"volume", {"--mode", "volume", "--header", "nrrd"}, {}},
        ModeCase{"filled", {"--mode", "filled", "--rescale"}, {}},
        ModeCase{"runs", {"--mode", "runs", "--header", "mhd", "--order", "position"}, {}},
        ModeCase{
            "volume_ConvertedAhead", {"--mode", "volume", "--header", "nrrd"}, kSmallKeptBytes},
        ModeCase{"raw_ConvertedAhead", {}, kSmallKeptBytes},
        ModeCase{"filled_ConvertedAhead", {"--mode", "filled", "--rescale"}, kSmallKeptBytes}),
    [](const auto& info) { return info.param.name; });

TEST_F(BatchCli, ASecondRunConvertsOnlyWhatIsNotUpToDate) {
    const std::vector<std::string> options = {"--mode", "volume"};
    ASSERT_EQ(batch(options).status, kRefusedOne);
    const std::string others = std::to_string(archive.size() - 1);

    const auto again = batch(options);
    EXPECT_EQ(again.status, kRefusedOne) << again.err;
    EXPECT_NE(again.out.find("batch: " + std::to_string(archive.size()) + " series: 0 converted, " +
                             std::to_string(archive.size()) + " skipped (" + others +
                             " up to date, 1 refused), 0 failed;"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(again.err.find("warning"), std::string::npos) << again.err;
    expectEverySeriesAsTheSingleFolderCommand(options, ManifestStatus::kSkipped);

    // A slice written after the volume: only its series converts again.
    const ArchiveSeries& touched = archive[1];
    fs::last_write_time(dir / "tree" / touched.files[2],
                        fs::file_time_type::clock::now() + std::chrono::seconds(30));
    const auto afterTouch = batch(options);
    EXPECT_NE(afterTouch.out.find("series: 1 converted, " + others + " skipped"), std::string::npos)
        << afterTouch.out;
    const auto lines = manifestBySeries(dir / "out" / "pelorin-manifest.jsonl");
    EXPECT_NE(lines.at(touched.uid()).find("\"status\":\"converted\""), std::string::npos);
    EXPECT_EQ(test::writtenOutputs(dir / "out", touched.name()), reference(touched, options));

    // Other settings, or --force: every series again.
    for (const auto& rerun : {std::vector<std::string>{"--mode", "volume", "--force"},
                              std::vector<std::string>{"--mode", "volume", "--header", "nrrd"}}) {
        const auto forced = batch(rerun);
        EXPECT_NE(forced.out.find("series: " + others + " converted, 1 skipped (1 refused)"),
                  std::string::npos)
            << forced.out;
    }
}

struct KillCase {
    const char* mode;
    const char* cores;          // SLURM_CPUS_PER_TASK: how many series convert at once
    std::uint64_t afterSlices;  // the slices copied before the kill
    bool isAhead = false;       // killed while series are converted ahead of the walk's end
};

class BatchKilled : public BatchCli, public ::testing::WithParamInterface<KillCase> {};

TEST_P(BatchKilled, LeavesNothingALaterRunTakesForDone) {
    const std::string prefix = std::string("SLURM_CPUS_PER_TASK=") + GetParam().cores +
                               (GetParam().isAhead ? std::string(" ") + kSmallKeptBytes : "");
    const std::vector<std::string> options = {"--mode", GetParam().mode};
    ASSERT_EQ(batch(options, "clean", prefix).status, kRefusedOne);
    BatchOptions killedBatch = batchOf(GetParam().mode, tree(), out());
    if (GetParam().isAhead) {
        killedBatch.keptBytes = kFewKeptBytes;
    }
    ASSERT_EQ(batchKilledAfter(killedBatch, GetParam().cores, GetParam().afterSlices), 137);
    EXPECT_FALSE(fs::exists(dir / "out" / "pelorin-manifest.jsonl"));

    // Every file in its place is whole, as a complete run wrote it, and every record that lists
    // files lists only such files.
    const auto clean = test::batchOutputFiles(dir / "clean");
    const auto stopped = test::batchOutputFiles(dir / "out");
    for (const auto& [path, bytes] : stopped) {
        if (!path.starts_with(kNamesFolder)) {
            EXPECT_TRUE(clean.contains(path) && clean.at(path) == bytes) << path;
        }
    }
    std::size_t done = 0;
    for (const auto& entry : fs::directory_iterator(dir / "out" / kNamesFolder)) {
        const NameRecord record = parseNameRecord(test::readFile(entry.path()), entry.path());
        if (record.converted) {
            ++done;
            for (const ManifestFile& file : record.converted->files) {
                EXPECT_TRUE(stopped.contains(file.path)) << file.path;
            }
        }
    }
    EXPECT_LT(done, archive.size() - 1);

    // Resumed with the memory for whole files as it is by default (no series converted ahead
    // then, in a tree this small): what the stopped run left of its conversions ahead goes all
    // the same.
    const auto resumed =
        batch(options, "out", std::string("SLURM_CPUS_PER_TASK=") + GetParam().cores);
    EXPECT_EQ(resumed.status, kRefusedOne) << resumed.err;
    const std::string upToDate = done == 0 ? "" : std::to_string(done) + " up to date, ";
    EXPECT_NE(resumed.out.find(std::to_string(archive.size() - 1 - done) + " converted, " +
                               std::to_string(done + 1) + " skipped (" + upToDate + "1 refused)"),
              std::string::npos)
        << resumed.out;
    EXPECT_EQ(test::batchOutputFiles(dir / "out", kNoManifests),
              test::batchOutputFiles(dir / "clean", kNoManifests));
    expectNoPartialFiles(dir / "out");
}

INSTANTIATE_TEST_SUITE_P(Kills, BatchKilled,
                         ::testing::Values(KillCase{"raw", "1", 8}, KillCase{"volume", "1", 8},
                                           KillCase{"runs", "4", 12},
                                           KillCase{"volume", "2", 20, true}),
                         [](const auto& info) {
                             return std::string(info.param.mode) + "_Cores" + info.param.cores +
                                    "_After" + std::to_string(info.param.afterSlices) +
                                    (info.param.isAhead ? "_Ahead" : "");
                         });

// A series whose first folder the walk has left, converted while the walk goes on, then found
// to have more slices in a folder far behind: its volume holds every slice, as the
// single-folder conversion of them all does.
TEST(BatchAhead, ASeriesThatGainsSlicesAfterItWasConvertedAheadIsConvertedWhole) {
    test::TempDir dir;
    ArchiveSeries split;
    split.options = smallSlices();
    split.options.seed = 701;
    ArchiveSeries between;
    between.options = smallSlices();
    between.options.seed = 702;
    between.options.positions = 20;  // enough slices to fill the memory kept
    const std::vector<fs::path> splitFiles = sample::writeSeries(dir / "whole", split.options);
    const std::vector<fs::path> betweenFiles = sample::writeSeries(dir / "tree/m", between.options);
    fs::create_directories(dir / "tree/a");
    fs::create_directories(dir / "tree/z");
    for (std::size_t i = 0; i < splitFiles.size(); ++i) {
        fs::copy_file(splitFiles[i],
                      dir / "tree" / (i % 2 == 0 ? "a" : "z") / splitFiles[i].filename());
    }

    const auto run =
        runProgram(test::kConvertTuned,
                   {"--batch", "--mode", "volume", (dir / "tree").string(), (dir / "out").string()},
                   "PELORIN_TEST_KEPT_BYTES=8192");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto single = [&](const fs::path& in, const std::string& name) {
        fs::create_directories(dir / "single");
        const auto converted = runProgram(
            kConvert, {"--mode", "volume", in.string(), (dir / "single" / name).string()});
        EXPECT_EQ(converted.status, 0) << converted.err;
        return test::writtenOutputs(dir / "single", name);
    };
    EXPECT_EQ(test::writtenOutputs(dir / "out", split.name()), single(dir / "whole", split.name()));
    EXPECT_EQ(test::writtenOutputs(dir / "out", between.name()),
              single(dir / "tree/m", between.name()));
    const std::string line =
        manifestBySeries(dir / "out" / "pelorin-manifest.jsonl").at(split.uid());
    EXPECT_NE(line.find("\"slices\":" + std::to_string(splitFiles.size()) + ","), std::string::npos)
        << line;
    expectNoPartialFiles(dir / "out");
}

// A series over several folders: its warnings, on standard error and in the manifest, name its
// files by their paths below the root, which tell the copies of one name apart; and the reader's
// warning of a single window value, which no conversion reads, is not among them.
TEST(BatchWarnings, NameFilesByTheirPathsBelowTheRoot) {
    test::TempDir dir;
    sample::SeriesOptions options = smallSlices();
    options.gaps = {};
    options.windows = 1;
    const std::vector<fs::path> files = sample::writeSeries(dir / "tree/a/1", options);
    // The same slices exported again into another folder: copies, with the names of the first.
    fs::create_directories(dir / "tree/b");
    for (const fs::path& file : files) {
        fs::copy_file(file, dir / "tree/b" / file.filename());
    }
    const auto run = runProgram(
        kConvert, {"--batch", "--mode", "volume", (dir / "tree").string(), (dir / "out").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string manifest = test::readFile(dir / "out" / "pelorin-manifest.jsonl");
    for (const std::string& text : {run.err, manifest}) {
        EXPECT_EQ(text.find("Window"), std::string::npos) << text;
        const std::size_t at = text.find("slices repeat the SOP Instance UID");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string named = text.substr(at, text.find("; each copy", at) - at);
        const std::string name = files.front().filename().string();
        EXPECT_TRUE(named.find("a/1/" + name) != std::string::npos ||
                    named.find("b/" + name) != std::string::npos)
            << named;
        EXPECT_EQ(named.find(", " + name), std::string::npos) << named;
    }
}

// Files stay open between their parse and their turn only as far as the process may open files:
// a tree of more files than a low limit allows still gives every slice.
TEST(BatchAhead, ALowLimitOfOpenFilesStillReadsEverySlice) {
    test::TempDir dir;
    ArchiveSeries many;
    many.options = smallSlices();
    many.options.seed = 703;
    many.options.positions = 300;
    many.options.gaps = {};
    sample::writeSeries(dir / "tree/s", many.options);
    const auto run = runProgram(
        kConvert, {"--batch", "--mode", "volume", (dir / "tree").string(), (dir / "out").string()},
        "ulimit -n 128;");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string line =
        manifestBySeries(dir / "out" / "pelorin-manifest.jsonl").at(many.uid());
    EXPECT_NE(line.find("\"slices\":300,"), std::string::npos) << line;
}

// A series stopped on the way by a run that converted it in its name's partial folder, then
// converted ahead by the next run: what the stopped run left of it goes all the same.
TEST(BatchAhead, ASeriesStoppedOnTheWayAndThenConvertedAheadLeavesNoPartialFiles) {
    test::TempDir dir;
    // The largest series comes first to convert, and lies in the folder the walk meets first.
    const std::vector<std::pair<std::string, std::uint32_t>> series = {
        {"a", 12}, {"b", 6}, {"c", 6}};
    std::map<std::string, std::string> names;  // folder -> name
    for (std::size_t i = 0; i < series.size(); ++i) {
        ArchiveSeries one;
        one.options = smallSlices();
        one.options.seed = 711 + i;
        one.options.positions = series[i].second;
        sample::writeSeries(dir / "tree" / series[i].first, one.options);
        names[series[i].first] = one.name();
    }
    const std::vector<std::string> arguments = {"--batch", "--mode", "volume",
                                                (dir / "tree").string(), (dir / "out").string()};
    ASSERT_EQ(batchKilledAfter(batchOf("volume", dir / "tree", dir / "out"), "1", 4), 137);
    ASSERT_TRUE(fs::exists(dir / "out" / NameRecords(dir / "out").partialFolder(names["a"])));

    const auto resumed = runProgram(test::kConvertTuned, arguments, "PELORIN_TEST_KEPT_BYTES=4096");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_NE(resumed.out.find("3 converted"), std::string::npos) << resumed.out;
    expectNoPartialFiles(dir / "out");
}

// A series put in place ahead under a name that a series found later keeps, then the run
// killed before it could take that back: the next run gives the name to the series that keeps
// it.
TEST(BatchAhead, ANameTakenAheadByARunKilledGoesToTheSeriesThatKeepsIt) {
    test::TempDir dir;
    const auto write = [&](const char* folder, const char* uid, const char* patient, int seed) {
        sample::SeriesOptions options = smallSlices();
        options.seed = 720 + seed;
        options.seriesUid = uid;
        options.patientId = patient;
        sample::writeSeries(dir / "tree" / folder, options);
    };
    // Slices of about a kibibyte, five a series: the memory holds the first two series whole,
    // and the walk sends each on once it is in the folder after the next.
    write("a", "1.2.9", "P", 1);  // converted ahead first, and put in place under "P"
    write("m", "1.2.5", "Q", 2);  // converted ahead next, when the run is killed
    write("n", "1.2.7", "R", 3);
    write("z", "1.2.1", "P", 4);  // keeps "P"
    const std::vector<std::string> arguments = {"--batch",
                                                "--mode",
                                                "volume",
                                                "--name",
                                                "{patient_id}",
                                                (dir / "tree").string(),
                                                (dir / "out").string()};
    BatchOptions killedBatch = batchOf("volume", dir / "tree", dir / "out", "{patient_id}");
    killedBatch.keptBytes = 16384;
    ASSERT_EQ(batchKilledAfter(killedBatch, "1", 7), 137);
    const auto taken = NameRecords(dir / "out").read("P");
    ASSERT_TRUE(taken && taken->key == "1.2.9");

    const auto resumed = runProgram(kConvert, arguments, "SLURM_CPUS_PER_TASK=1");
    EXPECT_EQ(resumed.status, 1);
    const auto lines = manifestBySeries(dir / "out" / "pelorin-manifest.jsonl");
    EXPECT_NE(lines.at("1.2.1").find("\"status\":\"converted\""), std::string::npos)
        << lines.at("1.2.1");
    EXPECT_NE(lines.at("1.2.9").find("is also that of series 1.2.1, which keeps it"),
              std::string::npos)
        << lines.at("1.2.9");
    const auto record = NameRecords(dir / "out").read("P");
    ASSERT_TRUE(record && record->converted);
    EXPECT_EQ(record->key, "1.2.1");
    expectNoPartialFiles(dir / "out");
}

TEST_F(BatchCli, TwoShardsOfOneIndexWriteWhatOneRunWrites) {
    const auto indexed = runProgram(kConvert, {"--index", (dir / "index").string(), tree()});
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    EXPECT_TRUE(indexed.out.starts_with("index: ")) << indexed.out;
    // Both shards at once into one folder.
    std::vector<std::unique_ptr<test::ChildProcess>> shards;
    for (const char* shard : {"0/2", "1/2"}) {
        shards.push_back(std::make_unique<test::ChildProcess>(
            std::vector<std::string>{kConvert, "--batch", "--mode", "runs", "--header", "nrrd",
                                     "--index", (dir / "index").string(), "--shard", shard, tree(),
                                     out("shards")},
            dir / (std::string("out-") + shard[0]), dir / (std::string("err-") + shard[0])));
    }
    // The shard of the compressed series finishes with it refused, the other one clean.
    std::vector<int> statuses;
    for (auto& shard : shards) {
        statuses.push_back(shard->wait().status);
    }
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, kRefusedOne}));
    ASSERT_EQ(batch({"--mode", "runs", "--header", "nrrd"}, "whole").status, kRefusedOne);

    std::vector<std::string> union_;
    for (const char* part : {"pelorin-manifest.0-of-2.jsonl", "pelorin-manifest.1-of-2.jsonl"}) {
        const auto lines = linesOf(test::readFile(dir / "shards" / part));
        EXPECT_FALSE(lines.empty()) << part;
        EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end())) << part;
        union_.insert(union_.end(), lines.begin(), lines.end());
    }
    std::sort(union_.begin(), union_.end());
    EXPECT_EQ(union_, linesOf(test::readFile(dir / "whole" / "pelorin-manifest.jsonl")));
    EXPECT_EQ(test::batchOutputFiles(dir / "shards", kNoManifests),
              test::batchOutputFiles(dir / "whole", kNoManifests));
}

// Without and with series converted ahead: one that the walk has left may be put in place under
// a name that a series found later keeps.
class BatchNameCollisions : public BatchCli, public ::testing::WithParamInterface<std::string> {};

TEST_P(BatchNameCollisions, FailTheSecondAndOverwriteNothing) {
    // Three series a study, of one patient and date each.
    const std::vector<std::string> options = {"--mode", "volume", "--name",
                                              "{patient_id}/{study_date}"};
    const auto run = batch(options, "out", GetParam());
    EXPECT_EQ(run.status, 1);
    std::map<std::string, std::vector<const ArchiveSeries*>> byName;
    for (const ArchiveSeries& series : archive) {
        byName[sample::patientIdOf(series.options) + "/" + series.options.studyDate].push_back(
            &series);
    }
    const auto lines = manifestBySeries(dir / "out" / "pelorin-manifest.jsonl");
    std::size_t failed = 0;
    for (auto& [name, group] : byName) {
        std::sort(group.begin(), group.end(),
                  [](const auto* a, const auto* b) { return a->uid() < b->uid(); });
        const ArchiveSeries& owner = *group.front();
        if (!owner.isCompressed) {
            EXPECT_NE(lines.at(owner.uid()).find("\"status\":\"converted\""), std::string::npos)
                << name;
            auto expected = reference(owner, {"--mode", "volume"});
            EXPECT_EQ(test::readFile(dir / "out" / (name + ".vol")), expected.at(".vol")) << name;
        }
        for (std::size_t k = 1; k < group.size(); ++k) {
            const std::string reason = "its output name " + name + " is also that of series " +
                                       owner.uid() + ", which keeps it";
            EXPECT_NE(
                lines.at(group[k]->uid()).find("\"status\":\"failed\",\"reason\":\"" + reason),
                std::string::npos)
                << lines.at(group[k]->uid());
            EXPECT_NE(run.err.find("pelorin-convert: failed: " + name + ": " + reason),
                      std::string::npos)
                << run.err;
            ++failed;
        }
    }
    EXPECT_GT(failed, 0u);
    EXPECT_NE(run.out.find(std::to_string(failed) + " failed;"), std::string::npos) << run.out;

    // Another tree into the same folder: its names are taken by this tree's series.
    const auto before = test::batchOutputFiles(dir / "out", kNoManifests);
    sample::SeriesOptions other = smallSlices();
    other.seed = 77;
    sample::writeTree(dir / "other", 3, other);
    const auto second = runProgram(kConvert,
                                   {"--batch", "--mode", "volume", "--name",
                                    "{patient_id}/{study_date}", (dir / "other").string(), out()},
                                   GetParam());
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("is taken in the output folder by series " +
                              byName.at("TREE-001/20240101").front()->uid()),
              std::string::npos)
        << second.err;
    EXPECT_EQ(test::batchOutputFiles(dir / "out", kNoManifests), before);
}

INSTANTIATE_TEST_SUITE_P(Names, BatchNameCollisions,
                         ::testing::Values(std::string(), std::string(kSmallKeptBytes)),
                         [](const auto& info) {
                             return std::string(info.param.empty() ? "AtTheirTurn" : "Ahead");
                         });

TEST_F(BatchCli, ASeriesThatFailsLeavesNothingAndTheOthersGoOn) {
    // The index still lists a slice that is gone when its series is converted.
    ASSERT_EQ(runProgram(kConvert, {"--index", (dir / "index").string(), tree()}).status, 0);
    const ArchiveSeries& broken = archive[4];
    const fs::path gone = dir / "tree" / broken.files[3];
    fs::remove(gone);
    const auto run = batch({"--mode", "volume", "--index", (dir / "index").string()});
    EXPECT_EQ(run.status, 1);
    const std::string reason = "cannot read slice file: " + gone.string();
    EXPECT_NE(run.err.find("pelorin-convert: failed: " + broken.name() + ": " + reason + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find(std::to_string(archive.size() - 2) +
                           " converted, 1 skipped (1 refused), 1 failed;"),
              std::string::npos)
        << run.out;
    const auto lines = manifestBySeries(dir / "out" / "pelorin-manifest.jsonl");
    EXPECT_EQ(lines.at(broken.uid()),
              expectedLine(broken, "", ManifestStatus::kFailed, reason, true));
    EXPECT_TRUE(test::writtenOutputs(dir / "out", broken.name()).empty());
    expectNoPartialFiles(dir / "out");
    for (const ArchiveSeries& series : archive) {
        if (&series != &broken && !series.isCompressed) {
            EXPECT_NE(lines.at(series.uid()).find("\"status\":\"converted\""), std::string::npos);
        }
    }
}

TEST_F(BatchCli, SaysWhatStandsInItsWay) {
    fs::create_directory(dir / "empty");
    test::writeFile(dir / "file", "x");
    test::writeFile(dir / "broken-index", "pelorin-index\t1\nroot\t/\n");
    ASSERT_EQ(runProgram(kConvert, {"--index", (dir / "index").string(), tree()}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string missing = (dir / "missing").string();
    const Case cases[] = {
        {{"--batch", missing, out()}, "pelorin-convert: no such folder: " + missing + "\n"},
        {{"--batch", (dir / "file").string(), out()},
         "pelorin-convert: not a folder: " + (dir / "file").string() + "\n"},
        {{"--index", (dir / "i2").string(), missing},
         "pelorin-convert: no such folder: " + missing + "\n"},
        {{"--batch", "--index", (dir / "index").string(), (dir / "empty").string(), out()},
         "pelorin-convert: the index file " + (dir / "index").string() + " lists the tree " +
             tree() + ", not " + (dir / "empty").string() +
             ": give the root the index was made of\n"},
        {{"--batch", "--index", (dir / "broken-index").string(), tree(), out()},
         "pelorin-convert: index file " + (dir / "broken-index").string() +
             ": cut short (it has no end line)\n"},
        {{"--batch", tree(), (dir / "file").string()},
         "pelorin-convert: cannot write output folder: " + (dir / "file").string() +
             "/.pelorin-names (Not a directory)\n"},
    };
    for (const Case& c : cases) {
        const auto run = runProgram(kConvert, c.arguments);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "i2"));
}

TEST(BatchCommandLine, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--batch", "root"},
        {"--batch", "root", "out", "extra"},
        {"--batch", "--info", "root", "out"},
        {"--batch", "--series", "1", "root", "out"},
        {"--batch", "--shard", "2/2", "root", "out"},
        {"--batch", "--shard", "1", "root", "out"},
        {"--batch", "--shard", "-1/2", "root", "out"},
        {"--batch", "--name", "{nope}", "root", "out"},
        {"--batch", "--name", "a//b", "root", "out"},
        {"--batch", "", "out"},
        {"--batch", "root", ""},
        {"--shard", "0/2", "in", "out"},
        {"--name", "{modality}", "in", "out"},
        {"--force", "in", "out"},
        {"--index", "file"},
        {"--index", "file", "--mode", "raw", "root"},
        {"--index", "file", "--info", "root"},
        {"--index", "", "root"},
    };
    for (const auto& arguments : cases) {
        const auto run = runProgram(kConvert, arguments);
        std::string shown;
        for (const auto& a : arguments) {
            shown += "[" + a + "]";
        }
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_TRUE(run.err.starts_with("pelorin-convert: ")) << shown << run.err;
        EXPECT_TRUE(run.err.ends_with("\nTry 'pelorin-convert --help'.\n")) << shown << run.err;
        EXPECT_EQ(run.out, "") << shown;
    }
}

TEST_F(BatchCli, DrawsOneProgressBarOverTheWholeBatch) {
    if (!hasProgram("script")) {
        GTEST_SKIP() << "no script(1) to provide a terminal";
    }
    const std::string command = kConvert + " --batch " + inQuotes(tree()) + " " + inQuotes(out());
    const auto run = runProgram("script", {"-qec", command, "/dev/null"});
    EXPECT_EQ(run.status, kRefusedOne) << run.out;
    const std::string total = std::to_string(sliceCount());
    EXPECT_NE(run.out.find("] " + total + "/" + total + "  100%"), std::string::npos) << run.out;
    // --quiet: no bar and no summary; the refusal is still said.
    const auto quiet = runProgram("script", {"-qec", command + " --quiet --force", "/dev/null"});
    EXPECT_EQ(quiet.out.find("100%"), std::string::npos) << quiet.out;
    EXPECT_EQ(quiet.out.find("batch:"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("not converted"), std::string::npos) << quiet.out;
}

}  // namespace
}  // namespace pelorin
