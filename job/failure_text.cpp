/*
 * Words a ConversionFailure, or a folder that gave no slice, as one line of UTF-8 text.
 * failureText finds the lead for the failure's kind in a table, lets that row's function supply
 * what follows the colon, and adds the system's detail in brackets. A changed slice file has its
 * own wording outside the table. folderFailureText chooses between a listing failure and an empty
 * folder, and for the latter builds on failureText. The functions keep no state, so they can be
 * called in any order.
 */
#include "job/failure_text.h"

#include <array>
#include <charconv>

#include "job/skip_reasons.h"
#include "platform/utf8_text.h"

namespace pelorin {

namespace {

using Subject = std::string (*)(const ConversionFailure& failure, const NativeText& inputFolder);

std::string folderOf(const ConversionFailure&, const NativeText& inputFolder) {
    return utf8Text(inputFolder);
}

std::string fileOf(const ConversionFailure& failure, const NativeText&) {
    return utf8Text(failure.file.native());
}

// A rounded modality value as a whole number; one too large for any sample may run long, and
// an infinite one reads "inf".
std::string wholeNumber(double value) {
    // The largest finite double has 309 digits before the point, 310 characters with a minus sign,
    // so 512 hold any value and the error code of to_chars need not be looked at. The text is not
    // null-terminated; its end is `result.ptr`.
    std::array<char, 512> text{};
    const auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 0);
    return std::string(text.data(), result.ptr);
}

struct RescaleWording {
    RescaleObstacle obstacle;
    std::string (*reason)(const RescaleProblem& problem, const std::string& folder,
                          const std::string& file);
};

// One row for each obstacle, found by value, so the order of rows is free. Each function gets both
// folder and file and uses the one its sentence is about: the file where a single slice is at
// fault, the folder where the samples as a whole are.
constexpr std::array<RescaleWording, 4> kRescaleWordings = {{
    {RescaleObstacle::SamplesPerPixel,
     [](const RescaleProblem& p, const std::string&, const std::string& file) {
         return file + " has " + std::to_string(p.count) +
                " samples per pixel; only slices of one sample per pixel can be rescaled";
     }},
    {RescaleObstacle::SampleWidth,
     [](const RescaleProblem& p, const std::string& folder, const std::string&) {
         return "the samples of " + folder + " are " + std::to_string(p.count) +
                " bytes wide; only samples of 1 to 4 bytes can be rescaled";
     }},
    {RescaleObstacle::UnusableFactor,
     [](const RescaleProblem&, const std::string&, const std::string& file) {
         return file + " has a Rescale Slope or Intercept that is no finite number";
     }},
    {RescaleObstacle::ValueRange,
     [](const RescaleProblem& p, const std::string& folder, const std::string&) {
         // With values from -1024 to 40000 this reads "span -1024 to 40000, beyond the signed
         // 16-bit range".
         return "modality values of " + folder + " span " + wholeNumber(p.smallest) + " to " +
                wholeNumber(p.largest) + ", beyond the signed 16-bit range -32768 to 32767";
     }},
}};

std::string rescaleReason(const ConversionFailure& failure, const NativeText& inputFolder) {
    for (const auto& wording : kRescaleWordings) {
        if (wording.obstacle == failure.rescale.obstacle) {
            return wording.reason(failure.rescale, utf8Text(inputFolder),
                                  utf8Text(failure.file.native()));
        }
    }
    // Reached only by an obstacle without a row; the message would then end after "cannot rescale:
    // ", so a new RescaleObstacle needs a row above.
    return {};
}

// Mode filled refuses a series of such gaps before it converts; a host that converts without
// that check hears of it from the writer, before anything is written.
std::string fillReason(const ConversionFailure& failure, const NativeText& inputFolder) {
    // The text starts with the folder because it follows "cannot fill the gaps of: "; "they" are
    // those gaps.
    return utf8Text(inputFolder) + ": they would take " + std::to_string(failure.fillBlocks) +
           " fill blocks, more than the " + std::to_string(failure.mostFillBlocks) +
           " a filled volume of its slices may hold";
}

struct FailureWording {
    FailureKind kind;
    const char* what;
    Subject subject;  // what follows: the input folder, the failure's own file, or why
};

// SliceChanged has no row because failureText handles it before it searches here. Any other new
// FailureKind needs a row, or its message lacks both lead and subject.
constexpr std::array<FailureWording, 6> kWordings = {{
    {FailureKind::NoSlices, "no DICOM slice found in folder", folderOf},
    {FailureKind::SliceUnreadable, "cannot read slice file", fileOf},
    {FailureKind::OutputUnwritable, "cannot write output file", fileOf},
    {FailureKind::OutOfMemory, "not enough memory for the conversion of", folderOf},
    {FailureKind::CannotRescale, "cannot rescale", rescaleReason},
    {FailureKind::TooManyFillBlocks, "cannot fill the gaps of", fillReason},
}};

// A slice file changed since its claim was made: where it was made, and how to make it anew.
std::string changedText(const ConversionFailure& failure) {
    // Any claim other than kIndex is worded as one made by the walk.
    const bool isIndex = failure.claim == SliceClaim::kIndex;
    return std::string(isIndex ? "changed since the index was written: "
                               : "changed since the tree was walked: ") +
           utf8Text(failure.file.native()) +
           (isIndex ? "; index the tree again" : "; run the batch again");
}

struct ListingWording {
    ListingFailure failure;
    const char* what;
};

// kNone has no row, so listingFailureText gives an empty string for it.
constexpr std::array<ListingWording, 3> kListingWordings = {{
    {ListingFailure::kMissing, "no such folder"},
    {ListingFailure::kNotAFolder, "not a folder"},
    {ListingFailure::kCannotList, "cannot list folder"},
}};

}  // namespace

std::string listingFailureText(ListingFailure failure, const NativeText& folder,
                               const std::string& reason) {
    std::string message;
    for (const auto& wording : kListingWordings) {
        if (wording.failure == failure) {
            // The brackets make ": " and the folder a std::string first; without them two plain
            // character pointers would be added, which does not compile.
            message = wording.what + (": " + utf8Text(folder));
            if (!reason.empty()) {
                message += " (" + reason + ")";
            }
        }
    }
    return message;
}

std::string outputFileFailureText(const std::filesystem::path& file, const std::string& reason) {
    // The input folder can stay empty because the row of OutputUnwritable names the failure's own
    // file.
    return failureText(ConversionFailure{FailureKind::OutputUnwritable, file, reason}, {});
}

std::string folderFailureText(const NativeText& inputFolder, const DicomSeries& series) {
    // Asked first, since a folder that could not be listed has no slices either and would
    // otherwise be reported as merely holding none.
    if (series.listing.failure != ListingFailure::kNone) {
        return listingFailureText(series.listing.failure, inputFolder, series.listing.reason);
    }
    std::string message = failureText(ConversionFailure{FailureKind::NoSlices}, inputFolder);
    const std::string reason = noSliceReason(series);
    return reason.empty() ? message : message + " " + reason;
}

std::string failureText(const ConversionFailure& failure, const NativeText& inputFolder) {
    // Returns before the detail is added, so a detail set on a SliceChanged failure does not show.
    if (failure.kind == FailureKind::SliceChanged) {
        return changedText(failure);
    }
    std::string message;
    for (const auto& wording : kWordings) {
        if (wording.kind == failure.kind) {
            message += std::string(wording.what) + ": " + wording.subject(failure, inputFolder);
            break;
        }
    }
    if (!failure.detail.empty()) {
        message += " (" + failure.detail + ")";
    }
    return message;
}

}  // namespace pelorin
