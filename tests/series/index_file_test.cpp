// The index file: a catalogue written by one run and read by another, every path and text
// surviving whatever bytes it holds, and broken or foreign files refused with a reason.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "dicom/image_kinds.h"
#include "sample/sample_series.h"
#include "series/index_file.h"
#include "series/uid_hash.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_catalogue.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

// Compares the series by position, so their order and that of their slices count too, but not the
// catalogues' roots. The first assertion leaves this function when the numbers differ, before an
// index could run past the shorter list; the calling test goes on.
void expectSameSeries(const SeriesCatalogue& read, const SeriesCatalogue& written) {
    ASSERT_EQ(read.series().size(), written.series().size());
    EXPECT_EQ(read.sliceCount(), written.sliceCount());
    for (std::size_t i = 0; i < read.series().size(); ++i) {
        const CataloguedSeries& a = read.series()[i];
        const CataloguedSeries& b = written.series()[i];
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.facts, b.facts) << a.key;
        EXPECT_EQ(a.folders, b.folders) << a.key;
        EXPECT_EQ(a.slices, b.slices) << a.key;
    }
}

// Writes the catalogue's index, reads it back whole and gives the index's text.
std::string writeAndReadBack(const test::TempDir& dir, const SeriesCatalogue& written) {
    test::writeIndex(dir / "index", written, {});
    // The tests that call this never create the tree folder: an index can be read without the
    // files it lists.
    SeriesCatalogue read(dir / "tree");
    readIndexFile(dir / "index", read);
    expectSameSeries(read, written);
    return test::readFile(dir / "index");
}

// The line of the index's text that holds the slice at the path.
std::string lineOf(const std::string& text, const std::string& path) {
    // Begins at the tab before the path, so the line's kind and its series number are left out of
    // the result. The path must stand in the index unescaped; if it is not found, substr throws
    // out_of_range.
    const std::size_t at = text.find("\t" + path + "\t");
    return text.substr(at, text.find('\n', at) - at);
}

// The text with the line's last field replaced by the tail.
std::string withLastField(std::string text, const std::string& line, const std::string& tail) {
    // The tail brings its own tab: a line ending in "\tkinds=1" ends in kinds=0 with the tail
    // "\tkinds=0", and with an empty tail it loses the field together with its tab.
    text.replace(text.find(line), line.size(), line.substr(0, line.rfind('\t')) + tail);
    return text;
}

void expectRefused(const test::TempDir& dir, const std::string& text,
                   const std::string& what = {}) {
    test::writeFile(dir / "broken", text);
    SeriesCatalogue refused(dir / "tree");
    EXPECT_THROW(readIndexFile(dir / "broken", refused), IndexFileError) << what;
}

// Records whose every field is at an edge of what it holds, with texts of every awkward byte.
SeriesCatalogue hostileCatalogue(const fs::path& root) {
    SeriesCatalogue catalogue(root);
    SeriesFacts facts;
    // The length is given because the text ends in a zero byte, which a plain C string would drop.
    facts.seriesInstanceUid = std::string("1.2.3\0", 6);
    facts.studyInstanceUid = "1.2";
    // Tab and newline separate the index's fields and lines, and % begins an escape there, so the
    // "%20" in this text must come back as three characters and not as a space.
    facts.patientId = "tab\there\nline%20 100%";
    facts.studyDate = "2024/01/02";
    facts.modality = "CT";
    facts.seriesDescription = std::string("\0\x01\x7f\x80\xff \xe8\x83\xb8", 9);
    facts.specificCharacterSet = "ISO_IR 192";
    facts.seriesNumber = std::numeric_limits<std::int32_t>::min();
    facts.presentFlags = ~std::uint64_t{0};
    SliceRecord record;
    record.relativePath = (fs::path("study 1") / "se%ries\t\n\r" / "IM \x01\xe3\x82\xb7").native();
    record.imagePosition = {-0.0, 1e-300, -std::numeric_limits<double>::infinity()};
    record.pixelSpacing = {0.1, std::numeric_limits<double>::max()};
    record.sliceThickness = 1.25;
    record.spacingBetweenSlices = std::numeric_limits<double>::denorm_min();
    record.sliceLocation = -1234.5678;
    record.rescaleIntercept = -1024;
    record.rescaleSlope = 0.000244140625;
    // The largest unsigned 64-bit number, which a signed one cannot hold; the modification time
    // below is the smallest signed one.
    record.pixelDataOffset = std::numeric_limits<std::uint64_t>::max();
    record.fileSize = 1;
    record.modifiedNanoseconds = std::numeric_limits<std::int64_t>::min();
    record.presentFlags = 0x8000000000000001ull;
    record.instanceNumber = std::numeric_limits<std::int32_t>::max();
    record.pixelDataLength = 0xFFFFFFFFu;
    record.rows = 65535;
    record.samplesPerPixel = 3;
    record.isPixelDataEncapsulated = true;
    catalogue.add(record, facts);
    // The facts are the same, so this record joins the first series although it lies in another
    // folder: one series, two slices, two folders.
    record.relativePath = (fs::path("plain") / "IM2").native();
    record.instanceNumber = 2;
    catalogue.add(record, facts);
    // Without a series UID the record goes to a second series, which makes two series and three
    // slices in all, the numbers the end line must carry.
    facts.seriesInstanceUid.clear();  // a series of its folder
    catalogue.add(record, facts);
    return catalogue;
}

