/*
 * Moves the records of a catalogued series out one by one as slices, and back again. The
 * constructor empties the records from the front and numbers each slice with its place; giveBack
 * undoes this by those numbers, for the destructor and for a construction that fails.
 */
#include "series/lent_series.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "series/series_slice.h"

namespace pelorin {

LentSeries::LentSeries(CataloguedSeries& lent, const std::filesystem::path& root,
                       const std::vector<std::shared_ptr<const FileBytes>>& kept,
                       const std::shared_ptr<const SliceOrigin>& origin)
    : lent_(lent) {
    auto& records = lent_.slices;
    series_.slices.reserve(records.size());
    const auto texts = sliceTextsBySyntax(lent_.facts, joinPrefixOf(root), origin);
    try {
        for (std::size_t i = 0; !records.empty(); ++i) {
            // Copied out first: the next statement moves the record in the same call that looks up
            // its texts, and the order in which arguments are evaluated is not fixed.
            const std::uint8_t syntax = records.front().transferSyntax;
            auto slice = seriesSliceOf(std::move(records.front()), lent_.facts, texts.at(syntax));
            slice->place = static_cast<std::uint32_t>(i);
            if (i < kept.size()) {
                slice->keptFile = kept[i];
            }
            series_.slices.push_back(std::move(slice));
            records.pop_front();
        }
    } catch (...) {
        // An object whose constructor throws is never destroyed, so its destructor would not
        // return the records already taken.
        giveBack();
        throw;
    }
}

LentSeries::~LentSeries() {
    giveBack();
}

void LentSeries::giveBack() {
    auto& slices = series_.slices;
    const auto placeOf = [](const std::unique_ptr<SliceFields>& slice) {
        return static_cast<const SeriesSlice&>(*slice).place;
    };
    // Slices left in places 2, 0, 1 become 0, 1, 2 here; pushed to the front from the last, they
    // stand in that order again.
    std::sort(slices.begin(), slices.end(),
              [&](const auto& a, const auto& b) { return placeOf(a) < placeOf(b); });
    // From the last, so that each slice goes as its record comes back before the ones not lent.
    while (!slices.empty()) {
        auto& slice = static_cast<SeriesSlice&>(*slices.back());
        SliceRecord record = takeSliceRecord(slice);
        // The slice's texts are those of its syntax's number, which the series keeps already.
        record.transferSyntax = lent_.facts.otherSyntaxes.numberOf(lent_.facts.transferSyntaxUid,
                                                                   slice.transferSyntaxUidText());
        lent_.slices.push_front(std::move(record));
        slices.pop_back();
    }
}

}  // namespace pelorin
