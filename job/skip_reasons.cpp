/*
 * Groups the entries of a folder that did not become slices by the reason they failed, and puts
 * those reasons into words. One table holds the wording of each reason, and every text about a
 * reason is looked up there through wordingOf. The groups point into the series' own list of
 * skipped entries, so they are valid only while that list stays alive and unchanged. noSliceReason
 * builds on the grouping: it spells out the first group and only counts the rest.
 */
#include "job/skip_reasons.h"

#include <algorithm>
#include <array>

#include "dicom/dicom_parser.h"
#include "dicom/tag_text.h"
#include "dicom/transfer_syntax.h"
#include "job/file_names_text.h"
#include "platform/utf8_text.h"

namespace pelorin {

namespace {

using Kind = ReadFailureKind;

// How a reason is said of one entry and of several, and whether each entry's failure is worth
// naming (the element and offset where its file broke).
struct ReasonWording {
    Kind kind;
    const char* one;
    const char* many;
    bool namesWhere;
    SkipReasonWords brief;
};

// The order of the rows matters twice: it breaks ties between groups of equal size, and the last
// row is the wording for a kind that has no row. A new reason therefore goes above the last one.
constexpr std::array<ReasonWording, 12> kReasons = {{
    {Kind::kNotRegularFile,
     "entry is not a regular file (a folder, pipe or device)",
     "entries are not regular files (folders, pipes or devices)",
     false,
     {"not a regular file", "not regular files"}},
    {Kind::kCannotOpen,
     "file cannot be opened or read",
     "files cannot be opened or read",
     false,
     {"unreadable file", "unreadable files"}},
    {Kind::kNotDicom,
     "file is not DICOM",
     "files are not DICOM",
     false,
     {"not DICOM", "not DICOM"}},
    {Kind::kBigEndian,
     "file is big-endian DICOM",
     "files are big-endian DICOM",
     false,
     {"big-endian", "big-endian"}},
    {Kind::kDeflated,
     "file is deflated DICOM",
     "files are deflated DICOM",
     false,
     {"deflated", "deflated"}},
    {Kind::kNoPixelData,
     "file is DICOM without Pixel Data (7FE0,0010), such as a report",
     "files are DICOM without Pixel Data (7FE0,0010), such as reports",
     false,
     {"DICOM without pixel data", "DICOM without pixel data"}},
    {Kind::kTruncated,
     "file is cut short inside an element",
     "files are cut short inside an element",
     true,
     {"cut short", "cut short"}},
    {Kind::kLengthPastEnd,
     "file has a value length that runs past its end",
     "files have a value length that runs past their end",
     true,
     {"with a length past its end", "with a length past their end"}},
    {Kind::kSequenceDelimiter,
     "file has a Sequence Delimitation (FFFE,E0DD) of non-zero length",
     "files have a Sequence Delimitation (FFFE,E0DD) of non-zero length",
     true,
     {"with a broken Sequence Delimitation", "with a broken Sequence Delimitation"}},
    {Kind::kItemDelimiter,
     "file has an Item Delimitation (FFFE,E00D) of non-zero length",
     "files have an Item Delimitation (FFFE,E00D) of non-zero length",
     true,
     {"with a broken Item Delimitation", "with a broken Item Delimitation"}},
    {Kind::kTooDeep,
     "file nests sequences deeper than the reader follows",
     "files nest sequences deeper than the reader follows",
     true,
     {"nested too deep", "nested too deep"}},
    {Kind::kTagReadError,
     "file has a broken element structure",
     "files have a broken element structure",
     true,
     {"with a broken element structure", "with a broken element structure"}},
}};

// Returns a reference to the row itself, not a copy, because placeOf works out the row's index
// from its address.
const ReasonWording& wordingOf(Kind kind) {
    const auto at = std::find_if(kReasons.begin(), kReasons.end(),
                                 [kind](const ReasonWording& w) { return w.kind == kind; });
    return at != kReasons.end() ? *at : kReasons.back();
}

std::size_t placeOf(Kind kind) {
    // Distance from the start of the table: 0 for kNotRegularFile, 11 for kTagReadError and also
    // for a kind without a row.
    return static_cast<std::size_t>(&wordingOf(kind) - kReasons.data());
}

// Where the file broke: "at offset 4711 in element (0028,0010)".
std::string whereOf(const ReadFailure& reason) {
    std::string text = "at offset " + std::to_string(reason.offset);
    // Group and element both 0 are taken as no element to name, and the text then ends after the
    // offset.
    if (reason.group != 0 || reason.element != 0) {
        text += " in element " + tagText(reason.group, reason.element);
    }
    return text;
}

std::string nameOf(const SkippedEntry& entry) {
    return utf8Text(entry.path.filename().native());
}

}  // namespace

std::vector<SkipReasonGroup> groupSkippedEntries(const DicomSeries& series) {
    std::vector<SkipReasonGroup> groups;
    for (const SkippedEntry& entry : series.skipped) {
        // Takes the kind of the row found, not the entry's own, so that kinds without a row join
        // the last row's group instead of forming several groups with the same wording.
        const Kind kind = wordingOf(entry.reason.kind).kind;
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [kind](const SkipReasonGroup& g) { return g.kind == kind; });
        if (group == groups.end()) {
            groups.push_back({kind, {}});
            // push_back may move the vector's storage, which invalidates the iterator, so it is
            // set again from the new end.
            group = groups.end() - 1;
        }
        group->entries.push_back(&entry);
    }
    // Sizes 3 for kNotDicom, 5 for kTruncated and 3 for kCannotOpen come out as kTruncated,
    // kCannotOpen, kNotDicom. No two groups share a row, so ties are always settled and an
    // unstable sort gives a fixed order.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) {
        return a.entries.size() != b.entries.size() ? a.entries.size() > b.entries.size()
                                                    : placeOf(a.kind) < placeOf(b.kind);
    });
    return groups;
}

