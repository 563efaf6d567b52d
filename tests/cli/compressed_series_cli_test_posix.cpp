// Compressed series through pelorin-convert: made at test time from sample series by DCMTK and
// GDCM, each converts in every mode into the very files its uncompressed original converts into;
// lossy ones within the codec's tolerance of an independent decoder's samples, with a warning;
// broken ones fail naming the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/case_name.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::hasProgram;
using test::kConvert;
using test::runProgram;

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

// A series of six positions with a gap (instance 4 left out), so that modes filled and runs
// have something to do, of the samples of `options`.
sample::SeriesOptions seriesOf(sample::SeriesOptions options) {
    options.positions = 6;
    options.gaps = {4};
    options.shuffledNames = false;
    return options;
}

sample::SeriesOptions samples(std::uint16_t bitsAllocated, std::uint16_t bitsStored,
                              std::uint16_t representation, std::uint16_t samplesPerPixel = 1,
                              std::uint16_t rows = 48, std::uint16_t columns = 40) {
    sample::SeriesOptions options;
    options.bitsAllocated = bitsAllocated;
    options.bitsStored = bitsStored;
    options.pixelRepresentation = representation;
    options.samplesPerPixel = samplesPerPixel;
    options.rows = rows;
    options.columns = columns;
    return seriesOf(options);
}

// The same with undefined-length sequences, one holding an icon image of its own.
sample::SeriesOptions withSequences(sample::SeriesOptions options) {
    options.sequences = true;
    return options;
}

// Runs `tool OPTIONS IN OUT` on every file of `from`, writing the files of the same names into
// `to`.
void compressEach(const fs::path& from, const fs::path& to, const std::vector<std::string>& tool) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        std::vector<std::string> arguments(tool.begin() + 1, tool.end());
        arguments.push_back(entry.path().string());
        arguments.push_back((to / entry.path().filename()).string());
        const auto run = runProgram(tool.front(), arguments);
        ASSERT_EQ(run.status, 0) << tool.front() << " " << entry.path() << ": " << run.err;
    }
}

// Converts `in` with `options` into a fresh folder `out`; returns what it wrote.
std::map<std::string, std::string> convert(const fs::path& in, const fs::path& out,
                                           std::vector<std::string> options,
                                           std::string* err = nullptr) {
    fs::create_directories(out);
    options.insert(options.end(), {in.string(), (out / "scan").string()});
    const auto run = runProgram(kConvert, options);
    EXPECT_EQ(run.status, 0) << run.err;
    if (err != nullptr) {
        *err = run.err;
    }
    return filesIn(out);
}

const std::vector<std::vector<std::string>> kEveryMode = {
    {"--mode", "raw", "--header", "nrrd"},
    {"--mode", "volume", "--header", "nrrd", "--header", "mhd"},
    {"--mode", "filled"},
    {"--mode", "runs", "--order", "position"},
};

struct LosslessCase {
    const char* name;
    sample::SeriesOptions series;
    std::vector<std::string> tool;  // the program and its options before IN OUT
};

void PrintTo(const LosslessCase& c, std::ostream* out) {
    *out << c.name;
}

class LosslessSeries : public testing::TestWithParam<LosslessCase> {};

TEST_P(LosslessSeries, ConvertsIntoTheOriginalsFilesInEveryMode) {
    const LosslessCase& c = GetParam();
    if (!hasProgram(c.tool.front())) {
        GTEST_SKIP() << c.tool.front() << " is needed (scripts/install-deps installs it)";
    }
    test::TempDir dir;
    sample::writeSeries(dir / "original", c.series);
    compressEach(dir / "original", dir / "compressed", c.tool);
    if (HasFatalFailure()) {
        return;
    }
    std::vector<std::vector<std::string>> modes = kEveryMode;
    if (c.series.samplesPerPixel == 1) {
        modes.push_back({"--mode", "filled", "--rescale", "--header", "nrrd"});
    }
    for (std::size_t m = 0; m < modes.size(); ++m) {
        SCOPED_TRACE(modes[m][1] + (modes[m].size() > 2 ? " " + modes[m][2] : std::string()));
        const std::string tag = std::to_string(m);
        std::string err;
        const auto expected = convert(dir / "original", dir / ("from-original-" + tag), modes[m]);
        const auto written =
            convert(dir / "compressed", dir / ("from-compressed-" + tag), modes[m], &err);
        ASSERT_EQ(written.size(), expected.size());
        for (const auto& [name, bytes] : expected) {
            EXPECT_TRUE(written.count(name) == 1 && written.at(name) == bytes) << name;
        }
        EXPECT_EQ(err.find("compress"), std::string::npos) << err;
    }
}

