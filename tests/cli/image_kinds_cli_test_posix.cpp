// Localizers and secondary captures mixed into a series: converted with it unless --skip leaves
// them out, said by a conversion, listed by --info, and left out of each series of a batch,
// from a walk and from an index alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";

// One series of one orientation and size: instance 1 a localizer just before the stack, 2 to 7
// the stack, 8 a secondary capture (by its SOP Class alone) just after it. The files of each
// part go into each folder of `into` that lists the part: "loc", "stack" or "sc".
struct MixedSeries {
    // File names without their folder, as the program's messages give them for a single input
    // folder.
    std::string localizer;
    std::string capture;
    std::vector<std::string> stack;
};

// Writes the parts one after another through `write`, which reads `part` by reference, so each
// group of assignments below sets up the next call. At least one folder must list "loc" and one
// "sc", or at(0) throws on an empty list.
MixedSeries writeMixedSeries(const std::map<fs::path, std::vector<std::string>>& into) {
    sample::SeriesOptions part;
    part.rows = part.columns = 4;
    part.seriesUid = "2.25.7100";
    part.studyUid = "2.25.7101";
    MixedSeries names;
    const auto write = [&](const std::string& which) {
        std::vector<std::string> written;
        for (const auto& [folder, parts] : into) {
            if (std::find(parts.begin(), parts.end(), which) != parts.end()) {
                // Names are kept from one folder only; without this a part written to two folders
                // would be listed twice.
                written.clear();
                for (const fs::path& file : sample::writeSeries(folder, part)) {
                    written.push_back(file.filename().string());
                }
            }
        }
        return written;
    };
    // Saved before the localizer's and capture's settings go into `part`, and put back for the
    // stack, which would otherwise inherit their Image Type, SOP Class and position.
    sample::SeriesOptions stack = part;
    part.positions = 1;
    part.seed = 2;
    part.imageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
    // From 1.25 here to the capture's -7.5 is 8.75, or seven steps of 1.25, which leaves six
    // places between them for the stack.
    part.firstZ = 1.25;
    names.localizer = write("loc").at(0);
    part.seed = 3;
    // An Image Type that says neither LOCALIZER, DERIVED nor SECONDARY, so that the SOP Class is
    // all that can mark this slice as a secondary image.
    part.imageType = "ORIGINAL\\PRIMARY\\AXIAL";
    part.sopClassUid = kSecondaryCapture;
    part.firstInstance = 8;
    part.firstZ = -7.5;
    names.capture = write("sc").at(0);
    part = stack;
    part.positions = 6;
    part.firstInstance = 2;
    names.stack = write("stack");
    return names;
}

struct SkipCase {
    const char* name;
    std::vector<std::string> skip;
    std::vector<std::string> kept;  // the parts whose conversion alone the output equals
    // Texts without the program's prefix, in the order they are printed. {LOC} and {SC} stand for
    // file names, which are known only once the test has written the files.
    std::vector<std::string> warnings;
};

void PrintTo(const SkipCase& c, std::ostream* out) {
    *out << c.name;
}

class MixedInSeries : public ::testing::TestWithParam<SkipCase> {};

// The output of each set of options is byte for byte that of a folder of the parts kept alone,
// and standard error says exactly the warnings of the case, each once.
TEST_P(MixedInSeries, ConvertsWhatIsKeptAsAFolderOfItAlone) {
    const SkipCase& c = GetParam();
    test::TempDir dir;
    // "in" always holds all three parts, so every name is filled in, while "kept" holds just what
    // the options should leave.
    const MixedSeries names =
        writeMixedSeries({{dir / "in", {"loc", "stack", "sc"}}, {dir / "kept", c.kept}});
    fs::create_directories(dir / "ref");
    std::vector<std::string> options = {"--mode", "volume", "--header", "nrrd"};
    options.insert(options.end(), c.skip.begin(), c.skip.end());
    const auto run = test::convertInToOut(dir.path(), options);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (std::string line : c.warnings) {
        for (const auto& [mark, name] :
             {std::pair{std::string("LOC"), names.localizer}, {"SC", names.capture}}) {
            // Replaces every mark in the loop's own copy of the line. The 2 added to the length
            // covers the braces: {LOC} takes 5 characters. It ends because the file names put in
            // hold no such mark.
            for (std::size_t at; (at = line.find("{" + mark + "}")) != std::string::npos;) {
                line.replace(at, mark.size() + 2, name);
            }
        }
        expected += "pelorin-convert: warning: " + line + "\n";
    }
    // Compared whole, so an extra, missing or reordered warning fails the test.
    EXPECT_EQ(run.err, expected);

    const auto reference =
        runProgram(kConvert, {"--mode", "volume", "--header", "nrrd", (dir / "kept").string(),
                              (dir / "ref" / "s").string()});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const auto outputs = test::writtenOutputs(dir / "out", "s");
    EXPECT_EQ(outputs, test::writtenOutputs(dir / "ref", "s"));
    // The stack alone is 6 blocks, with one other part 7, with both 8. This catches an error that
    // the comparison above would miss because both runs share it. Each block is 4 x 4 samples of 2
    // bytes, 32 bytes.
    const std::size_t blocks = c.kept.size() == 1 ? 6 : c.kept.size() == 2 ? 7 : 8;
    EXPECT_EQ(outputs.at(".vol").size(), blocks * 4 * 4 * 2);
}

