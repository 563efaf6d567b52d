// The batch's parts that need no tree: which series keeps a shared name, the name records, the
// settings a record keeps and the summary of a tree's counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/batch_names.h"
#include "batch/batch_series.h"
#include "batch/listed_file.h"
#include "batch/name_record.h"
#include "batch/output_folder.h"
#include "cli/tree_summary.h"
#include "dicom/image_kinds.h"
#include "series/tree_scan.h"

namespace pelorin::cli {
namespace {

// A series with just what naming needs here: the UID serves as its key too, and the patient ID is
// what the pattern puts into the name.
IndexedSeries seriesOf(const std::string& uid, const std::string& patient) {
    IndexedSeries series;
    series.key = uid;
    series.facts.seriesInstanceUid = uid;
    series.facts.patientId = patient;
    return series;
}

// Keys are compared as text, not as numbers, so "1.10" comes before both "1.3" and "1.9" and owns
// the name the three share.
TEST(BatchNames, TheFirstSeriesByKeyKeepsASharedNameInWhateverOrderTheyCome) {
    std::string error;
    const auto pattern = NamePattern::parse("{patient_id}", error);
    ASSERT_TRUE(pattern) << error;
    // "ab" and "AB" are one name where case is ignored.
    std::vector<IndexedSeries> series = {seriesOf("1.9", "ab"), seriesOf("1.10", "AB"),
                                         seriesOf("1.2", "cd"), seriesOf("1.3", "ab")};
    for (int turn = 0; turn < 4; ++turn) {
        // Four turns by one place put each of the four series first once and end in the order they
        // began with, so an owner picked by place in the list would change between turns.
        std::rotate(series.begin(), series.begin() + 1, series.end());
        const auto names = nameTreeSeries(series, *pattern);
        ASSERT_EQ(names.size(), 4u);
        EXPECT_EQ(names.at("1.9").ownerKey, "1.10");
        EXPECT_EQ(names.at("1.3").ownerKey, "1.10");
        EXPECT_TRUE(names.at("1.10").isOwn("1.10"));
        // The owner keeps its own spelling of the name; "ab" and "AB" are matched without regard
        // to case but not rewritten.
        EXPECT_EQ(names.at("1.10").name, "AB");
        EXPECT_TRUE(names.at("1.2").isOwn("1.2"));
    }
}

TEST(NameRecord, ReadsBackWhatItWroteAndRefusesWhatIsNoRecord) {
    // A record that only claims a name, with nothing converted yet. The tab and the percent sign
    // in the name have to survive the round trip, though a tab also follows the labels in the
    // record's lines.
    const NameRecord claimOnly{"1.2.3", "TREE-001/2024 01\t%", std::nullopt};
    // A full record, with a slash and spaces in its key, a file in a subfolder and a file of 0
    // bytes.
    const NameRecord converted{
        "no UID in a/b", "x",
        ConvertedRecord{"mode raw; headers none",
                        "0123456789abcdef",
                        {{"x0001.raw", 60}, {"x0002.raw", 60}, {"sub/x.nhdr", 0}}}};
    for (const NameRecord& record : {claimOnly, converted}) {
        const std::string text = nameRecordText(record);
        EXPECT_EQ(parseNameRecord(text, "r"), record) << text;
        // A claim takes three lines; a conversion adds one line and one for each file, so the
        // second record has 3 + 1 + 3 = 7. A line break let through unescaped would raise the
        // count.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  3 + (record.converted ? 1 + record.converted->files.size() : 0));
    }
    // The broken texts are cut from a good record by its labels. Cutting at the last "file" leaves
    // two whole file lines, which must still be refused, so the record itself has to tell that a
    // third is due.
    const std::string whole = nameRecordText(converted);
    for (const std::string& broken : {
             std::string(),
             whole.substr(0, whole.size() - 1),                   // cut in its last line
             whole.substr(0, whole.rfind("file\t")),              // a file line missing
             "pelorin-name\t2" + whole.substr(whole.find('\n')),  // another version
             whole.substr(0, whole.find("name\t")) + "x\n" + whole.substr(whole.find("name\t")),
             whole + "file\t1\n",
         }) {
        EXPECT_THROW(parseNameRecord(broken, "r"), NameRecordError) << broken;
    }
}

// A path has to pass several rules: it is spelled plainly and stays inside the folder, it is not
// one of the batch's own files, and it belongs to the given name.
TEST(ListedFile, IsTouchedOnlyWhereItIsOneOfItsNamesFilesInsideTheOutputFolder) {
    struct Case {
        const char* path;
        const char* name;
        const char* problem;  // the start of the problem, or "" where the file may be touched
    };
    // In the rows about the outside and the batch's own files, the name is often chosen to match
    // the start of the path, so that the name rule alone would not refuse it. Spellings such as
    // "./S.vol" and "P1//S.vol" are refused although they lead inside the folder. The drive letter
    // and the backslashes are refused on every platform the test runs on.
    const Case cases[] = {
        {"S.vol", "S", ""},
        {"S10001.raw", "S", ""},
        {"P1/3_2.vif", "P1/3", ""},
        {"../x", "S", "it lists a file outside the output folder"},
        {"/etc/passwd", "S", "it lists a file outside the output folder"},
        {"P1/../S.vol", "P1/S", "it lists a file outside the output folder"},
        {"P1//S.vol", "P1/S", "it lists a file outside the output folder"},
        {"./S.vol", "S", "it lists a file outside the output folder"},
        {"", "S", "it lists a file outside the output folder"},
        {"C:S.vol", "C:S", "it lists a file outside the output folder"},
        {"S\\..\\x.vol", "S", "it lists a file outside the output folder"},
        {".pelorin-names/0123456789abcdef.txt", ".pelorin-names/0",
         "it lists a file of the batch's own"},
        {"pelorin-manifest.jsonl", "pelorin-manifest", "it lists a file of the batch's own"},
        {"T.vol", "S", "it lists a file that is not one of its name S"},
        {"P2/S.vol", "P1/S", "it lists a file that is not one of its name P1/S"},
        {"P1/S.vol", "S", "it lists a file that is not one of its name S"},
        {"S.vol", "P1/S", "it lists a file that is not one of its name P1/S"},
    };
    for (const Case& c : cases) {
        const std::string problem = listedFileProblem(c.path, c.name);
        // Every text starts with "", so the second half is needed: a problem must be empty exactly
        // where the case expects none.
        EXPECT_TRUE(problem.starts_with(c.problem) && problem.empty() == (*c.problem == 0))
            << c.path << " of " << c.name << ": " << problem;
    }
    EXPECT_EQ(listedNameProblem("P1/S"), "");
    // The problem quotes the name, so the whole text is compared here and not only its start.
    EXPECT_EQ(listedNameProblem("../S"), "it gives a name outside the output folder: ../S");
}

TEST(BatchSettings, EverySettingThatChangesTheFilesChangesTheText) {
    const SeriesSettings plain;
    // Each copy departs from the defaults in one setting, so two equal texts point to a setting
    // that the text leaves out. A new setting that changes the files needs a copy of its own, and
    // the count raised with it.
    std::vector<SeriesSettings> changed(8, plain);
    changed[0].mode = kSingleVolume;
    changed[1].headers = {HeaderFormat::Nrrd};
    // Set beside the entry above, this shows that each format in the list counts, not only the
    // first; the last two entries do the same for the skipped kinds, which are combined as bits.
    changed[2].headers = {HeaderFormat::Nrrd, HeaderFormat::MetaImage};
    changed[3].values = SampleValues::Modality;
    changed[4].order = SliceOrder::Position;
    changed[5].asStored = true;
    changed[6].skippedKinds = image_kind::kLocalizer;
    changed[7].skippedKinds = image_kind::kLocalizer | image_kind::kDerived;
    std::vector<std::string> texts = {settingsText(plain)};
    for (const SeriesSettings& settings : changed) {
        texts.push_back(settingsText(settings));
    }
    // Sorting brings equal texts next to each other, so finding no equal neighbours proves that
    // all nine differ.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(std::adjacent_find(texts.begin(), texts.end()), texts.end());
    // The copy path changes no byte.
    SeriesSettings portable = plain;
    portable.copyPath = CopyPath::Portable;
    EXPECT_EQ(settingsText(portable), settingsText(plain));
}

TEST(TreeSummary, CountsTheTreeAndWhatItLeftOut) {
    TreeScanCounts counts;
    counts.files = 12;
    counts.folders = 3;
    counts.slices = 7;
    // With nothing left out the summary says "none" instead of listing zeros.
    EXPECT_EQ(treeSummary(counts, 1),
              "12 files in 3 folders, 7 slices in 1 series; left out: none");
    // The numbers add up as in a real scan: 7 slices, 3 files that are not DICOM, 1 not regular
    // and 1 DICOMDIR make the 12 files. What the walk skipped is counted beside them.
    counts.notSlices[static_cast<std::size_t>(ReadFailureKind::kNotDicom)] = 3;
    counts.notSlices[static_cast<std::size_t>(ReadFailureKind::kNotRegularFile)] = 1;
    counts.walkSkips[static_cast<std::size_t>(TreeSkip::kNotRegular)] = 1;
    counts.walkSkips[static_cast<std::size_t>(TreeSkip::kHidden)] = 2;
    counts.walkSkips[static_cast<std::size_t>(TreeSkip::kRepeatedFolder)] = 1;
    counts.dicomDirectories = 1;
    // The 2 files that are not regular are the sum of the one met in reading and the one the walk
    // skipped. The order of the parts is the summary's own, not that in which the counts were set,
    // and kinds with a count of 0 are not named.
    EXPECT_EQ(treeSummary(counts, 2),
              "12 files in 3 folders, 7 slices in 2 series; left out: 3 not DICOM, 2 hidden, "
              "1 DICOMDIR, 1 folder reached twice, 2 not regular files");
    // As an index carries them, and back.
    EXPECT_EQ(treeScanCountsOf(indexCountsOf(counts)), counts);
    // The known name lands in its place among the walk's skips, the first of four, and the unknown
    // one changes nothing there.
    EXPECT_EQ(treeScanCountsOf({{"hidden", 4}, {"a count of a later program", 9}}).walkSkips,
              (TreeScanCounts{0, 0, 0, 0, {4, 0, 0, 0}, {}}.walkSkips));
}

}  // namespace
}  // namespace pelorin::cli
