// pelorin-convert as a user runs it: every mode, its messages and its exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::kConvert;
using test::runProgram;

// Nine positions less the two gaps leave 7 slices, and as neither gap is at an end they fall into
// 3 runs. The tests below rely on those figures in file names such as scan0007.raw and scan_3.vif,
// in the progress count 7/7 and in the slice pitch of 10 / 6, so a change here means changing them
// too.
sample::SeriesOptions smallSeriesWithGaps() {
    sample::SeriesOptions options;
    options.positions = 9;
    options.rows = 5;
    options.columns = 4;
    options.gaps = {3, 7};
    options.sequences = true;
    return options;
}

// Gives each test its own temporary folder with the series already written to "in" and an empty
// "out" beside it.
class ConvertCliTest : public ::testing::Test {
  protected:
    // "out" has to be made here because the converter doesn't create the folder of its output
    // base: a base in a missing folder is one of the failures tested below.
    void SetUp() override {
        sample::writeSeries(dir / "in", options);
        std::filesystem::create_directory(dir / "out");
    }
    std::string in() const { return (dir / "in").string(); }
    // A prefix rather than a file: the converter appends endings such as 0001.raw, .vol or _1.vol
    // to it.
    std::string base() const { return (dir / "out" / "scan").string(); }

    // Each test has its own copy and may change it, but SetUp() has by then written the series, so
    // a test that does so must write the series again before converting it.
    sample::SeriesOptions options = smallSeriesWithGaps();
    test::TempDir dir;
};

// One spelling of --mode and the mode it must select.
struct ModeArgument {
    const char* argument;  // nullptr: no --mode at all
    // From 0 to 3, since it is also the index into kNamedOutputs.
    int mode;
};

// How the summary names the files each mode writes of the series: 7 slices in 3 runs.
const char* const kNamedOutputs[] = {
    "scan0001.raw ... scan0007.raw",
    "scan.vol, scan.vif",
    "scan.vol, scan.vif",
    "scan_1.vol ... scan_3.vif",
};

class ConvertModeTest : public ConvertCliTest,
                        public ::testing::WithParamInterface<ModeArgument> {};

