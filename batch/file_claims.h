#pragma once

#include <string>
#include <vector>

#include "batch/manifest_line.h"
#include "batch/name_record.h"
#include "output/written_file.h"

namespace pelorin {

// The files of a conversion as they are moved into place under the output name `name`: their paths
// below the output folder, as the manifest and the records list them, and their bytes.
std::vector<ManifestFile> placedFilesOf(const WrittenFiles& written, const std::string& name);

// Claims for series `key` each of the `placed` files but those it `holds` already (its record lists
// them), so that no two series share a file whatever their names. Returns nothing when they are all
// the series' now, or else why not, naming the file and the series that holds it; the claims made
// by this call are given up again then. Throws OutputWriteError and NameRecordError.
std::string claimPlacedFiles(const NameRecords& records, const std::vector<ManifestFile>& placed,
                             const std::vector<ManifestFile>& holds, const std::string& key);

// Gives up series `key`'s claims of the `placed` files but of those it `holds` (its record lists
// them): of files that were not moved into place after all.
void releasePlacedFiles(const NameRecords& records, const std::vector<ManifestFile>& placed,
                        const std::vector<ManifestFile>& holds, const std::string& key);

}  // namespace pelorin