TEST(IndexFile, ReadsBackEveryFieldAndByte) {
    test::TempDir dir;
    const SeriesCatalogue written = hostileCatalogue(dir / "tree");
    // A count of 0 must come back like the others, and a count's name needs escapes just as a path
    // does.
    const std::vector<IndexCount> counts = {{"hidden", 3}, {"not DICOM", 0}, {"odd name\t%", 7}};
    test::writeIndex(dir / "index", written, counts);
    SeriesCatalogue read(dir / "tree");
    const IndexContents contents = readIndexFile(dir / "index", read);
    EXPECT_EQ(contents.root, dir / "tree");
    EXPECT_EQ(contents.counts, counts);
    expectSameSeries(read, written);
    EXPECT_EQ(read.series().size(), 2u);
    // One line per record, no byte of a text bare where it would break a line or a field.
    const std::string text = test::readFile(dir / "index");
    EXPECT_TRUE(text.starts_with("pelorin-index\t1\nroot\t")) << text;
    EXPECT_TRUE(text.ends_with("\nend\t2\t3\n")) << text;
    // Eleven lines: version and root, two series, three slices, three counts and the end line. A
    // newline left bare in the patient ID or a path would add one.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 2 + 3 + 3 + 1);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(IndexFile, CarriesATreesCatalogueToARunThatFindsTheTreeElsewhere) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 4;
    options.rows = options.columns = 4;
    sample::writeTree(dir / "tree", 7, options);
    const SeriesCatalogue written = test::catalogueTree(dir / "tree");
    test::writeIndex(dir / "index", written, {});
    // The tree moves after its index is written, so the reading catalogue is given the new root
    // while the index still names the old one.
    fs::rename(dir / "tree", dir / "moved");
    SeriesCatalogue read(dir / "moved");
    EXPECT_EQ(readIndexFile(dir / "index", read).root, dir / "tree");
    expectSameSeries(read, written);
    const DicomSeries series = test::cataloguedSeries(read, 0);
    ASSERT_FALSE(series.slices.empty());
    // Records keep relative paths, so the file's path is joined from the reading catalogue's root;
    // the next check shows that it leads to a file.
    EXPECT_EQ(series.slices[0]->filePath(), dir / "moved" / read.series()[0].slices[0].relative());
    EXPECT_TRUE(fs::exists(series.slices[0]->filePath()));
}

TEST(IndexFile, AShardReadsOnlyItsSeries) {
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 2;
    options.rows = options.columns = 2;
    sample::writeTree(dir / "tree", 12, options);
    const SeriesCatalogue whole = test::catalogueTree(dir / "tree");
    test::writeIndex(dir / "index", whole, {});
    std::size_t series = 0;
    for (std::uint32_t shard = 0; shard < 3; ++shard) {
        SeriesCatalogue part(dir / "tree");
        // The filter gets a series' key and answers whether its slices go into the catalogue. All
        // three shards read the same index file, each into a catalogue of its own.
        const IndexContents contents = readIndexFile(
            dir / "index", part, [&](const std::string& key) { return shardOf(key, 3) == shard; });
        for (const auto& read : part.series()) {
            EXPECT_EQ(shardOf(read.key, 3), shard);
        }
        series += part.series().size();
        // Every series is listed all the same, with its facts and slices, in the index's order.
        ASSERT_EQ(contents.series.size(), whole.series().size());
        for (std::size_t i = 0; i < whole.series().size(); ++i) {
            EXPECT_EQ(contents.series[i].key, whole.series()[i].key);
            EXPECT_EQ(contents.series[i].facts, whole.series()[i].facts);
            // The summary holds the number of slices, not the slices, so a shard knows the size
            // even of a series it did not read.
            EXPECT_EQ(contents.series[i].slices, whole.series()[i].slices.size());
        }
    }
    // Each series was found in the shard its key belongs to, and a key has one shard, so a sum
    // equal to the whole means that none was left out or read twice.
    EXPECT_EQ(series, whole.series().size());
}