const LosslessCase kLosslessCases[] = {
    {"jpeg_lossless_16_bit_signed", samples(16, 16, 1), {"dcmcjpeg", "+e1"}},
    {"jpeg_lossless_12_bit_signed_any_predictor", samples(16, 12, 1), {"dcmcjpeg", "+el"}},
    {"jpeg_lossless_16_bit_unsigned_no_offset_table",
     samples(16, 16, 0),
     {"dcmcjpeg", "+e1", "-ot"}},
    {"jpeg_lossless_8_bit_over_fragments",
     samples(8, 8, 0, 1, 96, 80),
     {"dcmcjpeg", "+e1", "+fs", "1"}},
    {"jpeg_lossless_12_bit_over_fragments_no_offset_table",
     samples(16, 12, 0, 1, 96, 80),
     {"dcmcjpeg", "+e1", "+fs", "1", "-ot"}},
    {"jpeg_lossless_rgb", samples(8, 8, 0, 3), {"dcmcjpeg", "+e1"}},
    {"jpeg_ls_16_bit_unsigned", samples(16, 16, 0), {"dcmcjpls"}},
    {"jpeg_ls_12_bit_signed", samples(16, 12, 1), {"gdcmconv", "--jpegls"}},
    {"jpeg_ls_8_bit_over_fragments", samples(8, 8, 0, 1, 96, 80), {"dcmcjpls", "+fs", "1"}},
    {"jpeg_ls_rgb", samples(8, 8, 0, 3), {"gdcmconv", "--jpegls"}},
    {"jpeg_2000_16_bit_signed", samples(16, 16, 1), {"gdcmconv", "--j2k"}},
    {"jpeg_2000_12_bit_unsigned", samples(16, 12, 0), {"gdcmconv", "--j2k"}},
    {"jpeg_2000_8_bit", samples(8, 8, 0), {"gdcmconv", "--j2k"}},
    {"jpeg_2000_rgb", samples(8, 8, 0, 3), {"gdcmconv", "--j2k"}},
    {"rle_16_bit_signed", samples(16, 16, 1), {"dcmcrle"}},
    {"rle_12_bit_signed", samples(16, 12, 1), {"gdcmconv", "--rle"}},
    {"rle_8_bit", samples(8, 8, 0), {"dcmcrle"}},
    {"rle_rgb", samples(8, 8, 0, 3), {"dcmcrle"}},
    {"rle_rgb_of_gdcm", samples(8, 8, 0, 3), {"gdcmconv", "--rle"}},
    // Whole data sets in another form: read with their samples swapped, or inflated.
    {"big_endian_16_bit_signed_with_sequences",
     withSequences(samples(16, 16, 1)),
     {"dcmconv", "+tb"}},
    {"big_endian_32_bit", samples(32, 32, 1), {"dcmconv", "+tb"}},
    {"big_endian_8_bit", samples(8, 8, 0), {"dcmconv", "+tb"}},
    {"big_endian_rgb", samples(8, 8, 0, 3), {"dcmconv", "+tb"}},
    {"deflated_16_bit_signed_with_sequences",
     withSequences(samples(16, 16, 1)),
     {"dcmconv", "+td"}},
    {"deflated_rgb", samples(8, 8, 0, 3), {"dcmconv", "+td"}},
};

INSTANTIATE_TEST_SUITE_P(Codecs, LosslessSeries, testing::ValuesIn(kLosslessCases),
                         test::NamedAfterCase());

