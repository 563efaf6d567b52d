#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "series/dicom_series.h"
#include "series/series_findings.h"

namespace pelorin {

// The slices of a series of the kinds a conversion leaves out (image_kind bits), set aside in
// Instance Number order before the series is planned, and given back after the slices left when
// this goes, so that a series lent to the conversion has all its slices back.
class SlicesSetAside {
  public:
    SlicesSetAside(DicomSeries& series, std::uint8_t skipped);
    ~SlicesSetAside();
    SlicesSetAside(const SlicesSetAside&) = delete;
    SlicesSetAside& operator=(const SlicesSetAside&) = delete;

    const std::vector<std::unique_ptr<SliceFields>>& slices() const { return slices_; }
    // What was left out, as a finding; none where nothing was.
    std::optional<SeriesFinding> finding() const;

  private:
    DicomSeries& series_;
    std::vector<std::unique_ptr<SliceFields>> slices_;
    std::uint8_t skipped_;
    bool isAll_ = false;
};

// The slices of one kind of image_kind::kSkipKinds: how many, and their files in series order,
// a file of several images once for the images of it that follow each other.
struct SlicesOfKind {
    std::size_t slices = 0;
    std::vector<std::filesystem::path> files;
};

// The slices of `slices` of each kind of image_kind::kSkipKinds, in that order; a slice of
// several kinds is counted in each.
std::array<SlicesOfKind, 3> slicesOfKinds(const std::vector<std::unique_ptr<SliceFields>>& slices);

// Localizers among slices that are not: none where no slice is a localizer, or every one is.
std::optional<SeriesFinding> localizersInStack(const DicomSeries& series);

}  // namespace pelorin
