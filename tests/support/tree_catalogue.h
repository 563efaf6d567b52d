#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/tree_walk.h"
#include "series/index_file.h"
#include "series/series_catalogue.h"

namespace pelorin::test {

// What cataloguing a tree left out besides the walk's skips.
struct CatalogueCounts {
    TreeWalkCounts walk;
    std::uint64_t directories = 0;  // DICOMDIR files
    std::uint64_t notSlices = 0;    // files whose walk failed
};

// Walks `root`, parses every file and adds each slice to a catalogue of `root`, one file after
// the other, as a batch's index step does.
SeriesCatalogue catalogueTree(const std::filesystem::path& root, CatalogueCounts* counts = nullptr);

// The catalogue's series at `index` as the writers take it (dicomSeriesOf), with the slices'
// paths as its listing, as a series loaded from those files would have.
DicomSeries cataloguedSeries(const SeriesCatalogue& catalogue, std::size_t index);

// Writes the whole catalogue into an index file, series after series, then the counts.
void writeIndex(const std::filesystem::path& file, const SeriesCatalogue& catalogue,
                const std::vector<IndexCount>& counts);

}  // namespace pelorin::test
