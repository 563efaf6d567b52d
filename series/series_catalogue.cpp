#include "series/series_catalogue.h"

#include <algorithm>
#include <utility>

namespace pelorin {

void SeriesCatalogue::add(const SliceHeader& header, const std::filesystem::path& relativePath,
                          std::int64_t modifiedNanoseconds) {
    add(sliceRecordOf(header, relativePath.native(), modifiedNanoseconds), seriesFactsOf(header));
}

std::size_t SeriesCatalogue::add(SliceRecord record, const SeriesFacts& facts) {
    std::string key = seriesKeyOf(facts, record);
    const auto [found, isNew] = byKey_.try_emplace(key, series_.size());
    if (isNew) {
        series_.push_back(CataloguedSeries{std::move(key), facts, {}, {}});
    }
    CataloguedSeries& series = series_[found->second];
    // Most slices lie in the folder of the slice before them: told by its text, without a path.
    auto& folders = series.folders;
    if (folders.empty() || NativeTextView(folders.back().native()) != record.folderText()) {
        std::filesystem::path folder = record.folder();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    series.slices.push_back(std::move(record));
    ++sliceCount_;
    return found->second;
}

DicomSeries SeriesCatalogue::dicomSeries(std::size_t index) const {
    const CataloguedSeries& series = series_.at(index);
    DicomSeries made;
    made.filePaths.reserve(series.slices.size());
    made.slices.reserve(series.slices.size());
    for (const SliceRecord& record : series.slices) {
        made.slices.push_back(sliceHeaderOf(record, series.facts, root_));
        made.filePaths.push_back(made.slices.back()->path);
    }
    return made;
}

}  // namespace pelorin