TEST(IndexFile, ARunStoppedWhileWritingLeavesNoIndex) {
    test::TempDir dir;
    const SeriesCatalogue catalogue = hostileCatalogue(dir / "tree");
    {
        // The block ends the writer's life before anything completes the index, as a stopped run
        // would; the partial file has to go with the writer.
        IndexWriter writer(dir / "index", catalogue.root());
        writer.add(catalogue.series()[0].slices[0], catalogue.series()[0].facts);
        // Shows that there was a partial file; without this, the checks below would also pass for
        // a writer that wrote nothing.
        EXPECT_TRUE(fs::exists(dir / "index.partial"));
    }
    EXPECT_FALSE(fs::exists(dir / "index"));
    EXPECT_FALSE(fs::exists(dir / "index.partial"));
}

TEST(IndexFile, RefusesFilesThatAreNoWholeIndexOfItsVersion) {
    test::TempDir dir;
    test::writeIndex(dir / "good", hostileCatalogue(dir / "tree"), {{"hidden", 1}});
    const std::string good = test::readFile(dir / "good");
    const auto lines = [&] {
        std::vector<std::string> split;
        std::size_t from = 0;
        // Each line ends with a newline, so the last step sets from to the length of the text and
        // the loop ends without an empty last line. A text without a final newline would start
        // over: end would be npos, and end + 1 is 0.
        while (from < good.size()) {
            const std::size_t end = good.find('\n', from);
            split.push_back(good.substr(from, end - from));
            from = end + 1;
        }
        return split;
    }();
    // The cases below use these positions as plain numbers, so an index laid out otherwise must
    // stop the test here.
    ASSERT_EQ(lines.size(), 9u);  // magic, root, series, slice, slice, series, slice, count, end
    const auto joined = [](std::vector<std::string> parts) {
        std::string text;
        for (const auto& part : parts) {
            text += part + "\n";
        }
        return text;
    };
    const auto replaced = [&](std::size_t line, const std::string& with) {
        auto changed = lines;
        changed[line] = with;
        return joined(changed);
    };
    // Line `line` with its field `index` (0 the line's kind) set to `value`, or dropped.
    const auto withField = [&](std::size_t line, std::size_t index,
                               const std::optional<std::string>& value) {
        std::vector<std::string> fields;
        for (std::size_t from = 0;;) {
            const std::size_t tab = lines[line].find('\t', from);
            fields.push_back(lines[line].substr(from, tab - from));
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        if (value) {
            fields.at(index) = *value;
        } else {
            fields.erase(fields.begin() + static_cast<std::ptrdiff_t>(index));
        }
        std::string text;
        for (const auto& f : fields) {
            // The first field is the line's kind and not empty, so each later field gets its tab,
            // even an empty one, as the case of the empty path needs.
            text += (text.empty() ? "" : "\t") + f;
        }
        return replaced(line, text);
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // a part of what()
    };
    const Case cases[] = {
        {"empty", "", "not a Pelorin index file: "},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "not a Pelorin index file: "},
        {"a DICOM file", std::string(128, '\0') + std::string("DICM\2\0\0\0", 8),
         "not a Pelorin index file: "},
        {"another version", replaced(0, "pelorin-index\t2"),
         ": version 2 is not one this program reads (it reads version 1)"},
        {"cut in a line", good.substr(0, good.size() - 3), ": cut short in its last line"},
        {"cut between lines", joined({lines.begin(), lines.end() - 1}),
         ": cut short (it has no end line)"},
        {"a field less", withField(3, 27, std::nullopt), ": line 4: a broken slice line"},
        {"a field more", replaced(2, lines[2] + "\t0"), ": line 3: a broken series line"},
        {"a broken escape", withField(3, 2, "x%G0"), ": line 4: a broken slice line"},
        {"a cut escape", withField(2, 4, "x%4"), ": line 3: a broken series line"},
        {"a bare space", replaced(7, "count\tbare space\t1"), ": line 8: a broken count line"},
        {"a number too large", withField(2, 11, "2147483648"), ": line 3: a broken series line"},
        {"a number that is no number", withField(6, 4, "1.5e"), ": line 7: a broken slice line"},
        {"a flag that is no flag", withField(6, 38, "2"), ": line 7: a broken slice line"},
        {"a slice of no series", withField(3, 1, "5"), ": line 4: a broken slice line"},
        {"a series out of turn", withField(5, 1, "7"), ": line 6: a broken series line"},
        {"an absolute path", withField(4, 2, "/etc/passwd"), ": line 5: a broken slice line"},
        {"an empty path", withField(4, 2, ""), ": line 5: a broken slice line"},
        {"a path out of the root", withField(4, 2, "a/../../x"), ": line 5: a broken slice line"},
        {"an unreadable entry of no kind", replaced(7, "unreadable\tpipe\ta/b"),
         ": line 8: a broken unreadable line"},
        {"an unreadable path out of the root", replaced(7, "unreadable\tfile\ta/../../x"),
         ": line 8: a broken unreadable line"},
        {"the counts of the end", replaced(8, "end\t2\t4"),
         ": line 9: the end line counts 2 series and 4 slices, the file holds 2 and 3"},
        {"after the end", good + "count\tx\t1\n", ": line 10: text after the end line"},
        {"no root", joined({lines[0], lines[2]}), ": line 2: the root line is missing"},
        {"a line of no kind", replaced(7, "hello\tworld"),
         ": line 8: a line of no kind an index holds"},
        {"a line without end", good.substr(0, 16) + std::string(1100 * 1024, 'x') + "\n",
         ": line 2 is longer than any line an index holds"},
    };
    for (const Case& c : cases) {
        test::writeFile(dir / "index", c.bytes);
        SeriesCatalogue catalogue(dir / "tree");
        try {
            readIndexFile(dir / "index", catalogue);
            // Reached when the read did not throw; the failure is recorded and the remaining cases
            // still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const IndexFileError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find((dir / "index").string()), std::string::npos) << what;
        }
    }
    try {
        SeriesCatalogue catalogue(dir / "tree");
        readIndexFile(dir / "missing", catalogue);
        ADD_FAILURE() << "a missing index was read";
    } catch (const IndexFileError& error) {
        // Comparing a C string with a std::string compares their text, so the whole message must
        // match here, not a part of it.
        EXPECT_EQ(error.what(), "cannot read index file: " + (dir / "missing").string());
    }
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// The records of the images of files of several: their frame fields at the edges of what they
// hold survive the index, a file of one image keeps the line it always had, and a reason the
// reader does not know breaks the line.
TEST(IndexFile, ReadsBackTheImagesOfFilesOfSeveral) {
    test::TempDir dir;
    SeriesCatalogue written(dir / "tree");
    SeriesFacts facts;
    facts.seriesInstanceUid = "2.25.5";
    SliceRecord single;
    single.relativePath = fs::path("single").native();
    written.add(single, facts);
    SliceRecord frame = single;
    frame.relativePath = fs::path("enhanced").native();
    FrameContent& content = frame.framePart.set().frame;
    content.frameNumber = std::numeric_limits<std::uint32_t>::max();
    content.stackId = 0x80000000u | 12345;
    content.inStackPosition = 7;
    content.temporalPositionIndex = 2;
    content.dimensionIndexValues = {1, 0xFFFFFFFFu, 0, 3};
    // The array has four places while the count says 255: the count is a number of its own and is
    // not taken from the values that fit.
    content.dimensionIndexCount = 255;
    // The in-stack position is 7 but its flag is left out, so the record holds a number that its
    // flags do not announce.
    content.present = FrameContent::kStackId | FrameContent::kTemporalPositionIndex;
    written.add(frame, facts);
    SliceRecord tile = single;
    tile.relativePath = fs::path("mosaic").native();
    tile.framePart.set().frame.frameNumber = 36;
    tile.framePart.set().rowStride = 0xFFFFFFFFu;
    written.add(tile, facts);
    SliceRecord unlisted = single;
    unlisted.unlistedFrames = UnlistedFrames::kFewerStored;
    written.add(unlisted, facts);
    const std::string text = writeAndReadBack(dir, written);
    const auto fieldsOf = [](const std::string& line) {
        // What lineOf gives starts with a tab, so the number of tabs is the number of fields from
        // the path on.
        return std::count(line.begin(), line.end(), '\t');
    };
    SeriesCatalogue alone(dir / "tree");
    alone.add(single, facts);
    test::writeIndex(dir / "alone", alone, {});
    EXPECT_NE(test::readFile(dir / "alone").find(lineOf(text, "single")), std::string::npos);
    // The members beyond a plain slice add up to 12: frame number, stack ID, in-stack position,
    // temporal position, four dimension index values, their count, the flags, the row stride and
    // the reason for unlisted frames.
    EXPECT_EQ(fieldsOf(lineOf(text, "enhanced")), fieldsOf(lineOf(text, "single")) + 12);

    expectRefused(dir, withLastField(text, lineOf(text, "enhanced"), "\t99"));
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// A record keeps the walk's warning counts up to 255 each, which is all a batch asks (whether a
// file counted one): a larger count, from a header or from an index written when records kept
// whole counts, reads as 255, and a count that is no whole number breaks its line.
TEST(IndexFile, ReadsTheWarningCountsAsARecordKeepsThem) {
    SliceHeader header("x");
    // A record has less room than a header, and large counts must stop at 255: keeping just the
    // low byte would turn 300 into 44, and 256 into 0, as if the file had no warning.
    header.decodeWarnings = {300, 7, 0, 65535};
    const SliceRecord fromHeader = sliceRecordOf(header, NativeText(), 0);
    SliceHeader back("x");
    setFieldsOf(fromHeader, SeriesFacts{}, back);
    EXPECT_EQ(back.decodeWarnings, (DecodeWarningCounts{255, 7, 0, 255}));

    test::TempDir dir;
    SeriesCatalogue written(dir / "tree");
    SeriesFacts facts;
    facts.seriesInstanceUid = "2.25.6";
    SliceRecord record;
    record.relativePath = fs::path("IM1").native();
    record.decodeWarnings = {3, 0, 0, 0};
    written.add(record, facts);
    test::writeIndex(dir / "index", written, {});
    const std::string text = test::readFile(dir / "index");
    // A first count other than 0 lets the four fields be found by their text. The assertion below
    // is needed because replace throws when given the position of a text that was not found.
    const std::string counts = "\t3\t0\t0\t0\t";
    ASSERT_NE(text.find(counts), std::string::npos) << text;
    const struct {
        const char* count;
        // Empty when the line must be refused. The largest unsigned 64-bit number still reads as
        // 255: a warning count too large is lowered, where a number too large in a series line
        // breaks that line.
        std::optional<std::uint32_t> read;
    } cases[] = {{"300", 255}, {"18446744073709551615", 255}, {"254", 254}, {"-1", std::nullopt}};
    for (const auto& c : cases) {
        std::string changed = text;
        changed.replace(changed.find(counts), counts.size(),
                        "\t" + std::string(c.count) + "\t0\t0\t0\t");
        test::writeFile(dir / "changed", changed);
        SeriesCatalogue read(dir / "tree");
        if (!c.read) {
            EXPECT_THROW(readIndexFile(dir / "changed", read), IndexFileError) << c.count;
            continue;
        }
        readIndexFile(dir / "changed", read);
        ASSERT_EQ(read.sliceCount(), 1u);
        EXPECT_EQ(std::uint32_t{read.series()[0].slices[0].decodeWarnings[0]}, *c.read) << c.count;
    }
}

// The kinds of a localizer, a derived or secondary image survive the index, alone and after the
// numbers of an image of a file of several; a line without them, as older indexes write every
// line, reads as none; a kinds field of no kinds breaks the line.
TEST(IndexFile, ReadsBackTheImageKindsAndNoneWhereALineHasNoField) {
    test::TempDir dir;
    SeriesCatalogue written(dir / "tree");
    SeriesFacts facts;
    facts.seriesInstanceUid = "2.25.6";
    SliceRecord plain;
    plain.relativePath = fs::path("plain").native();
    written.add(plain, facts);
    SliceRecord localizer = plain;
    localizer.relativePath = fs::path("localizer").native();
    localizer.imageKinds = image_kind::kLocalizer;
    written.add(localizer, facts);
    SliceRecord capture = plain;
    capture.relativePath = fs::path("capture").native();
    capture.imageKinds = image_kind::kAll;
    // Gives this record the fields of a frame, so that its kinds are written after them at the end
    // of a longer line.
    capture.framePart.set().frame.frameNumber = 2;
    written.add(capture, facts);
    const std::string text = writeAndReadBack(dir, written);
    EXPECT_EQ(lineOf(text, "plain").find("kinds"), std::string::npos);
    EXPECT_TRUE(lineOf(text, "localizer").ends_with("\tkinds=1")) << lineOf(text, "localizer");
    // 15 is 1 + 2 + 4 + 8, the four lowest bits together; the 16 tried below is the first value
    // beyond them.
    EXPECT_TRUE(lineOf(text, "capture").ends_with("\tkinds=15")) << lineOf(text, "capture");

    // The index of an earlier program: the localizer's line without its kinds.
    const std::string line = lineOf(text, "localizer");
    test::writeFile(dir / "older", withLastField(text, line, ""));
    SeriesCatalogue olderRead(dir / "tree");
    readIndexFile(dir / "older", olderRead);
    for (const SliceRecord& record : olderRead.series().front().slices) {
        // Just the localizer's line was changed: capture still carries kinds=15, while plain never
        // had the field and the localizer lost its own, so both read as 0.
        EXPECT_EQ(record.imageKinds,
                  record.relativePath == capture.relativePath ? image_kind::kAll : std::uint8_t{0});
    }

    // 0 is refused because a record of no kinds has no field at all; 16 is past 15, the next two
    // hold no number, and the last has a name the reader does not know.
    for (const char* field : {"kinds=0", "kinds=16", "kinds=", "kinds=x", "kind=1"}) {
        expectRefused(dir, withLastField(text, line, "\t" + std::string(field)), field);
    }
}

}  // namespace
}  // namespace pelorin