const std::string kLocalizerWarning =
    "1 slice is a localizer (Image Type (0008,0008) LOCALIZER) among slices that are not: {LOC}; "
    "it is converted with them; --skip localizer leaves localizers out";

// A localizer that stays among other slices brings a warning, while a secondary capture that stays
// brings none. No part counts as derived, so --skip derived keeps all 8 slices. The last two cases
// expect the same text: kinds given in one list or in repeated options add up, and the message
// names them in an order of its own, localizer first, even where the option put secondary first.
INSTANTIATE_TEST_SUITE_P(
    Skips, MixedInSeries,
    ::testing::Values(
        SkipCase{"Default", {}, {"loc", "stack", "sc"}, {kLocalizerWarning}},
        SkipCase{"Localizer",
                 {"--skip", "localizer"},
                 {"stack", "sc"},
                 {"1 slice is left out by --skip localizer (1 localizer): {LOC}; it is not "
                  "converted"}},
        SkipCase{"SecondaryBySopClass",
                 {"--skip", "secondary"},
                 {"loc", "stack"},
                 {"1 slice is left out by --skip secondary (1 secondary image): {SC}; it is not "
                  "converted",
                  kLocalizerWarning}},
        SkipCase{"DerivedLeavesNothingOut",
                 {"--skip", "derived"},
                 {"loc", "stack", "sc"},
                 {kLocalizerWarning}},
        SkipCase{"OneList",
                 {"--skip", "secondary,localizer"},
                 {"stack"},
                 {"2 slices are left out by --skip localizer,secondary (1 localizer, 1 "
                  "secondary image): {LOC}, {SC}; they are not converted"}},
        SkipCase{"Repeated",
                 {"--skip", "localizer", "--skip=secondary"},
                 {"stack"},
                 {"2 slices are left out by --skip localizer,secondary (1 localizer, 1 "
                  "secondary image): {LOC}, {SC}; they are not converted"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MixedInSeriesInfo, ListsTheSlicesLeftOutOrThoseThatWouldBe) {
    test::TempDir dir;
    const MixedSeries names = writeMixedSeries({{dir / "in", {"loc", "stack", "sc"}}});
    // The same two lines are expected with and without --skip; only the heading above them
    // changes.
    const std::string kinds =
        "  1 localizer (Image Type (0008,0008) value 3 LOCALIZER): " + names.localizer +
        "\n  1 secondary image (Image Type (0008,0008) value 2 SECONDARY, or a Secondary "
        "Capture SOP Class UID (0008,0016)): " +
        names.capture + "\n";

    const auto all = runProgram(kConvert, {"--info", (dir / "in").string()});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("slices loaded: 8\nentries skipped: 0\nslices that --skip would "
                           "leave out: 2\n" +
                           kinds),
              std::string::npos)
        << all.out;
    EXPECT_NE(all.out.find("\nwarning: 1 slice is a localizer (Image Type (0008,0008) "
                           "LOCALIZER) among slices that are not: " +
                           names.localizer + ";"),
              std::string::npos)
        << all.out;

    const auto skipped =
        runProgram(kConvert, {"--info", "--skip", "localizer,secondary", (dir / "in").string()});
    ASSERT_EQ(skipped.status, 0) << skipped.err;
    // The count of loaded slices stays 8, as it is taken before any are left out. Ending on
    // "transfer syntax:" makes sure that no third kind follows the two.
    EXPECT_NE(skipped.out.find("slices loaded: 8\nentries skipped: 0\nslices left out by --skip: "
                               "2\n" +
                               kinds + "transfer syntax:"),
              std::string::npos)
        << skipped.out;
    // Instances 1 and 8 are the slices left out, so the rest of the report describes only the
    // stack.
    EXPECT_NE(skipped.out.find("instance numbers: 2 to 7\n"), std::string::npos) << skipped.out;
    // With the localizer gone there is nothing left to warn of.
    EXPECT_EQ(skipped.out.find("among slices that are not"), std::string::npos) << skipped.out;
}

// A folder of nothing but localizers: no word of them without --skip, and nothing written with
// it.
TEST(LocalizersAlone, AreNoStackToWarnOfAndLeaveNothingWithSkip) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 2;
    options.rows = options.columns = 4;
    options.imageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
    std::vector<std::string> files;
    for (const fs::path& file : sample::writeSeries(dir / "in", options)) {
        files.push_back(file.filename().string());
    }
    fs::create_directories(dir / "out");
    const std::string in = (dir / "in").string();
    const std::string base = (dir / "out" / "s").string();
    const auto plain = runProgram(kConvert, {"--mode", "volume", in, base});
    EXPECT_EQ(plain.status, 0) << plain.err;
    // The warning is about localizers among other slices, so a folder of them alone converts in
    // silence.
    EXPECT_EQ(plain.err, "");
    // Clears away the plain run's volume, so that the last check sees only what the run with
    // --skip wrote.
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");

    const auto skipped =
        runProgram(kConvert, {"--mode", "volume", "--skip", "localizer", in, base});
    // Status 1 means that the input was not converted; a wrong command line gives 2, as the
    // SkipOption test shows.
    EXPECT_EQ(skipped.status, 1);
    EXPECT_EQ(skipped.err,
              "pelorin-convert: not converted: all 2 slices are left out by --skip "
              "localizer (2 localizers): " +
                  files[0] + ", " + files[1] + "; nothing is left to convert\n");
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// The frames of an enhanced file are of its Image Type's kind: all five left out with it, the
// file named once.
TEST(EnhancedFileKind, IsEachFramesKind) {
    if (std::system("command -v dcmodify >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "DCMTK's dcmodify is not installed (scripts/install-deps adds it)";
    }
    test::TempDir dir;
    fs::create_directories(dir / "in");
    ASSERT_EQ(runProgram("/usr/bin/python3",
                         {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_frames_fixture.py",
                          "enhanced-shared", (dir / "in").string(), (dir / "ref").string()})
                  .status,
              0);
    const fs::path file = dir / "in" / "enhanced-shared.dcm";
    // -nb keeps dcmodify from leaving a backup of the file in the input folder, where the program
    // would come across it.
    ASSERT_EQ(runProgram("dcmodify",
                         {"-nb", "-i", "(0008,0008)=DERIVED\\PRIMARY\\VOLUME\\NONE", file.string()})
                  .status,
              0);
    // The count is of frames, five, while their one file is named a single time.
    const std::string line =
        "  5 derived images (Image Type (0008,0008) value 1 DERIVED): "
        "enhanced-shared.dcm\n";
    const auto info = runProgram(kConvert, {"--info", (dir / "in").string()});
    EXPECT_NE(info.out.find("slices that --skip would leave out: 5\n" + line), std::string::npos)
        << info.out;
    const auto skipped = runProgram(kConvert, {"--mode", "volume", "--skip", "derived",
                                               (dir / "in").string(), (dir / "s").string()});
    EXPECT_EQ(skipped.status, 1);
    EXPECT_EQ(skipped.err,
              "pelorin-convert: not converted: all 5 slices are left out by --skip "
              "derived (5 derived images): enhanced-shared.dcm; nothing is left to "
              "convert\n");
}

TEST(SkipOption, TakesOnlyItsWordsAndNotTheIndexAlone) {
    test::TempDir dir;
    // "a" and "b" need not exist: the unknown word is an error of the command line, reported with
    // status 2.
    const auto unknown = runProgram(kConvert, {"--skip", "localizer,scout", "a", "b"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err,
              "pelorin-convert: --skip: unknown kind of slice 'scout' (expected localizer, "
              "derived or secondary, or several between commas)\nTry 'pelorin-convert --help'.\n");
    // The comma at the end leaves an empty word after it, which is refused like an unknown one.
    EXPECT_EQ(runProgram(kConvert, {"--skip", "localizer,", "a", "b"}).status, 2);
    // Writing an index alone converts no slices, so there is nothing for --skip to act on and the
    // pair is refused.
    const auto index =
        runProgram(kConvert, {"--index", (dir / "i").string(), "--skip", "localizer", "r"});
    EXPECT_EQ(index.status, 2);
    EXPECT_NE(index.err.find("--index without --batch converts nothing: no --skip"),
              std::string::npos)
        << index.err;
}

// The manifest's line that holds `fragment`, or an empty text.
std::string manifestLineWith(const std::string& manifest, const std::string& fragment) {
    // Only the first match counts. In "ab\ncd\n" the fragment "d" is found at 4 and the newline
    // before it at 2, so the line begins at 3 and runs for 5 - 3 = 2 characters: "cd". With no
    // newline before the match the line begins at 0; with none after it the length is far too
    // large and substr cuts it at the end of the text.
    const std::size_t at = manifest.find(fragment);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = manifest.rfind('\n', at);
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    return manifest.substr(begin, manifest.find('\n', at) - begin);
}

// A tree of the mixed series and a series of localizers alone: --skip leaves the localizer out
// of the one and skips the other, from a walk and from an index alike, and a run without it
// converts both again.
TEST(BatchSkip, LeavesSlicesOutOfTheirSeriesAndSkipsASeriesOfNothingElse) {
    test::TempDir dir;
    const MixedSeries names = writeMixedSeries({{dir / "root" / "a", {"loc", "stack", "sc"}}});
    sample::SeriesOptions scouts;
    scouts.positions = 2;
    scouts.rows = scouts.columns = 4;
    // A series UID of its own keeps these files apart from the mixed series, though both belong to
    // one study.
    scouts.seriesUid = "2.25.7200";
    scouts.studyUid = "2.25.7101";
    scouts.seriesNumber = 2;
    scouts.imageType = "ORIGINAL\\PRIMARY\\LOCALIZER";
    std::vector<std::string> scoutFiles;
    for (const fs::path& file : sample::writeSeries(dir / "root" / "b", scouts)) {
        // Messages of a batch give files by their path under the root, hence the folder in front.
        scoutFiles.push_back("b/" + file.filename().string());
    }
    const std::string root = (dir / "root").string();
    const auto walked = runProgram(kConvert, {"--batch", "--mode", "volume", "--skip", "localizer",
                                              root, (dir / "out").string()});
    ASSERT_EQ(walked.status, 0) << walked.err;
    // The 10 slices are the mixed series' 8 and the 2 localizers, counted before --skip takes any
    // out. A series skipped this way is no failure, so the batch still ends with status 0.
    EXPECT_NE(walked.out.find("batch: 2 series: 1 converted, 1 skipped (1 left out by --skip), 0 "
                              "failed; 10 slices;"),
              std::string::npos)
        << walked.out;
    const std::string manifest = test::readFile(dir / "out" / "pelorin-manifest.jsonl");
    const std::string mixed = manifestLineWith(manifest, "\"series_uid\":\"2.25.7100\"");
    EXPECT_NE(mixed.find("\"bytes\":224},"), std::string::npos) << mixed;  // 7 blocks of 32
    EXPECT_NE(mixed.find("\"status\":\"converted\",\"reason\":\"\",\"warnings\":[\"1 slice is "
                         "left out by --skip localizer (1 localizer): a/" +
                         names.localizer + "; it is not converted\"]"),
              std::string::npos)
        << mixed;
    const std::string alone = manifestLineWith(manifest, "\"series_uid\":\"2.25.7200\"");
    // The skipped series keeps its line in the manifest, with no files and with the reason that a
    // conversion of that folder alone would print.
    EXPECT_NE(alone.find("\"files\":[],\"status\":\"skipped\",\"reason\":\"all 2 slices are left "
                         "out by --skip localizer (2 localizers): " +
                         scoutFiles[0] + ", " + scoutFiles[1] + "; nothing is left to convert\""),
              std::string::npos)
        << alone;

    // The index keeps each slice's kind: a batch from it writes the same manifest.
    const std::string index = (dir / "index").string();
    ASSERT_EQ(runProgram(kConvert, {"--index", index, root}).status, 0);
    const auto indexed =
        runProgram(kConvert, {"--batch", "--index", index, "--mode", "volume", "--skip",
                              "localizer", root, (dir / "from-index").string()});
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    // Compared byte for byte, so an index that lost a slice's kind, or a manifest that depended on
    // how the files were found, would fail here.
    EXPECT_EQ(test::readFile(dir / "from-index" / "pelorin-manifest.jsonl"), manifest);
    EXPECT_EQ(test::writtenOutputs(dir / "from-index", "20240102_1_CT"),
              test::writtenOutputs(dir / "out", "20240102_1_CT"));

    // Without --skip the files of the last run are not those asked for.
    const auto again =
        runProgram(kConvert, {"--batch", "--mode", "volume", root, (dir / "out").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("batch: 2 series: 2 converted, 0 skipped, 0 failed"),
              std::string::npos)
        << again.out;
}

}  // namespace
}  // namespace pelorin
