// Names, UIDs and descriptions that carry control bytes, through pelorin-convert: whatever a file,
// a folder or a slice's header holds, standard error (and --info's standard output) shows it
// escaped, so that no such text forges a line or drives the terminal; ordinary names, Japanese
// ones and backslashes included, are shown as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/cli/user_runs.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

// Five slices of 8 x 8 samples, named IM00001.dcm to IM00005.dcm.
sample::SeriesOptions fiveSlices() {
    sample::SeriesOptions options;
    options.positions = 5;
    options.rows = 8;
    options.columns = 8;
    options.shuffledNames = false;
    return options;
}

// The series of fiveSlices() with a copy of its third slice named `copy`, which the warning on
// repeated SOP Instance UIDs names.
fs::path withCopyNamed(const fs::path& in, const std::string& copy) {
    sample::writeSeries(in, fiveSlices());
    fs::copy_file(in / "IM00003.dcm", in / copy);
    return in;
}

// The first byte at which `text` holds a raw control byte other than a line's end, a C1 control
// or a byte of no UTF-8 character; npos when there is none.
std::size_t firstRawControl(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
                return i;
            }
            ++i;
            continue;
        }
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        if (length == 0 || byte > 0xF4 || i + length > text.size()) {
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return i;
            }
        }
        if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Standard error holds nothing raw, and every line of it is one of the program's own.
void expectEscapedLines(const std::string& err, const std::string& what) {
    EXPECT_EQ(firstRawControl(err), std::string::npos) << what << ":\n" << err;
    for (const std::string& line : linesOf(err)) {
        EXPECT_TRUE(line.starts_with("pelorin-convert: "))
            << what << ": a line of its own: " << line;
    }
}

void expectShown(const std::string& text, const std::vector<std::string>& shown,
                 const std::string& what) {
    for (const std::string& escaped : shown) {
        EXPECT_NE(text.find(escaped), std::string::npos) << what << ": no " << escaped << " in\n"
                                                         << text;
    }
}

struct HostileCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // makes the input folder in `dir`
    std::vector<std::string> batchOptions;              // before ROOT and OUTPUT_FOLDER
    std::vector<std::string> shownAlone;  // on standard error of the single-folder command
    std::vector<std::string> shownInfo;   // on standard output of --info
    std::vector<std::string> shownBatch;  // on standard error of --batch
    std::string manifest = {};            // what the manifest holds instead, in JSON's escapes
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kJapanese = "\xE7\x94\xBB\xE5\x83\x8F";  // 画像

const HostileCase kHostileCases[] = {
    {"a file name that forges a line",
     [](const fs::path& dir) {
         return withCopyNamed(dir / "in", "IM9\npelorin-convert: wrote 5 files\r.dcm");
     },
     {},
     {"of an earlier slice: copies of one image: IM9\\npelorin-convert: wrote 5 files\\r.dcm; "},
     {},
     {"of an earlier slice: copies of one image: IM9\\npelorin-convert: wrote 5 files\\r.dcm; "},
     "copies of one image: IM9\\npelorin-convert: wrote 5 files\\r.dcm; "},
    {"terminal sequences in a folder name",
     [](const fs::path& dir) {
         const fs::path in = dir / "in\x1b]0;owned\x07\x1b[2J";
         fs::create_directories(in);
         return in;
     },
     {},
     {"no DICOM slice found in folder: ", "in\\x1b]0;owned\\x07\\x1b[2J/ (the folder is empty)"},
     {},
     {"warning: no DICOM slice found in tree: ", "in\\x1b]0;owned\\x07\\x1b[2J"}},
    {"a UID with escapes, a tab and a C1 control",
     [](const fs::path& dir) {
         const fs::path in = dir / "in";
         sample::writeSeries(in, fiveSlices());
         auto other = fiveSlices();
         other.seriesUid =
             "1.2.3\t\x1b[31m\xC2\x9B"
             "2J";
         other.seriesNumber = 2;
         other.firstInstance = 6;
         other.firstZ = 20;
         other.shuffledNames = true;
         sample::writeSeries(in, other);
         return in;
     },
     {},
     {"Series Instance UIDs, whose slices are mixed into one conversion: ",
      "1.2.3\\t\\x1b[31m\\xc2\\x9b2J (number 2, 5 slices)"},
     {"  1.2.3\\t\\x1b[31m\\xc2\\x9b2J: number 2,"},
     {}},
    {"bytes of no UTF-8 character and a DEL",
     [](const fs::path& dir) { return withCopyNamed(dir / "in", "IM\xFF\x9B[2J\x7F.dcm"); },
     {},
     {": IM\\xff\\x9b[2J\\x7f.dcm; each copy gets a block of its own"},
     {},
     {": IM\\xff\\x9b[2J\\x7f.dcm; each copy gets a block of its own"}},
    {"a description with escapes, as a batch name",
     [](const fs::path& dir) {
         const fs::path in = dir / "in";
         auto options = fiveSlices();
         options.seriesDescription =
             "CT\x1b[2J\n\xC2\x9B"
             "1m";
         sample::writeSeries(in, options);
         fs::copy_file(in / "IM00003.dcm", in / "copy.dcm");
         return in;
     },
     {"--name", "{series_description}"},
     {"of an earlier slice: copies of one image: copy.dcm; "},
     {},
     {"pelorin-convert: warning: CT"}},
    {"ordinary names shown as they are",
     [](const fs::path& dir) {
         return withCopyNamed(dir / (kJapanese + " a\\b"), kJapanese + " \\n\\x1b.dcm");
     },
     {},
     {"copies of one image: " + kJapanese + " \\n\\x1b.dcm; "},
     {"folder: ", kJapanese + " a\\b/\n"},
     {"copies of one image: " + kJapanese + " \\n\\x1b.dcm; "}},
};

