// The plan of a series: its order, one measure of its geometry in that order, the runs cut from
// it, and what the checks find of it as values.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "series/series_plan.h"

namespace pelorin {
namespace {

struct Slice {
    std::int32_t instance;
    double z;              // Image Position along an axial normal
    double x = 0;          // Image Position across it: a lean makes a tilted stack
    std::string syntax{};  // a transfer syntax of encapsulated pixel data, where there is one
};

DicomSeries seriesOf(const std::vector<Slice>& slices) {
    DicomSeries series;
    for (const Slice& s : slices) {
        auto slice = std::make_unique<SliceHeader>("in/" + std::to_string(s.instance) + ".dcm");
        slice->instanceNumber = s.instance;
        slice->setPresent(presence::kInstanceNumber, true);
        slice->imagePosition = Vector3{s.x, 0, s.z};
        slice->setPresent(presence::kImagePosition, true);
        slice->sliceThickness = 1;
        slice->rows = 2;
        slice->columns = 2;
        slice->bytesPerPixel = 2;
        slice->bitsAllocated = 16;
        slice->isPixelDataEncapsulated = !s.syntax.empty();
        slice->transferSyntaxUid = s.syntax;
        series.slices.push_back(std::move(slice));
    }
    return series;
}

template <typename Facts>
const Facts* factsOf(const SeriesPlan& plan, std::vector<std::filesystem::path>* files = nullptr) {
    for (const SeriesFinding& finding : plan.findings) {
        if (const auto* facts = std::get_if<Facts>(&finding.facts)) {
            if (files != nullptr) {
                *files = finding.files;
            }
            return facts;
        }
    }
    return nullptr;
}

TEST(SeriesPlan, MeasuresTheSeriesInTheOrderItConverts) {
    // Instance Numbers against the positions: 1 at z 0, 2 at z 2, 3 at z 1, 4 at z 3.
    const std::vector<Slice> slices = {{3, 1}, {1, 0}, {4, 3}, {2, 2}};

    DicomSeries byNumber = seriesOf(slices);
    const SeriesPlan numbered = planSeries(byNumber, SliceOrder::InstanceNumber);
    EXPECT_EQ(byNumber.slices.front()->instanceNumber, 1);
    EXPECT_EQ(numbered.geometry.positions, (std::vector<double>{0, 2, 1, 3}));
    const auto* against = factsOf<OrderAgainstPositions>(numbered);
    ASSERT_NE(against, nullptr);
    EXPECT_EQ(against->rising, 2u);
    EXPECT_EQ(against->falling, 1u);
    EXPECT_EQ(against->steps, 3u);
    EXPECT_TRUE(against->isRising);

    DicomSeries byPosition = seriesOf(slices);
    const SeriesPlan positioned = planSeries(byPosition, SliceOrder::Position);
    EXPECT_EQ(positioned.geometry.positions, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(byPosition.slices[1]->instanceNumber, 3);
    EXPECT_EQ(factsOf<OrderAgainstPositions>(positioned), nullptr);
    ASSERT_EQ(positioned.runs.size(), 1u);
    EXPECT_EQ(positioned.runs[0].count, 4u);
}

TEST(SeriesPlan, CutsRunsAndFindsTheFillBlocksOfTheirGaps) {
    // Steps of 1 and one gap of 99 empty places: more fill blocks than 16 times three slices.
    DicomSeries series = seriesOf({{1, 0}, {2, 1}, {3, 2}, {4, 102}});
    const SeriesPlan plan = planSeries(series, SliceOrder::InstanceNumber);
    ASSERT_EQ(plan.runs.size(), 2u);
    EXPECT_EQ(plan.runs[0].count, 3u);
    EXPECT_EQ(plan.runs[0].missing, 99u);
    std::vector<std::filesystem::path> files;
    const auto* fill = factsOf<TooManyFillBlocks>(plan, &files);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->fillBlocks, 99u);
    EXPECT_EQ(fill->mostFillBlocks, 64u);
    EXPECT_EQ(fill->gaps, 1u);
    EXPECT_EQ(fill->largestGap, 99u);
    EXPECT_EQ(fill->beforeLargest, std::filesystem::path("in/3.dcm"));
    EXPECT_EQ(fill->afterLargest, std::filesystem::path("in/4.dcm"));
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(std::holds_alternative<TooManyFillBlocks>(plan.findings.back().facts));
}

TEST(SeriesPlan, GivesTheValuesOfWhatItFinds) {
    // Slices compressed under two syntaxes no decoder reads, one of them padded, and a stack
    // leaning 45 degrees.
    DicomSeries series = seriesOf({{1, 0, 0, "1.2.840.10008.1.2.4.100"},
                                   {2, 1, 1, std::string("1.2.840.10008.1.2.4.107\0", 24)},
                                   {3, 2, 2, "1.2.840.10008.1.2.4.100"},
                                   {4, 3, 3}});
    const SeriesPlan plan = planSeries(series, SliceOrder::InstanceNumber);
    std::vector<std::filesystem::path> files;
    const auto* compressed = factsOf<CompressedPixelData>(plan, &files);
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->transferSyntaxes,
              (std::vector<std::string>{"1.2.840.10008.1.2.4.100", "1.2.840.10008.1.2.4.107"}));
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{"in/1.dcm", "in/2.dcm", "in/3.dcm"}));
    const auto* sheared = factsOf<ShearedStack>(plan);
    ASSERT_NE(sheared, nullptr);
    EXPECT_NEAR(sheared->tiltDegrees, 45, 1e-9);
    EXPECT_EQ(factsOf<OrderAgainstPositions>(plan), nullptr);
    EXPECT_EQ(factsOf<TooManyFillBlocks>(plan), nullptr);
}

}  // namespace
}  // namespace pelorin
