#include "cli/failure_message.h"

#include <array>

#include "cli/convert_options.h"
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

}  // namespace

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