class HostileText : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileText, ReachesTheTerminalEscaped) {
    const HostileCase& c = GetParam();
    test::TempDir dir;
    const fs::path in = c.make(dir.path());
    fs::create_directory(dir / "out");

    // An output base of the same kind, which the summary line names.
    const auto alone = runProgram(
        kConvert, {"--mode", "volume", in.string(), (dir / "out" / "scan\x1b]0;t\x07").string()});
    expectEscapedLines(alone.err, "single folder");
    expectShown(alone.err, c.shownAlone, "single folder");
    EXPECT_EQ(firstRawControl(alone.out), std::string::npos) << alone.out;
    if (alone.status == 0) {
        expectShown(alone.out, {"scan\\x1b]0;t\\x07.vol"}, "summary");
    }

    const auto info = runProgram(kConvert, {"--info", "--verbose", in.string()});
    expectEscapedLines(info.err, "--info");
    EXPECT_EQ(firstRawControl(info.out), std::string::npos) << info.out;
    expectShown(info.out, c.shownInfo, "--info");

    std::vector<std::string> batch = {"--batch"};
    batch.insert(batch.end(), c.batchOptions.begin(), c.batchOptions.end());
    batch.insert(batch.end(), {in.string(), (dir / "batch").string()});
    const auto tree = runProgram(kConvert, batch);
    expectEscapedLines(tree.err, "--batch");
    expectShown(tree.err, c.shownBatch, "--batch");
    if (!c.manifest.empty()) {
        // The same text once in JSON's escapes, not in the terminal's as well.
        const std::string manifest = test::readFile(dir / "batch" / "pelorin-manifest.jsonl");
        EXPECT_NE(manifest.find(c.manifest), std::string::npos) << manifest;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, HostileText, testing::ValuesIn(kHostileCases),
                         test::NamedAfterCase());

// What an ordinary user cannot read is named escaped: a slice file in the single-folder
// command's warning, a folder in the batch's tree line.
TEST(HostileText, WhatCannotBeReadIsNamedEscaped) {
    test::TempDir dir;
    const test::UserRuns user(dir.path());
    if (!user.isPossible()) {
        GTEST_SKIP() << "running as root and setpriv cannot change to user 65534, so permission "
                        "bits do not apply here";
    }
    const fs::path tree = dir / "tree";
    const fs::path file = withCopyNamed(tree / "a", "IM9\x1b]0;t\x07.dcm") / "IM9\x1b]0;t\x07.dcm";
    const fs::path folder = tree / "x\x1b[2J\nlocked";
    fs::create_directory(folder);
    fs::permissions(file, fs::perms::none);
    fs::permissions(folder, fs::perms::none);

    const auto alone =
        user.convert({"--mode", "volume", (tree / "a").string(), (dir / "scan").string()}, true);
    expectEscapedLines(alone.err, "single folder");
    expectShown(alone.err, {"IM9\\x1b]0;t\\x07.dcm"}, "single folder");

    const auto batch =
        user.convert({"--batch", "--verbose", tree.string(), (dir / "out").string()}, true);
    expectEscapedLines(batch.err, "--batch");
    EXPECT_EQ(firstRawControl(batch.out), std::string::npos) << batch.out;
    expectShown(batch.out, {"x\\x1b[2J\\nlocked"}, "--batch");
    fs::permissions(folder, fs::perms::owner_all);
}

// A hostile argument is repeated escaped in the usage error.
TEST(HostileText, ArgumentOfAUsageErrorIsEscaped) {
    const auto run = runProgram(kConvert, {"--mode", "vol\x1b[2J\nume", "in", "out"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("vol\\x1b[2J\\nume"), std::string::npos) << run.err;
    EXPECT_EQ(firstRawControl(run.err), std::string::npos) << run.err;
}

}  // namespace
}  // namespace pelorin
