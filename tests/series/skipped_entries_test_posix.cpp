// The entries of a folder that do not become slices, each kept with why: no regular file, no
// DICOM file, or a DICOM file that fails at a header, named by its kind, tag and offset.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

#include "dicom/dicom_parser.h"
#include "platform/list_directory.h"
#include "sample/sample_series.h"
#include "series/series_loading.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_forms.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::DicomBuilder;
using Kind = ReadFailureKind;

// Two positions of 4 rows by 3 columns: these give the two good slices that every expectation
// counts around, and the bytes that the cut case shortens.
sample::SeriesOptions smallSeries() {
    sample::SeriesOptions options;
    options.positions = 2;
    options.rows = 4;
    options.columns = 3;
    return options;
}

// Turns all four parts of a reason into one string, so that two reasons compare with a plain
// EXPECT_EQ and a mismatch prints the kind, tag and offset.
std::string describe(const ReadFailure& reason) {
    char text[64];
    std::snprintf(text, sizeof text, "kind %d (%04X,%04X) at %llu", static_cast<int>(reason.kind),
                  reason.group, reason.element, static_cast<unsigned long long>(reason.offset));
    return text;
}

struct SkippedCase {
    const char* name;
    // Makes the entry `file` and returns why the loader must skip it.
    std::function<ReadFailure(const fs::path& file)> make;
};

// Returns the reason untouched, so a case can write its file and give its expectation in one
// statement. Offsets taken from the builder must be read at the right moment by the caller, as
// nothing here adjusts them.
ReadFailure written(const fs::path& file, const DicomBuilder& b, ReadFailure reason) {
    b.writeTo(file);
    return reason;
}

const SkippedCase kSkippedCases[] = {
    {"folder",
     [](const fs::path& f) {
         fs::create_directory(f);
         return ReadFailure{Kind::kNotRegularFile};
     }},
    {"pipe",
     [](const fs::path& f) {
         EXPECT_EQ(mkfifo(f.c_str(), 0644), 0);
         return ReadFailure{Kind::kNotRegularFile};
     }},
    {"text file",
     [](const fs::path& f) {
         test::writeFile(f, "patient list\r\nnobody\r\n");
         // The first four bytes, "pati", read as a little-endian tag: 0x70 0x61 gives group 6170
         // and 0x74 0x69 gives element 6974, at offset 0.
         return ReadFailure{Kind::kNotDicom, 0x6170, 0x6974, 0};
     }},
    {"report without Pixel Data",
     [](const fs::path& f) {
         DicomBuilder b;
         test::typicalAttributes(test::fileMeta(b.preamble()), true);
         // Nothing in the file is malformed, so the lack of Pixel Data shows only at the end: the
         // offset is the file's size and the tag stays zero.
         return written(f, b, {Kind::kNoPixelData, 0, 0, b.size()});
     }},
    {"slice cut inside a header",
     [](const fs::path& f) {
         const auto options = smallSeries();
         const std::string bytes = sample::sliceFile(options, sample::seriesSlices(options)[0]);
         const std::size_t rows = bytes.find(test::u16(0x0028) + test::u16(0x0010) + "US");
         // Keeps the four tag bytes and one letter of the "US" after them. The expected offset is
         // where that header starts, not where the file ends, five bytes later.
         test::writeFile(f, bytes.substr(0, rows + 5));
         return ReadFailure{Kind::kTruncated, 0x0028, 0x0010, rows};
     }},
    {"lying length",
     [](const fs::path& f) {
         DicomBuilder b;
         test::fileMeta(b.preamble());
         // Taken before the header is appended, so that it is the offset of the lying element
         // itself.
         const std::uint64_t at = b.size();
         b.explicitHeader(0x0009, 0x1001, "OB", 0x40000000u);
         // The rest is a complete image, 4 x 3 pixels of 16 bits in 24 bytes, which leaves the
         // length as the one thing to fail on.
         test::geometry(b, 4, 3, 16).explicitElement(0x7FE0, 0x0010, "OW", std::string(24, 'p'));
         return written(f, b, {Kind::kLengthPastEnd, 0x0009, 0x1001, at});
     }},
    {"sequences nested too deep",
     [](const fs::path& f) {
         DicomBuilder b;
         b.preamble();
         std::uint64_t tooDeep = 0;
         // Opens one sequence more than kMaxSequenceDepth. tooDeep is overwritten on each pass and
         // ends as the offset of the last, the first header past the limit.
         for (int i = 0; i <= kMaxSequenceDepth; ++i) {
             tooDeep = b.size();
             b.explicitHeader(0x0040, 0xA730, "SQ", kUndefinedLength).itemUndefined();
         }
         return written(f, b, {Kind::kTooDeep, 0x0040, 0xA730, tooDeep});
     }},
};

TEST(SkippedEntries, EachIsKeptWithWhyInListingOrder) {
    test::TempDir dir;
    const fs::path in = dir / "in";
    sample::writeSeries(in, smallSeries());
    std::map<std::string, std::string> expected;
    for (const SkippedCase& c : kSkippedCases) {
        expected[c.name] = describe(c.make(in / c.name));
    }
    // In a child with a time limit: a loader that opened the pipe would wait for ever.
    test::expectPassesInChild([&] {
        DicomSeries series;
        listDirectory(in.string() + "/", nativeFromAscii("*.*"), series.filePaths);
        loadSeries(series);
        EXPECT_EQ(series.slices.size(), 2u);
        std::map<std::string, std::string> skipped;
        std::size_t listed = 0;
        for (const SkippedEntry& entry : series.skipped) {
            skipped[entry.path.filename().string()] = describe(entry.reason);
            // The search only moves forward through the listing. Entries listed at 2 and then 5
            // are both found; 5 and then 2 would run off the end and fail below.
            while (listed < series.filePaths.size() && series.filePaths[listed] != entry.path) {
                ++listed;
            }
            EXPECT_LT(listed, series.filePaths.size()) << entry.path << " out of listing order";
        }
        // Comparing whole maps also catches an entry that was not reported and a good slice that
        // was.
        EXPECT_EQ(skipped, expected);
    });
}

TEST(SkippedEntries, AFileThatMayNotBeReadIsUnreadable) {
    // Root reads a file of mode 000 all the same: the loading runs as user 65534 then.
    test::TempDir dir;
    auto options = smallSeries();
    options.shuffledNames = false;
    const auto slices = sample::writeSeries(dir / "in", options);
    fs::permissions(slices[1], fs::perms::none);
    test::expectPassesInChild(
        [&] {
            DicomSeries series;
            series.filePaths = slices;
            loadSeries(series);
            EXPECT_EQ(series.slices.size(), 1u);
            // Must stop here on a wrong count, since the next lines index the first entry.
            ASSERT_EQ(series.skipped.size(), 1u);
            EXPECT_EQ(series.skipped[0].path, slices[1]);
            EXPECT_EQ(describe(series.skipped[0].reason), describe(ReadFailure{Kind::kCannotOpen}));
        },
        {.dropRoot = true});
}

}  // namespace
}  // namespace pelorin
