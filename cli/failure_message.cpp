#include "cli/failure_message.h"

#include <array>

#include "cli/convert_options.h"
#include "cli/skip_reasons.h"
#include "cli/utf8_text.h"

namespace pelorin::cli {

namespace {

struct FailureWording {
    FailureKind kind;
    const char* what;
    bool namesFolder;  // the input folder rather than the failure's own file
};

constexpr std::array<FailureWording, 4> kWordings = {{
    {FailureKind::NoSlices, "no DICOM slice found in folder", true},
    {FailureKind::SliceUnreadable, "cannot read slice file", false},
    {FailureKind::OutputUnwritable, "cannot write output file", false},
    {FailureKind::OutOfMemory, "not enough memory for the conversion of", true},
}};

struct ListingWording {
    ListingFailure failure;
    const char* what;
};

constexpr std::array<ListingWording, 3> kListingWordings = {{
    {ListingFailure::kMissing, "no such folder"},
    {ListingFailure::kNotAFolder, "not a folder"},
    {ListingFailure::kCannotList, "cannot list folder"},
}};

}  // namespace

std::string folderFailureMessage(const NativeText& inputFolder, const DicomSeries& series) {
    const std::string lead = std::string(kConvertProgram) + ": ";
    for (const auto& wording : kListingWordings) {
        if (wording.failure == series.listing.failure) {
            std::string message = lead + wording.what + ": " + utf8Text(inputFolder);
            if (!series.listing.reason.empty()) {
                message += " (" + series.listing.reason + ")";
            }
            return message;
        }
    }
    std::string message = failureMessage(ConversionFailure{FailureKind::NoSlices}, inputFolder);
    const std::string reason = noSliceReason(series);
    return reason.empty() ? message : message + " " + reason;
}

std::string failureMessage(const ConversionFailure& failure, const NativeText& inputFolder) {
    std::string message = std::string(kConvertProgram) + ": ";
    for (const auto& wording : kWordings) {
        if (wording.kind == failure.kind) {
            const NativeText& named = wording.namesFolder ? inputFolder : failure.file.native();
            message += std::string(wording.what) + ": " + utf8Text(named);
            break;
        }
    }
    if (!failure.detail.empty()) {
        message += " (" + failure.detail + ")";
    }
    return message;
}

}  // namespace pelorin::cli
