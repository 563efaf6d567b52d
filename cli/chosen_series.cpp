/*
 * Loads one folder's slices and narrows them to one series, printing on the caller's stream why
 * either step failed. The choice filters the series in place, so the load has to succeed first.
 */
#include "cli/chosen_series.h"

#include "cli/control_escapes.h"
#include "cli/convert_options.h"
#include "cli/failure_message.h"
#include "job/conversion_job.h"
#include "platform/utf8_text.h"
#include "series/series_selection.h"

namespace pelorin::cli {

bool loadFolderSeries(const NativeText& folder, DicomSeries& series, std::ostream& err) {
    CollectedFailures failures;
    if (loadConversionSeries(folder, series, failures)) {
        return true;
    }
    // The job's one report of a folder without slices; the series tells the converter why.
    err << escapeControls(folderFailureMessage(folder, series)) << "\n";
    return false;
}

bool chooseSeries(DicomSeries& series, const std::optional<std::string>& selector,
                  const NativeText& folder, std::ostream& err) {
    if (!selector) {
        return true;
    }
    // An empty text means that the slices left in `series` are the chosen ones; anything else is
    // the reason, to which the folder is added.
    const std::string problem = keepSeries(series, *selector);
    if (problem.empty()) {
        return true;
    }
    err << kConvertProgram << ": " << escapeControls(problem + " in folder: " + utf8Text(folder))
        << "\n";
    return false;
}

}  // namespace pelorin::cli
