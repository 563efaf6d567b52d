// pelorin-convert.exe with folder names in Japanese: the arguments reach the job as UTF-16, and
// the messages and --info name the folder in UTF-8, whatever the user's code page. ctest runs
// these cases in the Japanese locale and again in an English one (code page 1252).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/convert_options.h"
#include "cli/failure_message.h"
#include "sample/sample_series.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/link_making.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/convert_run.h"

namespace pelorin {
namespace {

using win32_test::ProgramRun;
using win32_test::runConvert;

const std::wstring kFolderName = L"検査データ";
// The same five characters, three bytes each, written as escapes so that the expected bytes do not
// depend on how the compiler encodes narrow literals.
const std::string kFolderNameUtf8 = "\xE6\xA4\x9C\xE6\x9F\xBB\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF";

// The first call only measures, the second fills the string. Passing the length instead of -1
// keeps a terminating NUL out of the count and of the result.
std::string utf8(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), bytes,
                        nullptr, nullptr);
    return out;
}

// WC_NO_BEST_FIT_CHARS stops Windows from swapping in a similar character, so whatever has no
// exact counterpart sets `lossy`.
bool fitsCodePage(const std::wstring& text) {
    BOOL lossy = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                        nullptr, 0, nullptr, &lossy);
    return !lossy;
}

// The positions left out make the filled conversion write fill blocks, which a series without gaps
// would not show.
sample::SeriesOptions smallSeriesWithGaps() {
    sample::SeriesOptions options;
    options.positions = 9;
    options.rows = 5;
    options.columns = 4;
    options.gaps = {3, 7};
    return options;
}

// Each test gets a fresh folder with a sample series under a Japanese name and an empty output
// folder beside it. A failed assertion in SetUp keeps the test body from running.
class ConvertProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // In an English locale the case shows something only if the name is outside the code
        // page, as it is on an English Windows.
        const char* locale = std::getenv("LC_ALL");
        if (locale != nullptr && std::string_view(locale).starts_with("en_")) {
            ASSERT_FALSE(fitsCodePage(kFolderName)) << "code page " << GetACP();
        }
        sample::writeSeries(in, options);
        std::filesystem::create_directory(dir.path() / L"出力");
    }

    // `dir` has to be declared first: `in` and `out` are built from its path when the fixture is
    // constructed.
    test::TempDir dir;
    const std::filesystem::path in = dir.path() / kFolderName;
    const std::filesystem::path out = dir.path() / L"出力";
    const sample::SeriesOptions options = smallSeriesWithGaps();
};

