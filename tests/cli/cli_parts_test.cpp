// The converter's parts that need no folder: its command line, progress bar and summary.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/conversion_summary.h"
#include "cli/convert_options.h"
#include "cli/progress_bar.h"
#include "output/output_names.h"

namespace pelorin::cli {
namespace {

// A folder text with its trailing separator spelt '/': the converter adds the system's own
// separator, and on Windows both end a folder.
NativeText withSlashAtTheEnd(NativeText text) {
    // The empty check comes first because back() on an empty text is undefined. Where the
    // preferred separator is already '/', the assignment changes nothing; on Windows it turns a
    // final '\' into '/', so "in/" serves as the expected text on both.
    if (!text.empty() && text.back() == std::filesystem::path::preferred_separator) {
        text.back() = '/';
    }
    return text;
}

// Puts a program name in front, as argv has it, so a test lists only what a user types after it.
ConvertCommand parse(const std::vector<const char*>& arguments) {
    std::vector<NativeText> native = {nativeFromAscii("pelorin-convert")};
    for (const char* argument : arguments) {
        native.push_back(nativeFromAscii(argument));
    }
    return parseConvertCommand(native);
}

TEST(ConvertCommandLine, ReadsModeFoldersAndActions) {
    // The mode, folder and base of a row are compared for Convert and Info only; in the Help,
    // Version and UsageError rows they are fillers.
    struct Case {
        std::vector<const char*> arguments;
        ConvertAction action;
        ConversionMode mode;
        const char* folder;
        const char* base;
    };
    // A mode is taken by name or number, after a space or '=', before or after the folders. "--"
    // ends the options, so "-in" becomes a folder. Help and Version win over what would otherwise
    // be wrong, such as the three stray words after --version, while a mode without folders is a
    // usage error.
    const Case cases[] = {
        {{"in", "out/scan"}, ConvertAction::Convert, kMultiRaw, "in/", "out/scan"},
        {{"in/", "out/"}, ConvertAction::Convert, kMultiRaw, "in/", "out/"},
        {{"--mode", "volume", "in", "b"}, ConvertAction::Convert, kSingleVolume, "in/", "b"},
        {{"--mode=filled", "in", "b"}, ConvertAction::Convert, kFilledVolume, "in/", "b"},
        {{"in", "b", "--mode", "3"}, ConvertAction::Convert, kRunVolumes, "in/", "b"},
        {{"--", "-in", "b"}, ConvertAction::Convert, kMultiRaw, "-in/", "b"},
        {{"--info", "in"}, ConvertAction::Info, kMultiRaw, "in/", ""},
        {{"--info", "--help"}, ConvertAction::Help, kMultiRaw, "", ""},
        {{"--version", "x", "y", "z"}, ConvertAction::Version, kMultiRaw, "", ""},
        {{"--help", "--version"}, ConvertAction::Help, kMultiRaw, "", ""},
        {{"--mode", "2"}, ConvertAction::UsageError, kMultiRaw, "", ""},
    };
    for (const Case& c : cases) {
        const ConvertCommand command = parse(c.arguments);
        EXPECT_EQ(command.action, c.action) << c.arguments[0];
        if (c.action == ConvertAction::Convert || c.action == ConvertAction::Info) {
            EXPECT_EQ(command.mode, c.mode) << c.arguments[0];
            // Building the text from a pair of pointers converts it character by character, which
            // works even where NativeText does not hold char; the table's folders must therefore
            // stay plain ASCII.
            EXPECT_TRUE(withSlashAtTheEnd(command.inputFolder) ==
                        NativeText(c.folder, c.folder + std::strlen(c.folder)))
                << c.folder;
            EXPECT_TRUE(command.outputBase == NativeText(c.base, c.base + std::strlen(c.base)))
                << c.base;
        }
    }
}

TEST(ConvertCommandLine, ReadsTheFlags) {
    const ConvertCommand plain = parse({"in", "b"});
    EXPECT_FALSE(plain.quiet || plain.verbose || plain.asStored);
    const ConvertCommand all = parse({"--verbose", "--as-stored", "--quiet", "in", "b"});
    EXPECT_EQ(all.action, ConvertAction::Convert) << all.error;
    // Quiet and verbose are accepted together, and neither clears the other at this stage.
    EXPECT_TRUE(all.quiet && all.verbose && all.asStored);
    EXPECT_TRUE(parse({"--info", "--verbose", "in"}).verbose);
    // A flag takes no value, so '=' after it is refused, unlike in --mode=filled.
    EXPECT_EQ(parse({"--as-stored=yes", "in", "b"}).action, ConvertAction::UsageError);
}

TEST(ConvertCommandLine, ReadsABatchAndAnIndex) {
    // --force stands right before the folders to show that it does not swallow "tree" as its
    // value.
    const ConvertCommand batch =
        parse({"--batch", "--mode", "runs", "--name", "{patient_id}/{series_uid}", "--shard", "3/8",
               "--index", "tree.index", "--force", "tree", "out"});
    ASSERT_EQ(batch.action, ConvertAction::Batch) << batch.error;
    EXPECT_EQ(batch.mode, kRunVolumes);
    EXPECT_TRUE(batch.root == nativeFromAscii("tree"));
    EXPECT_TRUE(batch.outputFolder == nativeFromAscii("out"));
    EXPECT_EQ(batch.namePattern, "{patient_id}/{series_uid}");
    // Stops the test here if no shard was read, since the next lines dereference it.
    ASSERT_TRUE(batch.shard);
    // The index is kept as typed: 3/8 gives 3, not a zero-based 2.
    EXPECT_EQ(batch.shard->index, 3u);
    EXPECT_EQ(batch.shard->count, 8u);
    EXPECT_EQ(batch.indexFile, std::filesystem::path("tree.index"));
    EXPECT_TRUE(batch.force);

    const ConvertCommand plain = parse({"--batch", "tree", "out"});
    EXPECT_EQ(plain.namePattern, kDefaultNamePattern);
    EXPECT_FALSE(plain.shard || plain.indexFile || plain.force);

    // Without --batch, --index is an action of its own and takes the root alone, with no output
    // folder.
    const ConvertCommand index = parse({"--index", "tree.index", "tree"});
    ASSERT_EQ(index.action, ConvertAction::Index) << index.error;
    EXPECT_TRUE(index.root == nativeFromAscii("tree"));
    EXPECT_EQ(index.indexFile, std::filesystem::path("tree.index"));
    // The help has to quote the default pattern literally, so the two must change together.
    EXPECT_NE(convertHelpText().find(std::string(kDefaultNamePattern)), std::string::npos);
}

TEST(ProgressBar, ShowsSlicesPercentAndThroughput) {
    // The arguments are slices done, total and seconds. With no time elapsed there is no rate to
    // divide out, so the throughput is left off.
    EXPECT_EQ(renderProgress(0, 120, 0), "[                              ] 0/120  0%");
    // Half of the 30 cells are filled, and 60 slices in 2 seconds give 30.0 slices/s.
    EXPECT_EQ(renderProgress(60, 120, 2),
              "[###############               ] 60/120  50%  30.0 slices/s");
    EXPECT_EQ(renderProgress(7, 7, 0.5),
              "[##############################] 7/7  100%  14.0 slices/s");
    // An empty job counts as complete, with a full bar, instead of dividing zero by zero.
    EXPECT_EQ(renderProgress(0, 0, 0), "[##############################] 0/0  100%");
}

// `count` files of `bytes` bytes each, named "scan0001.raw" and on.
WrittenFiles rawFiles(std::size_t count, std::uint64_t bytes) {
    // Only the records are made, nothing on disk, so the summary has to work from the recorded
    // paths and sizes.
    WrittenFiles files(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Slice numbers start at 1, hence i + 1.
        files[i].path = "out/scan" + rawSliceSuffix(i + 1);
        files[i].bytes = bytes;
    }
    return files;
}

TEST(Summary, TellsFilesBytesTimeAndNames) {
    // Seconds are rounded to three decimals, 0.0123 to 0.012, and names lose their folder.
    EXPECT_EQ(summaryLine(rawFiles(1, 91), 0.0123),
              "wrote 1 file (91 bytes, 91 B) in 0.012 s: scan0001.raw");
    // 120 x 524288 is 62914560 bytes, which divided by 1048576 gives 60.0 MiB.
    EXPECT_EQ(summaryLine(rawFiles(120, 524288), 1.5),
              "wrote 120 files (62914560 bytes, 60.0 MiB) in 1.500 s: scan0001.raw ... "
              "scan0120.raw");
    // Up to five files are all named, in the order written.
    WrittenFiles volume(2);
    volume[0].path = "out/scan.vol";
    volume[0].bytes = 688128;
    volume[1].path = "out/scan.vif";
    volume[1].bytes = 93;
    // 688128 + 93 is 688221 bytes; divided by 1024 that is 672.09, shown as 672.1 KiB.
    EXPECT_EQ(summaryLine(volume, 0.004),
              "wrote 2 files (688221 bytes, 672.1 KiB) in 0.004 s: scan.vol, scan.vif");
    EXPECT_EQ(summaryLine(rawFiles(5, 1), 0),
              "wrote 5 files (5 bytes, 5 B) in 0.000 s: scan0001.raw, scan0002.raw, scan0003.raw, "
              "scan0004.raw, scan0005.raw");
    // One file past the limit, the list shrinks to the first and last names.
    EXPECT_EQ(summaryLine(rawFiles(6, 1), 0),
              "wrote 6 files (6 bytes, 6 B) in 0.000 s: scan0001.raw ... scan0006.raw");
}

}  // namespace
}  // namespace pelorin::cli