namespace pelorin {
namespace {

// The dimensions of slices, of a single-frame file and of an image of a file of several, at the
// edges of what they hold, survive the index as a named field after the frame's; a slice of none
// keeps its line, and a dimensions field out of its forms breaks the line.
TEST(IndexFile, ReadsBackTheDimensionsOfSlices) {
    test::TempDir dir;
    SeriesCatalogue written(dir / "tree");
    SeriesFacts facts;
    facts.seriesInstanceUid = "2.25.6";
    SliceRecord plain;
    plain.relativePath = fs::path("plain").native();
    written.add(plain, facts);
    SliceRecord single = plain;
    single.relativePath = fs::path("single").native();
    SliceDimensions& d = single.framePart.set().dimensions;
    d.temporalPositionIdentifier = std::numeric_limits<std::int32_t>::min();
    d.acquisitionNumber = std::numeric_limits<std::int32_t>::max();
    d.echoNumber = std::numeric_limits<std::int16_t>::min();
    d.bValue = 0.1f;
    d.triggerTime = -3.4028235e38f;
    d.temporalResolution = 1e-30f;
    d.gradientOrientation = {30000, -30000, 7};
    d.present = SliceDimensions::kAll;
    written.add(single, facts);
    SliceRecord frame = single;
    frame.relativePath = fs::path("enhanced").native();
    frame.framePart.set().frame.frameNumber = 3;
    frame.framePart.set().frame.temporalPositionIndex = 2;
    frame.framePart.set().dimensions.present = SliceDimensions::kBValue;
    written.add(frame, facts);
    const std::string text = writeAndReadBack(dir, written);
    EXPECT_EQ(lineOf(text, "plain").find("dims="), std::string::npos);
    // Ten numbers: the flags, 127 for seven of them, then six values and the three parts of the
    // gradient orientation. Floats get just the digits needed to read the same float back: 0.1,
    // although the float itself is nearer to 0.10000000149.
    EXPECT_EQ(lineOf(text, "single").substr(lineOf(text, "single").rfind('\t')),
              "\tdims=127,-2147483648,2147483647,-32768,0.1,-3.4028235e+38,1e-30,30000,-30000,7");

    // In turn: nine numbers instead of ten; a flag past 127; 32768, one more than a signed 16-bit
    // echo number holds; 30001, past the 30000 of the gradient above; a letter for a number; the
    // name of the kinds before dimension numbers; and the field given twice.
    for (const char* field :
         {"dims=127,1,2,3,4,5,6,7,8", "dims=128,1,2,3,4,5,6,7,8,9", "dims=1,1,2,32768,4,5,6,7,8,9",
          "dims=1,1,2,3,4,5,6,30001,8,9", "dims=1,1,2,3,x,5,6,7,8,9", "kinds=1,1,2,3,4,5,6,7,8,9",
          "dims=1,1,2,3,4,5,6,7,8,9\tdims=1,1,2,3,4,5,6,7,8,9"}) {
        expectRefused(dir, withLastField(text, lineOf(text, "single"), "\t" + std::string(field)),
                      field);
    }
}

}  // namespace
}  // namespace pelorin
