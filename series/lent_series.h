#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "dicom/file_bytes.h"
#include "series/dicom_series.h"
#include "series/series_catalogue.h"

namespace pelorin {

// A catalogued series lent to its conversion: while this lives, the series' records are held
// as the slices of series(), each record let go as its slice is made, so that a large series is
// never held twice; when this goes, they are given back, equal to what they were and in their
// order, whatever order the slices were put in meanwhile. The slices may be reordered, not
// removed. `kept` and `origin` are as dicomSeriesOf takes them.
class LentSeries {
  public:
    LentSeries(CataloguedSeries& lent, const std::filesystem::path& root,
               const std::vector<std::shared_ptr<const FileBytes>>& kept = {},
               const std::shared_ptr<const SliceOrigin>& origin = nullptr);
    ~LentSeries();
    LentSeries(const LentSeries&) = delete;
    LentSeries& operator=(const LentSeries&) = delete;

    DicomSeries& series() { return series_; }

  private:
    void giveBack();

    CataloguedSeries& lent_;
    DicomSeries series_;
};

}  // namespace pelorin