// The largest difference between two volumes' samples, read as `sampleBytes` bytes each,
// little-endian, signed where `isSigned`; -1 where their sizes differ.
long largestDifference(const std::string& a, const std::string& b, std::size_t sampleBytes,
                       bool isSigned) {
    if (a.size() != b.size()) {
        return -1;
    }
    const auto sampleAt = [&](const std::string& bytes, std::size_t at) {
        long value = 0;
        for (std::size_t i = 0; i < sampleBytes; ++i) {
            value |= long{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
        }
        const long sign = 1L << (8 * sampleBytes - 1);
        return isSigned && (value & sign) != 0 ? value - 2 * sign : value;
    };
    long largest = 0;
    for (std::size_t at = 0; at + sampleBytes <= a.size(); at += sampleBytes) {
        largest = std::max(largest, std::labs(sampleAt(a, at) - sampleAt(b, at)));
    }
    return largest;
}

struct LossyCase {
    const char* name;
    sample::SeriesOptions series;
    std::vector<std::string> tool;
    // An independent decoder (program and options before IN OUT) whose samples ours must match
    // within `tolerance`.
    std::vector<std::string> reference;
    long tolerance;
    // How far the decoded samples may lie from the originals, where the codec promises a bound.
    std::optional<long> lossFromOriginal;
};

void PrintTo(const LossyCase& c, std::ostream* out) {
    *out << c.name;
}

class LossySeries : public testing::TestWithParam<LossyCase> {};

TEST_P(LossySeries, ConvertsWithinTheCodecsToleranceAndSaysTheValuesAreNotTheOriginals) {
    const LossyCase& c = GetParam();
    for (const auto& program : {c.tool.front(), c.reference.front()}) {
        if (!hasProgram(program)) {
            GTEST_SKIP() << program << " is needed (scripts/install-deps installs it)";
        }
    }
    test::TempDir dir;
    sample::writeSeries(dir / "original", c.series);
    compressEach(dir / "original", dir / "compressed", c.tool);
    compressEach(dir / "compressed", dir / "reference", c.reference);
    if (HasFatalFailure()) {
        return;
    }
    std::string err;
    const auto written = convert(dir / "compressed", dir / "ours", {"--mode", "volume"}, &err);
    const auto reference = convert(dir / "reference", dir / "theirs", {"--mode", "volume"});
    const auto original = convert(dir / "original", dir / "original-volume", {"--mode", "volume"});
    const std::size_t width = c.series.bitsAllocated / 8;
    const bool isSigned = c.series.pixelRepresentation == 1;
    const long fromReference =
        largestDifference(written.at("scan.vol"), reference.at("scan.vol"), width, isSigned);
    EXPECT_GE(fromReference, 0);
    EXPECT_LE(fromReference, c.tolerance);
    if (c.lossFromOriginal) {
        const long fromOriginal =
            largestDifference(written.at("scan.vol"), original.at("scan.vol"), width, isSigned);
        EXPECT_GE(fromOriginal, 0);
        EXPECT_LE(fromOriginal, *c.lossFromOriginal);
    }
    EXPECT_EQ(written.at("scan.vif"), original.at("scan.vif"));
    EXPECT_NE(err.find("pelorin-convert: warning: 5 slices hold pixel data of a lossy compression "
                       "(its transfer syntax, or Lossy Image Compression (0028,2110) 01): "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("; the decoded values are not the scanner's originals"), std::string::npos)
        << err;
}

const LossyCase kLossyCases[] = {
    {"jpeg_baseline_8_bit", samples(8, 8, 0), {"dcmcjpeg", "+eb"}, {"dcmdjpeg"}, 0, std::nullopt},
    {"jpeg_baseline_ycbcr_as_rgb",
     samples(8, 8, 0, 3),
     {"dcmcjpeg", "+eb"},
     {"dcmdjpeg", "+cp"},
     1,
     std::nullopt},
    {"jpeg_extended_12_bit",
     samples(16, 12, 0),
     {"dcmcjpeg", "+ee"},
     {"dcmdjpeg"},
     0,
     std::nullopt},
    // NEAR 2: no sample further than 2 from its original.
    {"jpeg_ls_near_lossless", samples(16, 16, 0), {"dcmcjpls", "+en"}, {"dcmdjpls"}, 0, 2},
    {"jpeg_2000_irreversible",
     samples(16, 12, 0),
     {"gdcmconv", "--j2k", "--lossy", "-q", "30"},
     {"gdcmconv", "--raw"},
     0,
     std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Codecs, LossySeries, testing::ValuesIn(kLossyCases),
                         test::NamedAfterCase());

// A lossless syntax whose image went through a lossy compression before says so as well.
TEST(LossyImageCompression, OfALosslessSyntaxIsSaid) {
    if (!hasProgram("dcmcjpeg") || !hasProgram("dcmodify")) {
        GTEST_SKIP() << "DCMTK's dcmcjpeg and dcmodify are needed";
    }
    test::TempDir dir;
    sample::writeSeries(dir / "original", samples(16, 16, 1));
    compressEach(dir / "original", dir / "compressed", {"dcmcjpeg", "+e1"});
    const auto marked = dir / "compressed" / "IM00002.dcm";
    ASSERT_EQ(runProgram("dcmodify", {"-nb", "-i", "(0028,2110)=01", marked.string()}).status, 0);
    std::string err;
    const auto written = convert(dir / "compressed", dir / "out", {"--mode", "volume"}, &err);
    EXPECT_EQ(written, convert(dir / "original", dir / "original-out", {"--mode", "volume"}));
    EXPECT_NE(err.find("pelorin-convert: warning: 1 slice holds pixel data of a lossy compression "
                       "(its transfer syntax, or Lossy Image Compression (0028,2110) 01): "
                       "IM00002.dcm; the decoded values are not the scanner's originals"),
              std::string::npos)
        << err;
}

// The bytes of the file with `from` replaced by `to` at its first place; fails the test where
// the file does not hold `from`.
std::string replaced(const std::string& bytes, const std::string& from, const std::string& to) {
    const auto at = bytes.find(from);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? bytes
                                   : bytes.substr(0, at) + to + bytes.substr(at + from.size());
}

const std::string kItemTag("\xFE\xFF\x00\xE0", 4);
// The Basic Offset Table of one frame that dcmcjpeg writes: an item of 4 bytes, offset 0.
const std::string kOneFrameTable = kItemTag + std::string("\x04\0\0\0\0\0\0\0", 8);

struct BrokenCase {
    const char* name;
    // Breaks the JPEG Lossless file IM00003.dcm of 48 x 40 samples of 16 bits, in place.
    std::function<void(const fs::path& file)> breakFile;
    const char* reason;  // what the failure says in its brackets, from the start
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

// The item after the offset table: the frame's one fragment, whose tag and length follow it.
std::size_t fragmentAt(const std::string& bytes) {
    return bytes.find(kOneFrameTable) + kOneFrameTable.size();
}

void rewriteFile(const fs::path& file,
                 const std::function<std::string(const std::string& bytes)>& change) {
    test::writeFile(file, change(test::readFile(file)));
}

class BrokenFrames : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFrames, FailTheConversionNamingTheFile) {
    const BrokenCase& c = GetParam();
    if (!hasProgram("dcmcjpeg") || !hasProgram("dcmodify")) {
        GTEST_SKIP() << "DCMTK's dcmcjpeg and dcmodify are needed";
    }
    test::TempDir dir;
    sample::writeSeries(dir / "original", samples(16, 16, 1));
    compressEach(dir / "original", dir / "compressed", {"dcmcjpeg", "+e1"});
    const fs::path broken = dir / "compressed" / "IM00003.dcm";
    c.breakFile(broken);
    if (HasFatalFailure()) {
        return;
    }
    for (const char* mode : {"raw", "volume", "filled"}) {
        SCOPED_TRACE(mode);
        const fs::path out = dir / (std::string("out-") + mode);
        fs::create_directories(out);
        const auto run = runProgram(
            kConvert, {"--mode", mode, (dir / "compressed").string(), (out / "scan").string()});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("pelorin-convert: cannot read slice file: " + broken.string() +
                               " (" + c.reason),
                  std::string::npos)
            << run.err;
        // Every line is ours: the codec library prints nothing of its own.
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind("pelorin-convert: ", 0), 0u) << run.err;
        }
        // Nothing presented as converted: no summary, no descriptor of a volume.
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(out / "scan.vif"));
    }
}

