// Lines of the batch's manifest: one JSON object per series, keys in a fixed order, texts
// escaped as JSON needs and nothing that differs between runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/manifest_line.h"

namespace pelorin::cli {
namespace {

// The whole line is compared, its line break included, since the order of the keys is part of what
// is promised. The entry sets no status, so "converted" is the default.
TEST(ManifestLine, HoldsTheKeysInTheirOrder) {
    ManifestEntry entry;
    entry.seriesUid = "1.2.3.4";
    entry.studyUid = "1.2.3";
    entry.seriesNumber = 7;
    entry.modality = "CT";
    entry.description = "Thorax \"fine\"";
    entry.slices = 120;
    entry.sources = {"P-1/study-1/series-7", "P-1/study-1/series-7-b"};
    entry.files = {{"20240102_7_CT_0123456789ab.vol", 3932160},
                   {"20240102_7_CT_0123456789ab.vif", 48}};
    entry.warnings = {"slices of other sizes", "z rises"};
    EXPECT_EQ(manifestLine(entry),
              "{\"series_uid\":\"1.2.3.4\",\"study_uid\":\"1.2.3\",\"series_number\":7,"
              "\"modality\":\"CT\",\"description\":\"Thorax \\\"fine\\\"\",\"slices\":120,"
              "\"sources\":[\"P-1/study-1/series-7\",\"P-1/study-1/series-7-b\"],"
              "\"files\":[{\"path\":\"20240102_7_CT_0123456789ab.vol\",\"bytes\":3932160},"
              "{\"path\":\"20240102_7_CT_0123456789ab.vif\",\"bytes\":48}],"
              "\"status\":\"converted\",\"reason\":\"\","
              "\"warnings\":[\"slices of other sizes\",\"z rises\"]}\n");

    // An entry with almost nothing set still has all these keys: empty texts and lists, and null
    // for a series number that is not known, which keeps it apart from a number 0.
    ManifestEntry skipped;
    skipped.status = ManifestStatus::kSkipped;
    skipped.reason = "compressed pixel data";
    EXPECT_EQ(manifestLine(skipped),
              "{\"series_uid\":\"\",\"study_uid\":\"\",\"series_number\":null,\"modality\":\"\","
              "\"description\":\"\",\"slices\":0,\"sources\":[],\"files\":[],"
              "\"status\":\"skipped\",\"reason\":\"compressed pixel data\",\"warnings\":[]}\n");
    skipped.status = ManifestStatus::kFailed;
    // The commas on both sides make sure that the whole key and value are matched, not a piece of
    // some text.
    EXPECT_NE(manifestLine(skipped).find(",\"status\":\"failed\","), std::string::npos);

    // One orientation of a series: its label and normal after the slices, the normal's parts of
    // six decimals without a sign on a zero.
    ManifestEntry part;
    part.orientation = "axial-2";
    // The first part must lose its sign. The second rounds to -0.342020 and drops its last zero;
    // the third rounds up to 0.939693, and the 1e-17 added to it is too small to change a double
    // of this size.
    part.normal = {-0.0, -0.3420201433256687, 0.9396926207859084 + 1e-17};
    // The two keys are looked for together with their neighbours, which fixes their place; the
    // entries above, which set neither, have no such keys in their lines.
    EXPECT_NE(manifestLine(part).find(
                  ",\"slices\":0,\"orientation\":\"axial-2\",\"normal\":[0,-0.34202,0.939693],"
                  "\"sources\":[],"),
              std::string::npos)
        << manifestLine(part);
}

TEST(JsonString, EscapesWhatJsonNeedsAndPassesUtf8Through) {
    struct Case {
        std::string text;
        std::string json;
    };
    // The control characters are given with a length because the text starts with a zero byte,
    // which would end it otherwise. Bytes that are not UTF-8 become one replacement character
    // each: the "t" between two stray bytes stays, and the three bytes of a surrogate give three.
    const Case cases[] = {
        {"", "\"\""},
        {"plain / text", "\"plain / text\""},
        {"q\"b\\s", "\"q\\\"b\\\\s\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"\xe8\x83\xb8\xe9\x83\xa8 \xf0\x9f\x98\x80",
         "\"\xe8\x83\xb8\xe9\x83\xa8 \xf0\x9f\x98\x80\""},
        {"\xe2\x80\xa8\xe2\x80\xa9", "\"\\u2028\\u2029\""},
        {"latin-1 \xe9t\xe9", "\"latin-1 \xef\xbf\xbdt\xef\xbf\xbd\""},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate is no UTF-8
    };
    for (const Case& c : cases) {
        // PrintToString shows control characters as escapes, so a failing case can be read in the
        // output.
        EXPECT_EQ(jsonString(c.text), c.json) << testing::PrintToString(c.text);
    }
}

TEST(ManifestPath, NamesFoldersWithSlashesAndShardsInTheFileName) {
    // The path is joined by the platform's own separator, so this holds the slashes fixed where
    // that separator is another.
    EXPECT_EQ(manifestPath(std::filesystem::path("P-1") / "study" / "series"), "P-1/study/series");
    EXPECT_EQ(manifestPath(std::filesystem::path(u8"\u80f8\u90e8")), "\xe8\x83\xb8\xe9\x83\xa8");
    // A run of one shard has no shard in its file name; otherwise the number appears as given, 2
    // of 4, without counting from one.
    EXPECT_EQ(manifestFileName(std::nullopt, 1), "pelorin-manifest.jsonl");
    EXPECT_EQ(manifestFileName(2, 4), "pelorin-manifest.2-of-4.jsonl");
}

}  // namespace
}  // namespace pelorin::cli
