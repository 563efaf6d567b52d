#include "series/series_catalogue.h"

#include <algorithm>
#include <utility>

#include "series/series_slice.h"

namespace pelorin {

void SeriesCatalogue::makeRoomForSeries() {
    if (series_.size() < series_.capacity()) {
        return;
    }
    // A vector that grows copies what it holds unless its moves cannot throw, and a deque's can
    // (it makes the moved-from one a new map): each growth would copy the records of every
    // series, for a moment twice the catalogue. Moved here instead; a move that fails for want
    // of memory ends the walk, which then has no catalogue to keep.
    std::vector<CataloguedSeries> grown;
    grown.reserve(std::max<std::size_t>(16, 2 * series_.capacity()));
    for (CataloguedSeries& series : series_) {
        grown.push_back(std::move(series));
    }
    series_ = std::move(grown);
}

std::size_t SeriesCatalogue::add(SliceRecord record, const SeriesFacts& facts) {
    return add(std::move(record), facts, facts.transferSyntaxUid);
}

std::size_t SeriesCatalogue::add(SliceRecord record, const SeriesFacts& facts,
                                 std::string_view transferSyntaxUid) {
    // Most slices belong to the series of the slice before them: known without a key made and
    // looked up.
    if (last_ >= series_.size() || !hasUidKey(facts.seriesInstanceUid, series_[last_].key)) {
        std::string key = seriesKeyOf(facts, record);
        const auto [found, isNew] = byKey_.try_emplace(key, series_.size());
        if (isNew) {
            makeRoomForSeries();
            series_.push_back(CataloguedSeries{std::move(key), facts, {}, {}});
        }
        last_ = found->second;
    }
    CataloguedSeries& series = series_[last_];
    // Most slices lie in the folder of the slice before them: told by its text, without a path.
    auto& folders = series.folders;
    if (folders.empty() || NativeTextView(folders.back().native()) != record.folderText()) {
        std::filesystem::path folder = record.folder();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    record.transferSyntax =
        series.facts.otherSyntaxes.numberOf(series.facts.transferSyntaxUid, transferSyntaxUid);
    series.slices.push_back(std::move(record));
    ++sliceCount_;
    return last_;
}

DicomSeries dicomSeriesOf(const CataloguedSeries& series, const std::filesystem::path& root,
                          const std::vector<std::shared_ptr<const FileBytes>>& kept,
                          const std::shared_ptr<const SliceOrigin>& origin) {
    DicomSeries made;
    made.slices.reserve(series.slices.size());
    const auto texts = sliceTextsBySyntax(series.facts, joinPrefixOf(root), origin);
    for (std::size_t i = 0; i < series.slices.size(); ++i) {
        const SliceRecord& record = series.slices[i];
        made.slices.push_back(seriesSliceOf(record, series.facts, texts.at(record.transferSyntax)));
        if (i < kept.size()) {
            made.slices.back()->keptFile = kept[i];
        }
    }
    return made;
}

}  // namespace pelorin
