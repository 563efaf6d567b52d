// pelorin-convert.exe on compressed, deflated and big-endian series: each kind converts, in every
// mode, with --rescale and with a detached header, into exactly the files and messages of its
// uncompressed original; a frame that does not decode fails the conversion with the file named. The
// series are made before these tests on the Linux side (tests/support/make_compressed_series.py,
// with DCMTK and GDCM).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/convert_run.h"

namespace pelorin::win32_test {
namespace {

const std::filesystem::path kSeriesRoot = std::filesystem::absolute(PELORIN_COMPRESSED_SERIES);

std::map<std::string, std::string> writtenFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

std::wstring folderArgument(const std::filesystem::path& folder) {
    return folder.wstring() + L"\\";
}

// The folder of a series' kind, or the name of the tool that was missing to make it.
struct KindFolder {
    std::filesystem::path folder;
    std::string missingTool;
};

KindFolder kindFolder(const std::string& series, const std::string& kind) {
    const std::filesystem::path missing = kSeriesRoot / series / (kind + ".missing");
    if (std::filesystem::exists(missing)) {
        return {{}, test::readFile(missing)};
    }
    return {kSeriesRoot / series / kind, {}};
}

struct CompressedCase {
    const char* series;
    const char* kind;
};

void PrintTo(const CompressedCase& c, std::ostream* os) {
    *os << c.series << " " << c.kind;
}

class CompressedSeries : public ::testing::TestWithParam<CompressedCase> {};

TEST_P(CompressedSeries, ConvertsIntoTheFilesOfItsOriginal) {
    const CompressedCase& c = GetParam();
    const KindFolder compressed = kindFolder(c.series, c.kind);
    if (!compressed.missingTool.empty()) {
        GTEST_SKIP() << "the series were made without " << compressed.missingTool;
    }
    const std::filesystem::path original = kSeriesRoot / c.series / "original";
    ASSERT_TRUE(std::filesystem::is_directory(compressed.folder)) << compressed.folder;
    ASSERT_TRUE(std::filesystem::is_directory(original)) << original;

    std::vector<std::vector<std::wstring>> optionSets = {
        {L"--mode", L"raw"},
        {L"--mode", L"volume"},
        {L"--mode", L"filled"},
        {L"--mode", L"runs"},
        {L"--mode", L"volume", L"--header", L"nrrd"},
    };
    if (std::string(c.series) == "mono16") {
        optionSets.push_back({L"--mode", L"filled", L"--rescale"});
    }
    for (const auto& options : optionSets) {
        std::string trace;
        for (const auto& option : options) {
            trace += std::filesystem::path(option).string() + " ";
        }
        SCOPED_TRACE(trace);
        test::TempDir out;
        std::filesystem::create_directory(out / "original");
        std::filesystem::create_directory(out / "compressed");
        auto arguments = options;
        arguments.insert(arguments.begin(), L"--quiet");
        arguments.push_back(folderArgument(original));
        arguments.push_back((out / "original" / "scan").wstring());
        const ProgramRun expected = runConvert(arguments);
        ASSERT_EQ(expected.status, 0u) << expected.err;

        arguments[arguments.size() - 2] = folderArgument(compressed.folder);
        arguments.back() = (out / "compressed" / "scan").wstring();
        const ProgramRun run = runConvert(arguments);
        EXPECT_EQ(run.status, 0u) << run.err;
        EXPECT_EQ(run.err, expected.err);
        const auto files = writtenFiles(out / "original");
        ASSERT_FALSE(files.empty());
        EXPECT_TRUE(writtenFiles(out / "compressed") == files)
            << "the outputs differ from the original's";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CompressedSeries,
    ::testing::Values(CompressedCase{"mono16", "jpeg-lossless"},
                      CompressedCase{"mono16", "jpeg-lossless-p14"},
                      CompressedCase{"mono16", "jpeg-ls"}, CompressedCase{"mono16", "jpeg2000"},
                      CompressedCase{"mono16", "rle"}, CompressedCase{"rgb8", "jpeg-lossless"},
                      CompressedCase{"rgb8", "jpeg-lossless-p14"},
                      CompressedCase{"rgb8", "jpeg-ls"}, CompressedCase{"rgb8", "jpeg2000"},
                      CompressedCase{"rgb8", "rle"}, CompressedCase{"mono16", "deflated"},
                      CompressedCase{"mono16", "big-endian"}, CompressedCase{"rgb8", "deflated"},
                      CompressedCase{"rgb8", "big-endian"}),
    [](const ::testing::TestParamInfo<CompressedCase>& info) {
        std::string name = std::string(info.param.series) + "_" + info.param.kind;
        for (char& ch : name) {
            if (ch == '-') {
                ch = '_';
            }
        }
        return name;
    });

// Broken copies of a JPEG Lossless series, made from the good one: each fails the conversion
// with exit status 1 and the file named, and no descriptor presents the volume as done.
struct BrokenCase {
    const char* what;
    // Changes the bytes of IM0004.dcm.
    void (*breakFile)(std::string& bytes);
    const char* reason;
};

const BrokenCase kBrokenCases[] = {
    {"a JPEG stream of another size",
     [](std::string& bytes) {
         // The lossless start-of-frame marker, then its length, precision and number of lines.
         const std::size_t frame = bytes.find("\xFF\xC3");
         ASSERT_NE(frame, std::string::npos);
         bytes[frame + 6] = static_cast<char>(bytes[frame + 6] - 1);
     },
     "JPEG stream"},
    {"a fragment cut short by the end of the file",
     [](std::string& bytes) { bytes.resize(bytes.size() - 300); }, "past the end of the file"},
};

TEST(CompressedSeriesBroken, FailsNamingTheFile) {
    const KindFolder good = kindFolder("mono16", "jpeg-lossless");
    if (!good.missingTool.empty()) {
        GTEST_SKIP() << "the series were made without " << good.missingTool;
    }
    for (const auto& c : kBrokenCases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::filesystem::path in = dir / "series";
        std::filesystem::copy(good.folder, in);
        std::string bytes = test::readFile(in / "IM0004.dcm");
        c.breakFile(bytes);
        std::ofstream(in / "IM0004.dcm", std::ios::binary | std::ios::trunc) << bytes;

        const ProgramRun run =
            runConvert({L"--mode", L"volume", folderArgument(in), (dir / "scan").wstring()});
        EXPECT_EQ(run.status, 1u) << run.err;
        EXPECT_NE(run.err.find("pelorin-convert: cannot read slice file: "), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("IM0004.dcm"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "scan.vif"));
    }
}

}  // namespace
}  // namespace pelorin::win32_test
