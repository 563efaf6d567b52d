#include "series/image_kind_slices.h"

#include <algorithm>
#include <utility>

#include "dicom/image_kinds.h"

namespace pelorin {

namespace {

// The file of a slice, unless it is the next image of the file named last.
void addFile(const SliceFields& slice, std::vector<std::filesystem::path>& files) {
    std::filesystem::path file = slice.filePath();
    if (slice.frame().frameNumber <= 1 || files.empty() || files.back() != file) {
        files.push_back(std::move(file));
    }
}

}  // namespace

SlicesSetAside::SlicesSetAside(DicomSeries& series, std::uint8_t skipped)
    : series_(series), skipped_(skipped) {
    if (skipped_ == 0) {
        return;
    }
    auto& slices = series_.slices;
    const auto kept = std::stable_partition(slices.begin(), slices.end(), [&](const auto& slice) {
        return (slice->imageKinds & skipped_) == 0;
    });
    slices_.assign(std::make_move_iterator(kept), std::make_move_iterator(slices.end()));
    slices.erase(kept, slices.end());
    // In the order a conversion names slices in, whatever order the series came in.
    std::stable_sort(slices_.begin(), slices_.end(), [](const auto& a, const auto& b) {
        return a->instanceNumber < b->instanceNumber;
    });
    isAll_ = slices.empty() && !slices_.empty();
}

SlicesSetAside::~SlicesSetAside() {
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
        facts.slicesOfKind[k] = (image_kind::kSkipKinds[k] & skipped_) != 0 ? ofKinds[k].slices : 0;
    }
    SeriesFinding finding{facts};
    for (const auto& slice : slices_) {
        addFile(*slice, finding.files);
    }
    finding.slices = finding.files.size() != slices_.size() ? slices_.size() : 0;
    return finding;
}

std::array<SlicesOfKind, 3> slicesOfKinds(const std::vector<std::unique_ptr<SliceFields>>& slices) {
    std::array<SlicesOfKind, 3> kinds;
    for (const auto& slice : slices) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if ((slice->imageKinds & image_kind::kSkipKinds[k]) != 0) {
                ++kinds[k].slices;
                addFile(*slice, kinds[k].files);
            }
        }
    }
    return kinds;
}

std::optional<SeriesFinding> localizersInStack(const DicomSeries& series) {
    const auto isLocalizer = [](const auto& slice) {
        return (slice->imageKinds & image_kind::kLocalizer) != 0;
    };
    const auto localizers = static_cast<std::size_t>(
        std::count_if(series.slices.begin(), series.slices.end(), isLocalizer));
    if (localizers == 0 || localizers == series.slices.size()) {
        return std::nullopt;
    }
    SeriesFinding finding{LocalizersInStack{}};
    for (const auto& slice : series.slices) {
        if (isLocalizer(slice)) {
            addFile(*slice, finding.files);
        }
    }
    finding.slices = finding.files.size() != localizers ? localizers : 0;
    return finding;
}

}  // namespace pelorin
