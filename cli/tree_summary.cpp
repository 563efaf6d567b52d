/*
 * Words the result of a tree scan as one sentence: files, folders, slices and series, then what
 * was left out and why. The reasons live in one table, kLeftOut, whose rows pair a wording with a
 * function that picks the count out of the scan's totals and, for some, a function that picks the
 * paths to name. treeSummary walks the table in order and passes over the rows that count zero.
 */
#include "cli/tree_summary.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "job/file_names_text.h"
#include "job/skip_reasons.h"

namespace pelorin::cli {

namespace {

using Kind = ReadFailureKind;

// One reason for leaving an entry out, as the summary words it, and its count.
struct LeftOut {
    SkipReasonWords words;
    // A plain function pointer, so that a row can take a walkSkip or notSlice instance or a lambda
    // without captures.
    std::uint64_t (*count)(const TreeScanCounts& counts);
    // The entries it names, where it names them.
    const std::vector<std::filesystem::path>* (*named)(const UnreadableEntries& entries) = nullptr;
};

template <TreeSkip why>
std::uint64_t walkSkip(const TreeScanCounts& c) {
    return c.walkSkips[static_cast<std::size_t>(why)];
}

template <Kind kind>
std::uint64_t notSlice(const TreeScanCounts& c) {
    return c.notSlices[static_cast<std::size_t>(kind)];
}

// The order of the rows is their order in the summary. The array size must match the rows: a spare
// slot would hold a null count, which treeSummary calls.
const std::array<LeftOut, 16> kLeftOut = {{
    {briefSkipReason(Kind::kNotDicom), notSlice<Kind::kNotDicom>},
    {briefSkipReason(Kind::kNoPixelData), notSlice<Kind::kNoPixelData>},
    {{"hidden", "hidden"}, walkSkip<TreeSkip::kHidden>},
    {{"DICOMDIR", "DICOMDIR"}, [](const TreeScanCounts& c) { return c.dicomDirectories; }},
    {{"folder reached twice", "folders reached twice"}, walkSkip<TreeSkip::kRepeatedFolder>},
    {briefSkipReason(Kind::kNotRegularFile),
     [](const TreeScanCounts& c) {
         // Both the walk and the reading of files count this reason, so 2 of one and 1 of the
         // other are told as 3.
         return walkSkip<TreeSkip::kNotRegular>(c) + notSlice<Kind::kNotRegularFile>(c);
     }},
    {{"unreadable folder", "unreadable folders"},
     walkSkip<TreeSkip::kUnreadableFolder>,
     [](const UnreadableEntries& e) { return &e.folders; }},
    {briefSkipReason(Kind::kCannotOpen), notSlice<Kind::kCannotOpen>,
     [](const UnreadableEntries& e) { return &e.files; }},
    {briefSkipReason(Kind::kBigEndian), notSlice<Kind::kBigEndian>},
    {briefSkipReason(Kind::kDeflated), notSlice<Kind::kDeflated>},
    {briefSkipReason(Kind::kTruncated), notSlice<Kind::kTruncated>},
    {briefSkipReason(Kind::kLengthPastEnd), notSlice<Kind::kLengthPastEnd>},
    {briefSkipReason(Kind::kSequenceDelimiter), notSlice<Kind::kSequenceDelimiter>},
    {briefSkipReason(Kind::kItemDelimiter), notSlice<Kind::kItemDelimiter>},
    {briefSkipReason(Kind::kTooDeep), notSlice<Kind::kTooDeep>},
    {briefSkipReason(Kind::kTagReadError), notSlice<Kind::kTagReadError>},
}};

}  // namespace

std::string treeSummary(const TreeScanCounts& counts, std::size_t seriesCount) {
    // With no entries to name, the counts stand without paths.
    return treeSummary(counts, seriesCount, {}, false);
}

std::string treeSummary(const TreeScanCounts& counts, std::size_t seriesCount,
                        const UnreadableEntries& unreadable, bool all) {
    std::string text = counted(counts.files, "file", "files") + " in " +
                       counted(counts.folders, "folder", "folders") + ", " +
                       counted(counts.slices, "slice", "slices") + " in " +
                       counted(seriesCount, "series", "series") + "; left out:";
    bool isAny = false;
    for (const LeftOut& reason : kLeftOut) {
        const std::uint64_t n = reason.count(counts);
        if (n != 0) {
            text += std::string(isAny ? ", " : " ") + std::to_string(n) + " " +
                    (n == 1 ? reason.words.one : reason.words.many);
            // The function returns a pointer into `unreadable`, so no list is copied to test it; a
            // row whose list is empty shows its count alone.
            if (reason.named != nullptr && !reason.named(unreadable)->empty()) {
                text += " (" + pathList(*reason.named(unreadable), all) + ")";
            }
            isAny = true;
        }
    }
    return isAny ? text : text + " none";
}

}  // namespace pelorin::cli
