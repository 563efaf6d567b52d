#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "batch/name_record.h"
#include "job/series_job.h"
#include "series/series_catalogue.h"

namespace pelorin {

// What a batch asks of its output folder about one series: whether the files of its last
// conversion are still up to date, and how the files of a new one go to their places.

// The settings as a name's record keeps them, so that a later run with other settings converts
// again: "mode volume; headers nrrd mhd; values stored; order instance; refusals kept".
std::string settingsText(const SeriesSettings& settings);

// Of the series' slices: a hash of their paths, sizes and last writes, in their order.
std::string slicesFingerprint(const CataloguedSeries& series);

// The last write of the series' newest slice.
std::int64_t newestSliceOf(const CataloguedSeries& series);

// The record names the files of a conversion of these slices (by their fingerprint) with these
// settings, and they are all there in the output tree, regular files (no links) of their sizes,
// none older than the newest slice.
bool isUpToDate(const NameRecord& record, const std::string& settings,
                const std::string& fingerprint, std::int64_t newestSlice, const OutputTree& tree);

// Moves the files of a complete conversion from the folder `from` of the output tree, where they
// were written, to their places under the output name `name` (its folders made as needed, none
// through a link); placedFilesOf() lists them as the manifest and the name's record list them.
// Throws OutputWriteError (OutputTreeRefusal where a folder of the name is a link or no folder).
void putFilesInPlace(const OutputTree& tree, const WrittenFiles& written, std::string_view from,
                     const std::string& name);

}  // namespace pelorin
