/*
 * Groups the slices of a series by Series Instance UID and narrows the series to one such group.
 * The selector is tried as a UID first and as a series number only when no UID equals it. An empty
 * result means the slices were filtered; otherwise the text says why they were left untouched.
 */
#include "series/series_selection.h"

#include <algorithm>
#include <charconv>

namespace pelorin {

namespace {

// The whole text must be a number that fits: "12" passes, while "", "12a", "+12" and "3000000000"
// fail.
bool parseSeriesNumber(const std::string& text, std::int32_t& number) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::vector<SeriesGroup> findSeriesGroups(const DicomSeries& series) {
    std::vector<SeriesGroup> groups;
    for (const auto& slice : series.slices) {
        const std::string_view uid = withoutPaddingView(slice->seriesInstanceUidText());
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const SeriesGroup& g) { return g.seriesInstanceUid == uid; });
        if (group == groups.end()) {
            // The first slice gives the group its number, modality and size; later ones add only
            // to the count and the distinct numbers.
            SeriesGroup added;
            added.seriesInstanceUid = std::string(uid);
            added.seriesNumber = slice->seriesNumber;
            added.hasSeriesNumber = slice->isPresent(presence::kSeriesNumber);
            added.modality = withoutPadding(slice->modalityText());
            added.rows = slice->rows;
            added.columns = slice->columns;
            groups.push_back(added);
            group = groups.end() - 1;
        }
        ++group->sliceCount;
        auto& numbers = group->seriesNumbers;
        if (slice->isPresent(presence::kSeriesNumber) &&
            std::find(numbers.begin(), numbers.end(), slice->seriesNumber) == numbers.end()) {
            numbers.push_back(slice->seriesNumber);
        }
    }
    return groups;
}

std::string keepSeries(DicomSeries& series, const std::string& selector) {
    const auto groups = findSeriesGroups(series);
    std::vector<std::string> chosen;
    for (const auto& group : groups) {
        if (group.seriesInstanceUid == selector) {
            chosen.push_back(group.seriesInstanceUid);
        }
    }
    std::int32_t number = 0;
    if (chosen.empty() && parseSeriesNumber(selector, number)) {
        // A group answers to each number its slices carry: with 3 and 4 under one UID, either
        // finds it.
        for (const auto& group : groups) {
            const auto& numbers = group.seriesNumbers;
            if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) {
                chosen.push_back(group.seriesInstanceUid);
            }
        }
    }
    if (chosen.empty()) {
        return "no series with UID or number " + selector;
    }
    // Groups have distinct UIDs, so only a number can choose several.
    if (chosen.size() > 1) {
        std::string message =
            "series number " + selector + " is shared by several series; choose one by UID:";
        for (const auto& uid : chosen) {
            message += " " + uid;
        }
        return message;
    }
    auto& slices = series.slices;
    // UIDs are compared without padding, as the groups' were built. The slices kept stay in order;
    // filePaths and skipped are not narrowed.
    slices.erase(std::remove_if(slices.begin(), slices.end(),
                                [&](const auto& slice) {
                                    return withoutPadding(slice->seriesInstanceUidText()) !=
                                           chosen.front();
                                }),
                 slices.end());
    return {};
}

}  // namespace pelorin