const BrokenCase kBrokenCases[] = {
    {"fragment_cut_short",
     [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 40); },
     "a fragment of "},
    {"fragment_length_past_the_file",
     [](const fs::path& file) {
         rewriteFile(file, [](const std::string& bytes) {
             std::string b = bytes;
             b.replace(fragmentAt(b) + 4, 4, std::string("\xF0\xFF\xFF\x7F", 4));
             return b;
         });
     },
     "a fragment of 2147483632 bytes runs past the end of the file"},
    {"item_tag_missing",
     [](const fs::path& file) {
         rewriteFile(file, [](const std::string& bytes) {
             std::string b = bytes;
             b.replace(fragmentAt(b), 4, std::string("\xFE\xFF\x00\xE1", 4));
             return b;
         });
     },
     "no Item tag (FFFE,E000) where a fragment should begin at offset 12 of the Pixel Data "
     "value"},
    {"frame_count_lying",
     [](const fs::path& file) {
         // An offset table of two frames in a file of one.
         rewriteFile(file, [](const std::string& bytes) {
             return replaced(bytes, kOneFrameTable,
                             kItemTag + std::string("\x08\0\0\0\0\0\0\0\0\0\0\0", 12));
         });
     },
     "the Basic Offset Table lists 2 frames, not the 1 frame of Number of Frames (0028,0008)"},
    {"stream_of_another_size",
     [](const fs::path& file) {
         EXPECT_EQ(runProgram("dcmodify", {"-nb", "-m", "(0028,0010)=24", file.string()}).status,
                   0);
     },
     "its JPEG stream holds an image of 48 x 40, not the 24 x 40 of Rows and Columns"},
    {"stream_without_its_end",
     [](const fs::path& file) {
         rewriteFile(file, [](const std::string& bytes) {
             return replaced(bytes, std::string("\xFF\xD9"), std::string("\x00\x00", 2));
         });
     },
     "its JPEG stream ends without its end marker (FFD9): it is cut short"},
    {"stream_the_codec_refuses",
     [](const fs::path& file) {
         // The start of scan made a quantisation table segment, which the decoder cannot read.
         rewriteFile(file, [](const std::string& bytes) {
             return replaced(bytes, std::string("\xFF\xDA"), std::string("\xFF\xDB"));
         });
     },
     "its JPEG stream does not decode: "},
    {"scan_data_overwritten",
     [](const fs::path& file) {
         // 32 bytes amid the entropy-coded data, which then decodes into other samples.
         rewriteFile(file, [](const std::string& bytes) {
             std::string b = bytes;
             const auto scan = b.find("\xFF\xDA");
             const auto end = b.rfind("\xFF\xD9");
             EXPECT_TRUE(scan != std::string::npos && end != std::string::npos && end > scan + 80);
             b.replace(scan + (end - scan) / 2, 32, std::string(32, '\x55'));
             return b;
         });
     },
     "its JPEG stream does not decode: Corrupt JPEG data"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, BrokenFrames, testing::ValuesIn(kBrokenCases),
                         test::NamedAfterCase());

