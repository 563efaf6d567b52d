#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "batch/batch_listener.h"
#include "batch/batch_names.h"
#include "batch/manifest_line.h"
#include "batch/name_record.h"
#include "batch/orientation_parts.h"
#include "job/series_job.h"
#include "series/series_catalogue.h"

namespace pelorin {

class AheadConversions;

// What every series of a batch shares.
struct BatchJob {
    // Each series' records are lent to its conversion (LentSeries) and given back after it.
    SeriesCatalogue& catalogue;
    const std::unordered_map<std::string, BatchName>& names;  // of every series of the tree
    SeriesSettings settings;
    bool force = false;       // convert also what is up to date
    BatchListener& listener;  // hears of the series' progress and findings
    NameRecords records;      // and the output folder they lie in
    // The conversions made ahead while the walk went on, and the files it kept; none from an
    // index.
    AheadConversions* ahead = nullptr;
    // The files in the folders of each series that could not be read, by its key.
    const std::unordered_map<std::string, std::vector<std::filesystem::path>>* unreadable = nullptr;
    // The tree's root: warnings and refusals name slice files by their paths below it.
    std::filesystem::path root;
    // The series converted as one series an orientation, each named in `names`; none without.
    const OrientationSplits* splits = nullptr;
};

// Why a series was skipped, where it was: up to date, refused, or every slice of a kind the
// settings leave out (--skip).
enum class SkipReason : std::uint8_t { kNone, kUpToDate, kRefused, kLeftOut };

// What became of one series of a batch.
struct BatchOutcome {
    ManifestEntry entry;
    std::string name;  // its output name
    SkipReason skip = SkipReason::kNone;
    std::uint64_t filesWritten = 0;
    std::uint64_t bytesWritten = 0;
};

// "1 file in the series' folder cannot be opened or read: a/b.dcm; it is left out of the
// series", the files by their paths below the root, the first few or all.
std::string unreadableWarning(const std::vector<std::filesystem::path>& files,
                              std::size_t seriesFolders, bool all);

// Converts series `index` of the catalogue by the single-folder rules into files named after
// its output name, unless it is up to date (its record names the files of a conversion with
// these settings of these slices, all there, of their sizes and no older than the newest slice;
// --force converts all the same), refused (skipped, the refusal its reason), or its name is
// another's (failed). The files are written into the name's partial folder and moved into place
// once all are complete, and only then does the record list them. A conversion made ahead of
// the series' slices is taken over instead of converting them: as it was moved into place while the
// walk went on, or else with its files moved into place from the series' ahead folder once the name
// is claimed. Never throws: every failure is the series' own. A series that `job.splits` lists
// is converted so orientation by orientation, each part a series of its own with an outcome of
// its own (in the order of the parts); any other has one.
std::vector<BatchOutcome> convertBatchSeries(const BatchJob& job, std::size_t index);

}  // namespace pelorin
