#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dicom/file_bytes.h"
#include "dicom/slice_header.h"
#include "series/dicom_series.h"
#include "series/slice_record.h"

namespace pelorin {

// One series of a tree: its slices wherever their files lie.
struct CataloguedSeries {
    std::string key;    // seriesKeyOf: the Series Instance UID without padding, as a rule
    SeriesFacts facts;  // of its first slice
    std::vector<std::filesystem::path> folders;  // below the root, in the order first met
    // In the order added; in blocks, so that a conversion lent them (LentSeries) lets each go
    // as it turns it into a slice of its own.
    std::deque<SliceRecord> slices;
};

// The slices of a tree grouped into series by seriesKeyOf, each kept as a compact record.
class SeriesCatalogue {
  public:
    explicit SeriesCatalogue(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // Who describes the slices' files, given to the headers made from their records so that a
    // file that is no longer as described is not read as the slice; none by default.
    const std::shared_ptr<const SliceOrigin>& origin() const { return origin_; }
    void setOrigin(std::shared_ptr<const SliceOrigin> origin) { origin_ = std::move(origin); }

    // Adds a record to the series of `facts` (made from them when new; facts of a series that
    // exists already are not looked at). Returns the series' place in series().
    // The facts are the slice's own: their transfer syntax is the slice's.
    std::size_t add(SliceRecord record, const SeriesFacts& facts);
    // The same of a slice whose transfer syntax is `transferSyntaxUid`, whatever the facts'.
    std::size_t add(SliceRecord record, const SeriesFacts& facts,
                    std::string_view transferSyntaxUid);

    // In the order their first slice was added.
    const std::vector<CataloguedSeries>& series() const { return series_; }
    // The same to change: a conversion that borrows a series' records (LentSeries).
    CataloguedSeries& seriesAt(std::size_t index) { return series_.at(index); }
    std::size_t sliceCount() const { return sliceCount_; }

  private:
    // Room for one more series, its records moved rather than copied where series_ grows.
    void makeRoomForSeries();

    std::filesystem::path root_;
    std::shared_ptr<const SliceOrigin> origin_;
    std::vector<CataloguedSeries> series_;
    std::unordered_map<std::string, std::size_t> byKey_;
    std::size_t last_ = 0;  // the series of the slice added last
    std::size_t sliceCount_ = 0;
};

// `series` as the writers take it: a slice per record, in the order added, its file below `root`,
// each of `origin`, the texts of all kept once; no listing (filePaths) is made, and nothing is
// read from the files. `kept` holds, slice by slice, the whole files that were kept when they
// were parsed (null where one was not), whose pixel data the slices then read instead of their
// files.
DicomSeries dicomSeriesOf(const CataloguedSeries& series, const std::filesystem::path& root,
                          const std::vector<std::shared_ptr<const FileBytes>>& kept = {},
                          const std::shared_ptr<const SliceOrigin>& origin = nullptr);

}  // namespace pelorin
