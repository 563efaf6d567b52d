#pragma once

#include <string>
#include <vector>

#include "job/conversion_host.h"
#include "output/output_path.h"
#include "platform/list_directory.h"
#include "series/dicom_series.h"

namespace pelorin {

// What went wrong in a failure of the job, naming the folder or the file: "cannot write output
// file: F (No space left on device)". A host puts its own lead before it.
std::string failureText(const ConversionFailure& failure, const NativeText& inputFolder);

// Why a folder could not be listed: "no such folder: F", "not a folder: F", "cannot list folder:
// F (REASON)", the reason where there is one.
std::string listingFailureText(ListingFailure failure, const NativeText& folder,
                               const std::string& reason);

// "cannot write output file: F (REASON)", as failureText words an OutputUnwritable failure.
std::string outputFileFailureText(const std::filesystem::path& file, const std::string& reason);

// Why a folder gave no slice: "no such folder: F", "not a folder", "cannot list folder: F
// (REASON)", or "no DICOM slice found in folder: F" with the most common reason why its entries
// were skipped.
std::string folderFailureText(const NativeText& inputFolder, const DicomSeries& series);

// Keeps the job's reports until the host is ready to tell them.
class CollectedFailures final : public ErrorReporter {
  public:
    void reportError(const ConversionFailure& failure) override { failures.push_back(failure); }
    std::vector<ConversionFailure> failures;
};

}  // namespace pelorin
