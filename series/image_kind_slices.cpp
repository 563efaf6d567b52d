/*
 * Takes the slices of the skipped image kinds out of a series for as long as a SlicesSetAside
 * lives, and makes findings about such slices. The constructor moves them into the object,
 * finding() describes them, and the destructor hands them back. The object refers to the series,
 * which must therefore outlive it.
 */
#include "series/image_kind_slices.h"

#include <algorithm>
#include <utility>

#include "dicom/image_kinds.h"
#include "series/slice_files.h"

namespace pelorin {

SlicesSetAside::SlicesSetAside(DicomSeries& series, std::uint8_t skipped)
    : series_(series), skipped_(skipped) {
    if (skipped_ == 0) {
        return;
    }
    auto& slices = series_.slices;
    // Stable, so the slices that stay keep their order.
    const auto kept = std::stable_partition(slices.begin(), slices.end(), [&](const auto& slice) {
        return (slice->imageKinds & skipped_) == 0;
    });
    // The moved-from pointers left in the series are null and must be erased before anything reads
    // them.
    slices_.assign(std::make_move_iterator(kept), std::make_move_iterator(slices.end()));
    slices.erase(kept, slices.end());
    // In the order a conversion names slices in, whatever order the series came in.
    std::stable_sort(slices_.begin(), slices_.end(), [](const auto& a, const auto& b) {
        return a->instanceNumber < b->instanceNumber;
    });
    // False for a series that was empty from the start.
    isAll_ = slices.empty() && !slices_.empty();
}

SlicesSetAside::~SlicesSetAside() {
    // They return at the end, not to their old places: A, L, B with L set aside becomes A, B, L.
    for (auto& slice : slices_) {
        series_.slices.push_back(std::move(slice));
    }
}

std::optional<SeriesFinding> SlicesSetAside::finding() const {
    if (slices_.empty()) {
        return std::nullopt;
    }
    LeftOutSlices facts{skipped_, {}, isAll_};
    const auto ofKinds = slicesOfKinds(slices_);
    for (std::size_t k = 0; k < ofKinds.size(); ++k) {
        // A slice may carry bits of several kinds; those not asked to be skipped report 0.
        facts.slicesOfKind[k] = (image_kind::kSkipKinds[k] & skipped_) != 0 ? ofKinds[k].slices : 0;
    }
    const auto isAny = [](const SliceFields&) { return true; };
    return findingWhere(slices_, isAny, facts);
}

std::array<SlicesOfKind, 3> slicesOfKinds(const std::vector<std::unique_ptr<SliceFields>>& slices) {
    std::array<SlicesOfKind, 3> kinds;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        // A slice with several kind bits matches under each of them.
        kinds[k].files = filesWhere(
            slices,
            [&](const SliceFields& slice) {
                return (slice.imageKinds & image_kind::kSkipKinds[k]) != 0;
            },
            kinds[k].slices);
    }
    return kinds;
}

std::optional<SeriesFinding> localizersInStack(const DicomSeries& series) {
    const auto isLocalizer = [](const SliceFields& slice) {
        return (slice.imageKinds & image_kind::kLocalizer) != 0;
    };
    // Also true for an empty series, which then gives no finding.
    const bool isEvery = std::all_of(series.slices.begin(), series.slices.end(),
                                     [&](const auto& slice) { return isLocalizer(*slice); });
    if (isEvery) {
        return std::nullopt;
    }
    return findingWhere(series.slices, isLocalizer, LocalizersInStack{});
}

}  // namespace pelorin