// Runs once per spelling, so a mode's name and its number are held to the same files, warning and
// summary.
TEST_P(ConvertModeTest, WritesTheModesFilesAndOneSummaryLine) {
    const ModeArgument& m = GetParam();
    std::vector<std::string> arguments;
    if (m.argument != nullptr) {
        arguments = {"--mode", m.argument};
    }
    // The folder without its trailing separator: the converter adds it.
    arguments.insert(arguments.end(), {in(), base()});
    const auto run = runProgram(kConvert, arguments);

    EXPECT_EQ(run.status, 0) << run.err;
    // Standard error is no terminal here, so no progress bar; mode volume says it stacks the
    // slices over the series' gaps.
    EXPECT_EQ(run.err, m.mode == 1
                           ? "pelorin-convert: warning: " + test::volumeGapWarning(options) + "\n"
                           : "");
    // Keyed by what follows the base "scan" in a file's name, such as ".vif", with the file's
    // content as the value.
    const auto expected = test::expectedOutputs(options, m.mode, -1024);
    // The whole collections are compared, so a file too many fails the test just as a missing or
    // differing one does.
    EXPECT_EQ(test::writtenOutputs(dir / "out", "scan"), expected);
    std::uint64_t bytes = 0;
    for (const auto& [name, content] : expected) {
        bytes += content.size();
    }
    // The summary is checked from both ends because the figure in between, which ends in " s", is
    // not predictable. The count and the bytes are taken from the expected files rather than from
    // the disk.
    EXPECT_TRUE(run.out.starts_with("wrote " + std::to_string(expected.size()) + " files (" +
                                    std::to_string(bytes) + " bytes, "))
        << run.out;
    EXPECT_TRUE(run.out.ends_with(std::string(" s: ") + kNamedOutputs[m.mode] + "\n")) << run.out;
    // With the line end already required at the end of the text, a count of one means that nothing
    // else was printed before or after the summary.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

// Every mode is given by name and by number, and the null entry shows that leaving out --mode
// means mode 0.
INSTANTIATE_TEST_SUITE_P(Modes, ConvertModeTest,
                         ::testing::Values(ModeArgument{nullptr, 0}, ModeArgument{"raw", 0},
                                           ModeArgument{"volume", 1}, ModeArgument{"filled", 2},
                                           ModeArgument{"runs", 3}, ModeArgument{"0", 0},
                                           ModeArgument{"1", 1}, ModeArgument{"2", 2},
                                           ModeArgument{"3", 3}),
                         [](const auto& info) {
                             // The null test must come first, as a std::string cannot be built
                             // from a null pointer. The result is a GoogleTest name, which may
                             // hold only letters, digits and underscores and must be unique: "raw"
                             // and "0" give Mode_raw and Mode_0 although both select mode 0.
                             return info.param.argument ? std::string("Mode_") + info.param.argument
                                                        : std::string("Default");
                         });

// Also covers the --mode=volume form and an input folder that already ends in a separator.
TEST_F(ConvertCliTest, QuietPrintsNothingOnSuccess) {
    const auto run = runProgram(kConvert, {"--quiet", "--mode=volume", in() + "/", base()});
    EXPECT_EQ(run.status, 0);
    // Mode volume would otherwise warn of the gaps in this series, so --quiet is shown to hold
    // back warnings as well as the summary.
    EXPECT_EQ(run.out + run.err, "");
    // Silence alone would also fit a run that did nothing.
    EXPECT_TRUE(std::filesystem::exists(base() + ".vol"));
}

// German number formatting would write 1,66667. The last argument of runProgram is shell text put
// before the command, here an environment setting.
TEST_F(ConvertCliTest, DescriptorsKeepAFullStopUnderACommaLocale) {
    const auto run = runProgram(kConvert, {"--mode", "volume", in(), base()}, "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(run.status, 0) << run.err;
    // 7 slices from z 0 to -10: a slice pitch of 10 / 6.
    EXPECT_EQ(test::readFile(base() + ".vif"), test::expectedOutputs(options, 1, 0).at(".vif"));
    // Spelled out as well, so that the full stops don't depend on how the test's own helper
    // formats numbers. Seven slices have six intervals, and 10 / 6 to six significant digits is
    // 1.66667.
    EXPECT_NE(test::readFile(base() + ".vif").find("pitch 0.5 0.5 1.66667\r\n"), std::string::npos);
}

// --format chooses the files each volume is written into; the blocks in a NIfTI file, after its
// header of 4096 bytes (vox_offset), are the .vol's bytes, whether or not the .vol is written
// too.
TEST_F(ConvertCliTest, FormatsChooseTheFilesOfEachVolume) {
    struct Case {
        const char* mode;
        // Each one is passed as a --format of its own.
        std::vector<std::string> formats;
        // Must be listed in sorted order, as the names found are sorted before the comparison.
        std::vector<std::string> files;  // written, by name
    };
    const Case cases[] = {
        {"volume", {"nifti"}, {"scan.nii"}},
        {"volume", {"nifti-gz"}, {"scan.nii.gz"}},
        {"filled", {"vol", "nifti"}, {"scan.nii", "scan.vif", "scan.vol"}},
        {"runs",
         {"nifti", "nifti-gz"},
         {"scan_1.nii", "scan_1.nii.gz", "scan_2.nii", "scan_2.nii.gz", "scan_3.nii",
          "scan_3.nii.gz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.formats.front());
        // Holds the .vol files of a run without --format, against which the NIfTI blocks are
        // compared. All cases share the folder, and modes volume and filled both write scan.vol
        // there, so the plain conversion is repeated for each case before its files are read.
        const auto plain = dir / "plain";
        const auto out = dir / (std::string(c.mode) + std::to_string(c.formats.size()));
        std::filesystem::create_directories(plain);
        std::filesystem::create_directories(out);
        ASSERT_EQ(runProgram(kConvert, {"--mode", c.mode, in(), (plain / "scan").string()}).status,
                  0);
        std::vector<std::string> arguments = {"--mode", c.mode};
        for (const std::string& format : c.formats) {
            arguments.insert(arguments.end(), {"--format", format});
        }
        arguments.insert(arguments.end(), {in(), (out / "scan").string()});
        const auto run = runProgram(kConvert, arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        // Mode volume says it stacks the slices over the series' gaps; nothing else is said.
        EXPECT_EQ(run.err,
                  std::string(c.mode) == "volume"
                      ? "pelorin-convert: warning: " + test::volumeGapWarning(options) + "\n"
                      : "");
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator returns entries in no particular order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.files);
        for (const std::string& name : names) {
            // Doesn't match a name ending in .nii.gz, which is handled below. Dropping the four
            // characters of ".nii" turns scan_1.nii into scan_1.vol, the plain file of the same
            // run.
            if (name.ends_with(".nii")) {
                const std::string volume = name.substr(0, name.size() - 4) + ".vol";
                // substr throws if the file is shorter than the header, which also fails the test.
                EXPECT_EQ(test::readFile(out / name).substr(4096), test::readFile(plain / volume))
                    << name;
            }
            if (name.ends_with(".nii.gz")) {
                // Python unpacks the file, so the check doesn't rest on the project's own gzip
                // code. The 4096 bytes are skipped after unpacking, because the header is
                // compressed along with the blocks.
                const auto unpacked =
                    runProgram("/usr/bin/python3",
                               {"-c",
                                "import gzip,sys; sys.stdout.buffer.write(gzip.open(sys.argv[1])"
                                ".read()[4096:])",
                                (out / name).string()});
                const std::string volume = name.substr(0, name.size() - 7) + ".vol";
                EXPECT_EQ(unpacked.out, test::readFile(plain / volume)) << name;
            }
        }
    }
}

// Slices whose Rescale Slope or Intercept differ leave the NIfTI file unscaled, with a warning;
// --rescale writes the modality values, which need no scaling.
TEST_F(ConvertCliTest, DifferingRescaleFactorsAreSaidForNifti) {
    // The added slice differs from the rest in its intercept. At -11.25 it lies one step of 1.25
    // beyond the last slice at -10, the step being 10 over the 8 intervals of nine positions.
    sample::SeriesOptions other = options;
    other.rescaleIntercept = -1000;
    sample::writeSlice(dir / "in", other, {10, -11.25, 9});
    const auto run = runProgram(kConvert, {"--mode", "volume", "--format", "nifti", in(), base()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Searched for rather than compared whole, since the warning about the gaps is on standard
    // error too.
    EXPECT_NE(run.err.find("pelorin-convert: warning: the slices differ in Rescale Slope or "
                           "Intercept (0028,1053), (0028,1052); the NIfTI files give a slope of 1 "
                           "and an intercept of 0"),
              std::string::npos)
        << run.err;
    const auto rescaled =
        runProgram(kConvert, {"--mode", "volume", "--rescale", "--format", "nifti", in(), base()});
    EXPECT_EQ(rescaled.status, 0) << rescaled.err;
    EXPECT_EQ(rescaled.err.find("Rescale Slope"), std::string::npos) << rescaled.err;
}

// Each case must end with status 1, exactly the given standard error and no summary.
TEST_F(ConvertCliTest, FailuresNameTheFolderOrTheFile) {
    std::filesystem::create_directory(dir / "empty");
    test::writeFile(dir / "empty" / "notes.txt", "text");
    test::writeFile(dir / "file", "x");
    struct Case {
        std::vector<std::string> arguments;
        // Shell text run before the converter. In the full-disk case it limits the file size and
        // ignores SIGXFSZ; without the trap that signal would kill the converter at the limit,
        // whereas now the write fails with "File too large" and can be reported.
        std::string prefix;
        std::string message;
    };
    const std::string missingOut = (dir / "missing" / "scan").string();
    const std::string underFile = (dir / "file" / "scan").string();
    // Only the two patient folders count as entries in the expected message; study-1 lies a level
    // deeper.
    std::filesystem::create_directories(dir / "tree" / "patient-1" / "study-1");
    std::filesystem::create_directories(dir / "tree" / "patient-2");
    // Makes the volume too big for the file size limit: 58 slices of 256 samples are 14848
    // samples, well over 2048 bytes even at one byte each. It must come before the cases, whose
    // expected gap warning is built from these options.
    options.positions = 60;
    options.rows = options.columns = 16;
    const Case cases[] = {
        {{(dir / "empty").string(), base()},
         "",
         "pelorin-convert: no DICOM slice found in folder: " + (dir / "empty").string() +
             "/ (1 file is not DICOM)\n"},
        // A folder of nothing but folders: most likely a tree of series.
        {{(dir / "tree").string(), base()},
         "",
         "pelorin-convert: no DICOM slice found in folder: " + (dir / "tree").string() +
             "/ (2 entries are not regular files (folders, pipes or devices)); to convert the "
             "series below it, give --batch\n"},
        {{"--mode", "runs", (dir / "nowhere").string() + "/", base()},
         "",
         "pelorin-convert: no such folder: " + (dir / "nowhere").string() + "/\n"},
        {{(dir / "file").string(), base()},
         "",
         "pelorin-convert: not a folder: " + (dir / "file").string() + "/\n"},
        {{in(), missingOut},
         "",
         "pelorin-convert: cannot write output file: " + missingOut +
             "0001.raw (No such file or directory)\n"},
        {{"--mode", "filled", in(), underFile},
         "",
         "pelorin-convert: cannot write output file: " + underFile + ".vol (Not a directory)\n"},
        // A full disk: files may hold 1 KiB, and the volume needs more.
        {{"--mode", "volume", in(), base()},
         "ulimit -f 2; trap '' XFSZ;",
         "pelorin-convert: warning: " + test::volumeGapWarning(options) +
             "\npelorin-convert: cannot write output file: " + base() + ".vol (File too large)\n"},
    };
    // Has to precede the loop, because the last case converts this larger series.
    sample::writeSeries(dir / "in", options);
    for (const Case& c : cases) {
        const auto run = runProgram(kConvert, c.arguments, c.prefix);
        EXPECT_EQ(run.status, 1) << c.message;
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    // The cut file is left in place, and file_size would throw if it were gone. The bound of 2048
    // holds whether the shell counts the limit of 2 in blocks of 512 or of 1024 bytes.
    EXPECT_LE(std::filesystem::file_size(base() + ".vol"), 2048u);
    // The descriptor is not written once its volume has failed.
    EXPECT_FALSE(std::filesystem::exists(base() + ".vif"));
}

// Status 2 sets a refused command line apart from a conversion that fails, which gives 1. Some
// cases are wrong only in combination, such as --format nifti without --mode, where the default
// mode raw writes no volume.
TEST(ConvertCli, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"in"},
        {"in", "out", "extra"},
        {"--mode", "7", "in", "out"},
        {"--mode", "volumes", "in", "out"},
        {"--mode"},
        {"--bogus", "in", "out"},
        {"--quiet=yes", "in", "out"},
        {"--info"},
        {"--info", "in", "out"},
        {"", "out"},
        {"--format", "nii", "--mode", "volume", "in", "out"},
        {"--format", "nifti", "in", "out"},
        {"--mode", "runs", "--format", "nifti-gz", "--header", "nrrd", "in", "out"},
        {"--info", "--format", "nifti", "in"},
    };
    for (const auto& arguments : cases) {
        const auto run = runProgram(kConvert, arguments);
        // The brackets keep an empty argument visible in a failure message, as in [][out].
        std::string shown;
        for (const auto& a : arguments) {
            shown += "[" + a + "]";
        }
        EXPECT_EQ(run.status, 2) << shown;
        EXPECT_TRUE(run.err.starts_with("pelorin-convert: ")) << shown << run.err;
        EXPECT_TRUE(run.err.ends_with("\nTry 'pelorin-convert --help'.\n")) << shown << run.err;
        EXPECT_EQ(run.out, "") << shown;
    }
    // The loop checks only the start and end of each message; this checks that the text between
    // repeats the rejected value.
    EXPECT_NE(runProgram(kConvert, {"--mode", "7", "in", "out"}).err.find("unknown mode '7'"),
              std::string::npos);
}

// The list ties the help to the program's options and messages, so a reworded message has to be
// changed here as well. The exit statuses are searched for with spaces around them, so that a
// digit inside another number doesn't count.
TEST(ConvertCli, HelpDocumentsEveryOptionExitStatusAndMessage) {
    const auto run = runProgram(kConvert, {"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char* text : {"--mode MODE",
                             "raw",
                             "volume",
                             "filled",
                             "runs",
                             "--quiet",
                             "--info",
                             "--help",
                             "--version",
                             "INPUT_FOLDER",
                             "OUTPUT_BASE",
                             "Exit status",
                             "  0 ",
                             "  1 ",
                             "  2 ",
                             "  3 ",
                             "another run is converting shard K of N into this folder",
                             "no DICOM slice found in folder",
                             "cannot read slice file",
                             "cannot write output file",
                             "progress bar",
                             "--rescale",
                             "cannot rescale: modality values of FOLDER",
                             "--verbose",
                             "--as-stored",
                             "no such folder",
                             "not a folder",
                             "cannot list folder",
                             "not converted",
                             "several series",
                             "duplicate slices",
                             "compressed pixel data",
                             "several frames",
                             "more zero padding than pixel data",
                             "pelorin-convert: warning: "}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text;
    }
    // An 80-column terminal shows every line whole, and -h is --help.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79u) << line;
    }
    const auto shortHelp = runProgram(kConvert, {"-h"});
    EXPECT_EQ(shortHelp.status, 0);
    EXPECT_EQ(shortHelp.out, run.out);
    const auto version = runProgram(kConvert, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("pelorin-convert ") + PELORIN_VERSION + "\n");
}

// The other tests capture standard error through something that is no terminal, so only this one
// sees the bar.
TEST_F(ConvertCliTest, DrawsAProgressBarOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no script(1) to provide a terminal";
    }
    // script(1) runs the converter on a pseudo-terminal and copies what it drew.
    const std::string command = kConvert + " --mode volume '" + in() + "' '" + base() + "'";
    // The e in -qec makes script return the converter's own exit status, without which the check
    // for 0 would say nothing about the conversion. The typescript file goes to /dev/null, and the
    // bar arrives in run.out because the pseudo-terminal carries both output streams.
    const auto run = runProgram("script", {"-qec", command, "/dev/null"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("] 7/7  100%"), std::string::npos) << run.out;
    // On a terminal --quiet must hold back the bar as well as the gap warning and the summary.
    const auto quiet = runProgram("script", {"-qec", command + " --quiet", "/dev/null"});
    EXPECT_EQ(quiet.out, "");
}

}  // namespace
}  // namespace pelorin
