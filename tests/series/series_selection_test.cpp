// Picking one series out of a folder that holds several.
#include <gtest/gtest.h>

#include "series/series_selection.h"

namespace pelorin {
namespace {

void addSlice(DicomSeries& series, const std::string& uid, std::int32_t number,
              std::int32_t instance) {
    auto slice = std::make_unique<SliceHeader>("slice" + std::to_string(series.slices.size()));
    slice->seriesInstanceUid = uid;
    slice->seriesNumber = number;
    slice->setPresent(presence::kSeriesNumber, true);
    slice->instanceNumber = instance;
    slice->modality = "CT";
    series.slices.push_back(std::move(slice));
}

// Two series whose slices interleave in the listing; the second UID is padded with a zero byte.
DicomSeries twoSeries() {
    DicomSeries series;
    for (int i = 1; i <= 3; ++i) {
        addSlice(series, "1.2.3", 4, i);
        addSlice(series, std::string("1.2.30\0", 7), 5, i);
    }
    return series;
}

TEST(SeriesSelection, GroupsByUidInOrderOfAppearance) {
    const auto groups = findSeriesGroups(twoSeries());
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].seriesInstanceUid, "1.2.3");
    EXPECT_EQ(groups[1].seriesInstanceUid, "1.2.30");
    EXPECT_EQ(groups[1].seriesNumber, 5);
    EXPECT_EQ(groups[0].sliceCount, 3u);
    EXPECT_EQ(groups[0].modality, "CT");
}

TEST(SeriesSelection, KeepsTheSeriesNamedByUidOrNumber) {
    const struct {
        const char* selector;
        const char* uid;
    } kCases[] = {{"1.2.3", "1.2.3"}, {"1.2.30", "1.2.30"}, {"5", "1.2.30"}, {"4", "1.2.3"}};
    for (const auto& c : kCases) {
        DicomSeries series = twoSeries();
        EXPECT_EQ(keepSeries(series, c.selector), "") << c.selector;
        ASSERT_EQ(series.slices.size(), 3u) << c.selector;
        for (const auto& slice : series.slices) {
            EXPECT_EQ(withoutPadding(slice->seriesInstanceUidText()), c.uid) << c.selector;
        }
    }
}

// Series 1.2.3's last slice says number 7 (a scanner that renumbered it part way): 7 chooses it
// as 4 does, and its group lists both numbers.
TEST(SeriesSelection, MatchesTheSeriesNumberOfAnySlice) {
    for (const char* selector : {"4", "7"}) {
        DicomSeries series = twoSeries();
        addSlice(series, "1.2.3", 7, 4);
        const auto groups = findSeriesGroups(series);
        EXPECT_EQ(groups[0].seriesNumbers, (std::vector<std::int32_t>{4, 7}));
        EXPECT_EQ(groups[1].seriesNumbers, (std::vector<std::int32_t>{5}));
        EXPECT_EQ(keepSeries(series, selector), "") << selector;
        ASSERT_EQ(series.slices.size(), 4u) << selector;
        for (const auto& slice : series.slices) {
            EXPECT_EQ(withoutPadding(slice->seriesInstanceUidText()), "1.2.3") << selector;
        }
    }
    // A number that any slice of two series gives is shared.
    DicomSeries series = twoSeries();
    addSlice(series, "1.2.30", 4, 4);
    EXPECT_EQ(keepSeries(series, "4"),
              "series number 4 is shared by several series; choose one by UID: 1.2.3 1.2.30");
}

TEST(SeriesSelection, RefusesUnknownAndAmbiguousSelectors) {
    DicomSeries series = twoSeries();
    EXPECT_EQ(keepSeries(series, "9"), "no series with UID or number 9");
    EXPECT_EQ(keepSeries(series, "1.2"), "no series with UID or number 1.2");
    EXPECT_EQ(series.slices.size(), 6u);
    addSlice(series, "1.2.99", 4, 1);
    EXPECT_EQ(keepSeries(series, "4"),
              "series number 4 is shared by several series; choose one by UID: 1.2.3 1.2.99");
}

}  // namespace
}  // namespace pelorin
