// pelorin-make-sample writes real DICOM files: an independent reader (DCMTK's dcmdump) sees
// what the options asked for, and the files are those the sample library makes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kMakeSample;
using test::runProgram;

// Runs the program once per case into a folder of its own, dumps IM00004.dcm with dcmdump and
// looks for the expected line starts. The file is reached by its name, so every case asks for
// --ordered-names and for four slices, and none may leave out the fourth.
TEST(SampleMaker, WritesWhatAnIndependentReaderReads) {
    // The shell's command -v gives a status other than 0 when dcmdump is not on the path; the test
    // is then skipped, not failed, because DCMTK is needed only here.
    if (std::system("command -v dcmdump >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "DCMTK's dcmdump is not installed (scripts/install-deps adds it)";
    }
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        // A start is enough because dcmdump follows the value with the length and the tag's name.
        // It may stop earlier still: "(7fe0,0010) O" accepts both OB and OW.
        std::vector<std::string> dumped;  // lines of dcmdump's output, from their start
        // True where --gaps names 2: IM00002.dcm must then be absent, while the fourth slice keeps
        // the name IM00004.dcm, as a gap does not renumber the files after it.
        bool isSecondLeftOut;
        // The default lets a case that forbids nothing end at the field before.
        std::vector<std::string> absent = {};  // starts of lines dcmdump must not show
    };
    // Positions fall from the first z by one step per slice. In the first case only --thickness 2
    // is given and the step follows it, so slice 4 lies at 0 - 3 x 2 = -6; in the second it lies
    // at 10 - 3 x 0.5 = 8.5. The corner is half the extent back from the centre: 3 columns of 0.5
    // give -0.75, 2 rows of 0.5 give -0.5. In the swapped case the file name follows the place and
    // not the Instance Number, so IM00004.dcm holds instance 2 at 3 x -1.25 = -3.75.
    const Case cases[] = {
        {"ImplicitEightBitWithSequences",
         {"--slices",
          "4",
          "--rows",
          "3",
          "--columns",
          "7",
          "--bits-allocated",
          "8",
          "--pixel-representation",
          "0",
          "--implicit",
          "--sequences",
          "--gaps",
          "2",
          "--ordered-names",
          "--first-instance",
          "1",
          "--thickness",
          "2",
          "--pixel-spacing",
          "0.7,0.8",
          "--series-uid",
          "1.2.3",
          "--series-number",
          "5",
          "--modality",
          "MR"},
         {"# Used TransferSyntax: Little Endian Implicit", "(0008,0060) CS [MR]",
          "(0018,0050) DS [2]", "(0020,000e) UI [1.2.3]", "(0020,0011) IS [5]",
          "(0020,0013) IS [4]", "(0020,1041) DS [-6]", "(0028,0010) US 3", "(0028,0011) US 7",
          "(0028,0030) DS [0.7\\0.8]", "(0028,0100) US 8", "(0028,0103) US 0", "(0028,1052) DS [0]",
          "(0028,1053) DS [1]", "(0088,0200) SQ (Sequence with undefined length", "(7fe0,0010) O"},
         true},
        {"ExplicitSixteenBit",
         {"--slices", "4", "--rows", "2", "--columns", "3", "--ordered-names", "--first-z", "10",
          "--z-step", "0.5", "--rescale-slope", "0.25", "--rescale-intercept", "-1024.5"},
         {"# Used TransferSyntax: Little Endian Explicit", "(0020,0013) IS [4]",
          "(0020,0032) DS [-0.75\\-0.5\\8.5]", "(0020,0037) DS [1\\0\\0\\0\\1\\0]",
          "(0020,1041) DS [8.5]", "(0028,0010) US 2", "(0028,0100) US 16", "(0028,0101) US 16",
          "(0028,0103) US 1", "(0028,1052) DS [-1024.5]", "(0028,1053) DS [0.25]",
          "(7fe0,0010) OW"},
         false},
        // Sagittal: row (0, 1, 0), column (0, 0, -1), normal (-1, 0, 0). Instance 4 lies at
        // 10 - 3 x 2 = 4 along the normal, its corner -0.75 along the row and -0.5 along the
        // column, shifted by 3 x 2 x tan(45 degrees) along the column.
        {"SagittalTiltedWithoutSliceLocation",
         {"--slices", "4", "--rows", "2", "--columns", "3", "--ordered-names", "--first-z", "10",
          "--z-step", "2", "--orientation", "0,1,0,0,0,-1", "--tilt", "45", "--no-slice-location"},
         {"(0020,0013) IS [4]", "(0020,0032) DS [-4\\-0.75\\-5.5]",
          "(0020,0037) DS [0\\1\\0\\0\\0\\-1]"},
         false,
         {"(0020,1041)"}},
        // Instances 2 and 4 exchange places: instance 4 lies where 2 would.
        {"SwappedInstances",
         {"--slices", "4", "--rows", "2", "--columns", "3", "--ordered-names", "--swap-instances",
          "2,4"},
         {"(0020,0013) IS [2]", "(0020,1041) DS [-3.75]"},
         false},
        {"RgbWithOneWindow",
         {"--slices", "4", "--rows", "2", "--columns", "3", "--ordered-names", "--bits-allocated",
          "8", "--pixel-representation", "0", "--samples-per-pixel", "3", "--planar-configuration",
          "1", "--windows", "1"},
         {"(0028,0002) US 3", "(0028,0004) CS [RGB]", "(0028,0006) US 1", "(0028,1050) DS [40]",
          "(0028,1051) DS [400]", "(7fe0,0010) OB"},
         false},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no file of an earlier one can stand in for a slice
        // that was not written.
        test::TempDir dir;
        // The case is const, so its arguments are copied before the output folder is put last.
        auto arguments = c.arguments;
        arguments.push_back((dir / "series").string());
        const auto made = runProgram(kMakeSample, arguments);
        // Without the files there is nothing to dump. ASSERT leaves the whole test, so later cases
        // do not run after a failure here.
        ASSERT_EQ(made.status, 0) << c.name << made.err;
        const auto dump = runProgram("dcmdump", {"-q", (dir / "series" / "IM00004.dcm").string()});
        ASSERT_EQ(dump.status, 0) << c.name << dump.err;
        for (const auto& line : c.dumped) {
            // The newline ties the match to the start of a line; dcmdump indents elements nested
            // in a sequence, so these cannot pass for one of the data set itself.
            EXPECT_NE(dump.out.find("\n" + line), std::string::npos)
                << c.name << ": " << line << "\n"
                << dump.out;
        }
        for (const auto& line : c.absent) {
            EXPECT_EQ(dump.out.find("\n" + line), std::string::npos) << c.name << ": " << line;
        }
        // The two flags must differ: the file exists exactly when the case does not leave it out.
        EXPECT_NE(std::filesystem::exists(dir / "series" / "IM00002.dcm"), c.isSecondLeftOut);
    }
}