// --info names each transfer syntax of the series with how a conversion reads it.
TEST(CompressedSeriesInfo, SaysHowEachSyntaxIsRead) {
    if (!hasProgram("dcmcjpeg") || !hasProgram("dcmcrle")) {
        GTEST_SKIP() << "DCMTK's dcmcjpeg and dcmcrle are needed";
    }
    test::TempDir dir;
    sample::SeriesOptions series = samples(16, 16, 1);
    sample::writeSeries(dir / "original", series);
    compressEach(dir / "original", dir / "lossy", {"dcmcjpeg", "+eb"});
    compressEach(dir / "original", dir / "mixed", {"dcmcrle"});
    fs::copy_file(dir / "lossy" / "IM00002.dcm", dir / "mixed" / "IM00002.dcm",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(dir / "original" / "IM00003.dcm", dir / "mixed" / "IM00003.dcm",
                  fs::copy_options::overwrite_existing);
    const auto info = runProgram(kConvert, {"--info", (dir / "mixed").string()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("transfer syntax: 1.2.840.10008.1.2.5, RLE Lossless (compressed; "
                            "decoded by the RLE decoder); 1.2.840.10008.1.2.4.50, JPEG Baseline "
                            "(compressed, lossy; decoded by the JPEG decoder); "
                            "1.2.840.10008.1.2.1, Explicit VR Little Endian (read as stored)\n"),
              std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("warning: 1 slice holds pixel data of a lossy compression"),
              std::string::npos)
        << info.out;
}

// A batch converts compressed series like any other: the lossy one with its warning in the
// manifest, and a broken one fails alone, nothing of it put in place.
TEST(CompressedSeriesBatch, ConvertsThemAndFailsABrokenOneAlone) {
    if (!hasProgram("dcmcjpeg")) {
        GTEST_SKIP() << "DCMTK's dcmcjpeg is needed";
    }
    test::TempDir dir;
    struct Planned {
        std::string uid;
        std::vector<std::string> tool;
    };
    const std::vector<Planned> planned = {{"2.25.701", {"dcmcjpeg", "+e1"}},
                                          {"2.25.702", {"dcmcjpeg", "+eb"}},
                                          {"2.25.703", {"dcmcjpeg", "+e1"}}};
    std::vector<sample::SeriesOptions> written;
    for (std::size_t i = 0; i < planned.size(); ++i) {
        sample::SeriesOptions series = samples(8, 8, 0);
        series.seriesUid = planned[i].uid;
        series.seriesNumber = static_cast<std::int32_t>(i + 1);
        series.seed = i + 1;
        written.push_back(series);
        sample::writeSeries(dir / ("original" + std::to_string(i)), series);
        compressEach(dir / ("original" + std::to_string(i)),
                     dir / "tree" / ("s" + std::to_string(i)), planned[i].tool);
    }
    const fs::path broken = dir / "tree" / "s2" / "IM00002.dcm";
    fs::resize_file(broken, fs::file_size(broken) - 30);
    fs::create_directories(dir / "out");
    const auto run = runProgram(
        kConvert, {"--batch", "--mode", "volume", (dir / "tree").string(), (dir / "out").string()});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string manifest = test::readFile(dir / "out" / "pelorin-manifest.jsonl");
    std::map<std::string, std::string> lines;
    std::size_t at = 0;
    while (at < manifest.size()) {
        const std::size_t end = manifest.find('\n', at);
        const std::string line = manifest.substr(at, end - at);
        for (const Planned& p : planned) {
            if (line.find("\"series_uid\":\"" + p.uid + "\"") != std::string::npos) {
                lines[p.uid] = line;
            }
        }
        at = end == std::string::npos ? manifest.size() : end + 1;
    }
    ASSERT_EQ(lines.size(), 3u) << manifest;
    // The lossless series' volume is the original's.
    const std::string& lossless = lines["2.25.701"];
    EXPECT_NE(lossless.find("\"status\":\"converted\""), std::string::npos) << lossless;
    // Only the warning of mode volume over the sample's gap.
    // Batch warnings name the files by their paths below the root.
    std::vector<std::string> names;
    for (const sample::SliceSpec& slice : test::expectedOrder(written[0])) {
        names.push_back("s0/" + sample::fileName(written[0], slice));
    }
    const std::string gaps = test::volumeGapWarning(written[0], names);
    EXPECT_NE(lossless.find("\"warnings\":[" + (gaps.empty() ? "" : "\"" + gaps + "\"") + "]"),
              std::string::npos)
        << lossless;
    const auto path = lossless.find("\"path\":\"");
    ASSERT_NE(path, std::string::npos) << lossless;
    const std::string volume = lossless.substr(path + 8, lossless.find('"', path + 8) - path - 8);
    ASSERT_TRUE(volume.ends_with(".vol")) << lossless;
    EXPECT_EQ(test::readFile(dir / "out" / volume),
              convert(dir / "original0", dir / "single", {"--mode", "volume"}).at("scan.vol"));
    const std::string& lossy = lines["2.25.702"];
    EXPECT_NE(lossy.find("\"status\":\"converted\""), std::string::npos) << lossy;
    EXPECT_NE(lossy.find("pixel data of a lossy compression"), std::string::npos) << lossy;
    const std::string& failed = lines["2.25.703"];
    EXPECT_NE(failed.find("\"files\":[],\"status\":\"failed\",\"reason\":\"cannot read slice "
                          "file: " +
                          broken.string() + " (a fragment of "),
              std::string::npos)
        << failed;
    EXPECT_NE(run.err.find("pelorin-convert: failed: "), std::string::npos) << run.err;
}

}  // namespace
}  // namespace pelorin
