/*
 * Puts the program's name and a colon before the texts of failureText and folderFailureText, which
 * know nothing of the terminal's prefix.
 */
#include "cli/failure_message.h"

#include "cli/convert_options.h"

namespace pelorin::cli {

std::string failureMessage(const ConversionFailure& failure, const NativeText& inputFolder) {
    return std::string(kConvertProgram) + ": " + failureText(failure, inputFolder);
}

std::string folderFailureMessage(const NativeText& inputFolder, const DicomSeries& series) {
    return std::string(kConvertProgram) + ": " + folderFailureText(inputFolder, series);
}

}  // namespace pelorin::cli