// Gives the same options once on the command line and once to the library, then compares the files
// byte by byte, names included, since each path is built with the library's fileName.
TEST(SampleMaker, WritesTheLibrarysFiles) {
    test::TempDir dir;
    const auto made = runProgram(
        kMakeSample, {"--slices", "3", "--rows", "4", "--columns", "4", "--seed", "5",
                      "--bits-allocated", "32", "--gaps", "2", (dir / "series").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    // Three positions less the gap at 2 leave two slices.
    EXPECT_EQ(made.out, "wrote 2 slices to " + (dir / "series").string() + "\n");
    sample::SeriesOptions options;
    options.positions = 3;
    options.rows = options.columns = 4;
    options.seed = 5;
    // The command line sets only --bits-allocated 32; the files can match only if the program
    // takes Bits Stored from it, so both are set here.
    options.bitsAllocated = options.bitsStored = 32;
    options.gaps = {2};
    for (const auto& slice : sample::seriesSlices(options)) {
        EXPECT_EQ(test::readFile(dir / "series" / sample::fileName(options, slice)),
                  sample::sliceFile(options, slice));
    }
}

// Each list breaks one rule: an allocation of 12 bits, 17 bits stored in the default 16, a range
// whose ends are reversed, 200 in signed 8-bit samples (at most 127), no slices, a gap that is no
// number, five and seven orientation values instead of six, a swap of a single instance, and no
// output folder at all.
TEST(SampleMaker, RefusesOptionsThatMakeNoSeries) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--bits-allocated", "12", "out"},
                                               {"--bits-stored", "17", "out"},
                                               {"--range", "5,1", "out"},
                                               {"--bits-stored", "8", "--range", "0,200", "out"},
                                               {"--slices", "0", "out"},
                                               {"--gaps", "x", "out"},
                                               {"--orientation", "1,0,0,0,1", "out"},
                                               {"--orientation", "1,0,0,0,1,0,0", "out"},
                                               {"--swap-instances", "3", "out"},
                                               {}}) {
        const auto run = runProgram(kMakeSample, arguments);
        // Status 2 stands for a command line that cannot be used, apart from the 0 of a successful
        // run.
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(run.err.starts_with("pelorin-make-sample: ")) << run.err;
    }
}