TEST_F(ConvertProgram, ConvertsAFolderNamedInJapaneseIntoAJapaneseBase) {
    // Pairs the command line's name for a mode with the number that expectedOutputs knows it by.
    const struct {
        const wchar_t* mode;
        int code;
    } modes[] = {{L"raw", 0}, {L"filled", 2}};
    for (const auto& mode : modes) {
        const ProgramRun run =
            runConvert({L"--mode", mode.mode, in.wstring(), (out / L"スキャン").wstring()});
        EXPECT_EQ(run.status, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(test::writtenOutputs(out, "スキャン"),
                  test::expectedOutputs(options, mode.code, -1024))
            << "mode " << mode.code;
        // writtenOutputs collects every file with the prefix, so the raw slices of the first mode
        // would otherwise turn up among the files of the second.
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
    }
}

TEST_F(ConvertProgram, NamesJapaneseFoldersInUtf8) {
    // The program names folders with a backslash at the end, so the expected text has one too.
    const std::string folder = utf8(in.wstring()) + "\\";
    // Checks the expectation itself: the UTF-8 name must be in the text that the messages are
    // compared with.
    ASSERT_NE(folder.find(kFolderNameUtf8), std::string::npos);

    const ProgramRun info = runConvert({L"--info", in.wstring()});
    EXPECT_EQ(info.status, 0u) << info.err;
    EXPECT_NE(info.out.find("\nfolder: " + folder + "\r\n"), std::string::npos) << info.out;

    const ProgramRun unknown =
        runConvert({L"--series", L"99", in.wstring(), (out / L"b").wstring()});
    EXPECT_EQ(unknown.status, 1u);
    // Comparing the whole of stderr, not a part of it, also catches a second message or a replaced
    // character.
    EXPECT_EQ(unknown.err,
              "pelorin-convert: no series with UID or number 99 in folder: " + folder + "\r\n");

    // An empty folder and one that does not exist both end with status 1 but have different
    // messages.
    const std::filesystem::path empty = dir.path() / L"空のフォルダ";
    std::filesystem::create_directory(empty);
    const ProgramRun none = runConvert({empty.wstring(), (out / L"b").wstring()});
    EXPECT_EQ(none.status, 1u);
    EXPECT_EQ(none.err, "pelorin-convert: no DICOM slice found in folder: " +
                            utf8(empty.wstring()) + "\\ (the folder is empty)\r\n");

    const ProgramRun missing =
        runConvert({(dir.path() / L"無い").wstring(), (out / L"b").wstring()});
    EXPECT_EQ(missing.status, 1u);
    EXPECT_EQ(missing.err, "pelorin-convert: no such folder: " +
                               utf8((dir.path() / L"無い").wstring()) + "\\\r\n");
}

// A UID with control bytes, which a Windows name cannot hold, is shown escaped beside the
// Japanese folder's name, on the same line.
TEST_F(ConvertProgram, ShowsControlBytesOfAUidEscaped) {
    sample::SeriesOptions other = options;
    other.seed = 5;
    other.seriesUid = "1.2\x1b[2J\r\n3";
    other.firstInstance = 20;
    sample::writeSeries(in, other);
    const ProgramRun run = runConvert({L"--mode", L"volume", in.wstring(), (out / L"b").wstring()});
    EXPECT_EQ(run.status, 0u) << run.err;
    EXPECT_NE(run.err.find("1.2\\x1b[2J\\r\\n3 (number 1, 9 slices)"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
}

// A batch of a tree with a folder named in Japanese into a Japanese output folder: the names,
// the sources and the resuming, from a walk and from an index.
TEST_F(ConvertProgram, BatchConvertsATreeWithJapaneseFolders) {
    const std::filesystem::path root = dir.path() / L"アーカイブ";
    sample::SeriesOptions tree = smallSeriesWithGaps();
    tree.positions = 4;
    sample::writeTree(root, 3, tree);
    sample::SeriesOptions japanese = options;
    japanese.seed = 41;
    japanese.seriesDescription = "scan";
    sample::writeSeries(root / kFolderName, japanese);

    const std::vector<std::wstring> batch = {
        L"--batch",     L"--mode",    L"volume", L"--name", L"{patient_id}/{series_description}",
        root.wstring(), out.wstring()};
    const ProgramRun run = runConvert(batch);
    EXPECT_EQ(run.status, 0u) << run.err;
    // Nothing but the warnings of mode volume over the series' gaps.
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("pelorin-convert: warning: ")) << run.err;
        EXPECT_NE(line.find("; mode volume stacks the slices without room for them, so the headers "
                            "place every slice after a gap too near; --mode filled fills the gaps "
                            "and --mode runs writes one volume per run"),
                  std::string::npos)
            << run.err;
    }
    EXPECT_NE(run.out.find("\r\nbatch: 4 series: 4 converted, 0 skipped, 0 failed; "),
              std::string::npos)
        << run.out;
    const std::string manifest = test::readFile(out / L"pelorin-manifest.jsonl");
    EXPECT_NE(manifest.find("\"sources\":[\"" + kFolderNameUtf8 +
                            "\"],\"files\":[{\"path\":"
                            "\"SAMPLE-41/scan.vol\""),
              std::string::npos)
        << manifest;
    EXPECT_EQ(test::readFile(out / L"SAMPLE-41" / L"scan.vol"),
              test::expectedOutputs(japanese, 1, -1024).at(".vol"));

    const std::filesystem::path index = dir.path() / L"索引";
    EXPECT_EQ(runConvert({L"--index", index.wstring(), root.wstring()}).status, 0u);
    std::vector<std::wstring> fromIndex = batch;
    fromIndex.insert(fromIndex.begin() + 1, {L"--index", index.wstring()});
    for (const auto& again : {batch, fromIndex}) {
        const ProgramRun resumed = runConvert(again);
        EXPECT_EQ(resumed.status, 0u) << resumed.err;
        EXPECT_NE(resumed.out.find("4 series: 0 converted, 4 skipped (4 up to date), 0 failed"),
                  std::string::npos)
            << resumed.out;
    }
}

// A batch whose output folder holds a link planted beforehand, as a folder of a name or as a
// working folder: the series, or the batch, is refused with the reason, and nothing reaches the
// folder the link leads to.
TEST_F(ConvertProgram, BatchRefusesALinkUnderTheOutputFolder) {
    const std::filesystem::path root = dir.path() / L"アーカイブ";
    sample::SeriesOptions series = smallSeriesWithGaps();
    series.patientId = "P1";
    sample::writeSeries(root / L"a", series);
    const struct {
        const wchar_t* link;
        int status;
        std::string message;
    } cases[] = {
        {L"P1", 1,
         "pelorin-convert: failed: P1/1: not a folder of the output folder: OUT\\P1 (a link)"},
        {L".pelorin-partial", 1,
         "pelorin-convert: cannot write output folder: OUT\\.pelorin-partial (a link)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.link));
        const std::filesystem::path beside = dir.path() / (std::wstring(L"beside") + c.link);
        const std::filesystem::path out = dir.path() / (std::wstring(L"出力") + c.link);
        std::filesystem::create_directories(beside);
        std::filesystem::create_directories(out);
        if (!test::makeLink(beside, out / c.link, true)) {
            GTEST_SKIP() << "no link to a folder can be made here";
        }
        const ProgramRun run =
            runConvert({L"--batch", L"--mode", L"volume", L"--name",
                        L"{patient_id}/{series_number}", root.wstring(), out.wstring()});
        EXPECT_EQ(run.status, static_cast<DWORD>(c.status)) << run.err;
        std::string message = c.message;
        message.replace(message.find("OUT"), 3, utf8(out.wstring()));
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        EXPECT_TRUE(std::filesystem::is_empty(beside));
    }
}

TEST(ConvertCommandLineWide, KeepsOperandsAsGivenAndReadsOptionsAsUtf8) {
    // A lone surrogate is no character, yet NTFS names may hold one: it must pass unchanged.
    const std::wstring lone = L"a\xD800z";
    const std::vector<NativeText> arguments = {L"pelorin-convert", L"--series", L"検査",
                                               kFolderName, lone};
    const cli::ConvertCommand command = cli::parseConvertCommand(arguments);
    ASSERT_EQ(command.action, cli::ConvertAction::Convert) << command.error;
    // The input folder gains a closing backslash, while the output base comes through unit for
    // unit, lone surrogate included.
    EXPECT_TRUE(command.inputFolder == kFolderName + L"\\");
    EXPECT_TRUE(command.outputBase == lone);
    EXPECT_EQ(command.series, std::optional<std::string>(utf8(L"検査")));

    // Messages show such a unit as U+FFFD instead of throwing.
    const ConversionFailure failure{FailureKind::OutputUnwritable, lone + L".vol"};
    // EF BF BD is U+FFFD in UTF-8; the escape ends before the z, which is no hexadecimal digit.
    EXPECT_EQ(cli::failureMessage(failure, command.inputFolder),
              "pelorin-convert: cannot write output file: a\xEF\xBF\xBDz.vol");
}

}  // namespace
}  // namespace pelorin