std::string skipReasonCount(const SkipReasonGroup& group) {
    const ReasonWording& wording = wordingOf(group.kind);
    const std::size_t count = group.entries.size();
    std::string text = std::to_string(count) + " " + (count == 1 ? wording.one : wording.many);
    // The pointer is null for a kind that is not tied to a transfer syntax, and the text then
    // stays without this part.
    if (const TransferSyntax* syntax = transferSyntaxRefusedAs(group.kind)) {
        text += " (transfer syntax " + std::string(syntax->uid) + "), which is not supported";
    }
    if (group.kind == Kind::kTooDeep) {
        text += " (" + std::to_string(kMaxSequenceDepth) + " levels)";
    }
    return text;
}

SkipReasonWords briefSkipReason(ReadFailureKind kind) {
    return wordingOf(kind).brief;
}

std::string skippedEntryText(const SkippedEntry& entry) {
    std::string text = nameOf(entry);
    if (wordingOf(entry.reason.kind).namesWhere) {
        text += " (" + whereOf(entry.reason) + ")";
    }
    return text;
}

std::string noSliceReason(const DicomSeries& series) {
    // Tested first, as an empty folder also has no groups and would otherwise get no explanation.
    if (series.filePaths.empty()) {
        return "(the folder is empty)";
    }
    const auto groups = groupSkippedEntries(series);
    // Files were listed but none was recorded as skipped, so there is no reason to give; front()
    // below also needs at least one group.
    if (groups.empty()) {
        return {};
    }
    std::string text = "(" + skipReasonCount(groups.front());
    // With 12 big-endian files and 1 that is not DICOM, 13 - 12 leaves 1, said as "1 other entry".
    const std::size_t others = series.skipped.size() - groups.front().entries.size();
    if (others != 0) {
        text += "; " + std::to_string(others) + (others == 1 ? " other entry" : " other entries") +
                " skipped for other reasons: --info lists them";
    }
    return text + ")";
}

}  // namespace pelorin