// Rebuilds the tree's layout through the library from the same options and checks the written tree
// against it in both directions: every expected file is there, and nothing else is.
TEST(SampleMaker, WritesATreeOfManySeries) {
    test::TempDir dir;
    const auto made =
        runProgram(kMakeSample, {"--tree", "8", "--slices", "3", "--rows", "2", "--columns", "3",
                                 "--seed", "4", (dir / "tree").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "wrote 8 series (24 slices) to " + (dir / "tree").string() + "\n");
    // These must repeat the command line above value for value, as the layout and the bytes of
    // every slice are derived from them.
    sample::SeriesOptions base;
    base.positions = 3;
    base.rows = 2;
    base.columns = 3;
    base.seed = 4;
    const auto layout = sample::treeLayout(8, base);
    // Filled while the slices are compared: the relative path of each file, the distinct folders,
    // and the pairs of Study Instance UID and seed.
    std::set<std::string> expected;
    std::set<std::string> folders;
    std::set<std::string> uids;
    for (const auto& series : layout) {
        const auto slices = sample::seriesSlices(series.options);
        // Slice k lies in sliceFolders[k], so the two lists must be equally long before they are
        // indexed together.
        ASSERT_EQ(slices.size(), series.sliceFolders.size());
        for (std::size_t k = 0; k < slices.size(); ++k) {
            const std::string file = series.sliceFolders[k] + "/" + series.namePrefix +
                                     sample::fileName(series.options, slices[k]);
            EXPECT_EQ(test::readFile(dir / "tree" / file),
                      sample::sliceFile(series.options, slices[k]))
                << file;
            expected.insert(file);
            folders.insert(series.sliceFolders[k]);
        }
        uids.insert(series.options.studyUid + " " + std::to_string(series.options.seed));
    }
    // The tree also holds files that are no slices of a series; these need only exist, but they
    // join the expected set or the comparison below would report them as extra.
    for (const auto& file : sample::treeOtherFiles(layout)) {
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / "tree" / file)) << file;
        expected.insert(file);
    }
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir / "tree")) {
        if (entry.is_regular_file()) {
            // Relative to the tree and with forward slashes, the form in which the expected paths
            // were put together.
            written.insert(entry.path().lexically_relative(dir / "tree").generic_string());
        }
    }
    EXPECT_EQ(written, expected);
    // Eight different pairs of study and seed: no series repeats another.
    EXPECT_EQ(uids.size(), 8u);
    // Series 1 and 6 lie in two folders each, series 3 in the folder of series 2.
    EXPECT_EQ(folders.size(), 8u + 2u - 1u);
    // The layout is indexed from 0, so layout[3] is the series called 3 above.
    EXPECT_EQ(layout[3].sliceFolders.front(), layout[2].sliceFolders.front());
    // The second folder of a split series is named after its first, with "-b" added.
    EXPECT_EQ(layout[1].sliceFolders.back(), layout[1].sliceFolders.front() + "-b");

    // A tree gives each series its own UID, so one UID for all contradicts --tree and is refused
    // as a usage error with status 2.
    const auto refused =
        runProgram(kMakeSample, {"--tree", "2", "--series-uid", "1.2", (dir / "x").string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--tree makes its own"), std::string::npos) << refused.err;
}

// The help goes to standard output with status 0, as it was asked for. The list is kept by hand: a
// new option is checked only once it is added here. The last two entries look for the operand and
// for the section on exit statuses.
TEST(SampleMaker, HelpDocumentsEveryOption) {
    const auto run = runProgram(kMakeSample, {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--slices",
                               "--rows",
                               "--columns",
                               "--bits-allocated",
                               "--bits-stored",
                               "--pixel-representation",
                               "--range",
                               "--implicit",
                               "--sequences",
                               "--encapsulated",
                               "--gaps",
                               "--first-instance",
                               "--thickness",
                               "--z-step",
                               "--first-z",
                               "--pixel-spacing",
                               "--seed",
                               "--ordered-names",
                               "--series-uid",
                               "--series-number",
                               "--modality",
                               "--orientation",
                               "--jitter",
                               "--no-slice-location",
                               "--tilt",
                               "--swap-instances",
                               "--samples-per-pixel",
                               "--planar-configuration",
                               "--windows",
                               "--rescale-slope",
                               "--rescale-intercept",
                               "--tree",
                               "--series-description",
                               "--quiet",
                               "OUTPUT_FOLDER",
                               "Exit status"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace pelorin
