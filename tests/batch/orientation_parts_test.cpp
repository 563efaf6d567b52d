// Which series a batch converts as one series an orientation, how it groups their slices and
// names the parts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "batch/name_pattern.h"
#include "batch/orientation_parts.h"
#include "dicom/image_kinds.h"
#include "platform/native_text.h"

namespace pelorin {
namespace {

// The direction cosines of a plane whose normal is (0, 0, 1) turned about x by `degrees`.
std::array<double, 6> turnedAboutX(double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    return {1, 0, 0, 0, std::cos(a), std::sin(a)};
}

struct Slice {
    std::int32_t instance;
    std::array<double, 6> orientation;
    bool isPlaced = true;
    std::uint8_t kinds = 0;  // image_kind bits
};

SeriesCatalogue catalogueOf(const std::vector<std::vector<Slice>>& series) {
    SeriesCatalogue catalogue("/tree");
    for (std::size_t s = 0; s < series.size(); ++s) {
        SeriesFacts facts;
        facts.seriesInstanceUid = "2.25." + std::to_string(s + 1);
        for (const Slice& slice : series[s]) {
            SliceRecord record;
            record.relativePath =
                nativeFromAscii("s" + std::to_string(s) + "/f" + std::to_string(slice.instance));
            record.instanceNumber = slice.instance;
            record.imageOrientation = slice.orientation;
            record.imageKinds = slice.kinds;
            if (slice.isPlaced) {
                record.presentFlags = (std::uint64_t{1} << presence::kImagePosition) |
                                      (std::uint64_t{1} << presence::kImageOrientation);
            }
            catalogue.add(std::move(record), facts);
        }
    }
    return catalogue;
}

struct SplitCase {
    const char* name;
    std::vector<Slice> slices;  // in the order the walk met them
    // The labels of the parts and the instances of each, in order; none: not split.
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> parts;
    std::uint8_t leftOut = 0;  // the kinds --skip leaves out
};

void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

const std::array<double, 6> kAxial{1, 0, 0, 0, 1, 0};
const std::array<double, 6> kCoronal{1, 0, 0, 0, 0, -1};
const std::array<double, 6> kSagittal{0, 1, 0, 0, 0, -1};
const double kHalf = std::sqrt(0.5);

const SplitCase kSplitCases[] = {
    {"OneStack", {{1, kAxial}, {2, kAxial}, {3, turnedAboutX(0.4)}}, {}},
    // Met out of order: the parts follow the Instance Numbers, their slices the walk's order.
    {"ThreePlanes",
     {{6, kSagittal}, {1, kAxial}, {4, kCoronal}, {2, kAxial}, {5, kSagittal}, {3, kCoronal}},
     {{"axial", {1, 2}}, {"coronal", {4, 3}}, {"sagittal", {6, 5}}}},
    {"TwoMostlyAxialAndATurnJustPastTheTolerance",
     {{1, kAxial}, {2, turnedAboutX(30)}, {3, turnedAboutX(0.6)}, {4, turnedAboutX(30.3)}},
     {{"axial", {1}}, {"axial-2", {2, 4}}, {"axial-3", {3}}}},
    // Normals of equal parts along two axes: z before y, y before x.
    {"NormalsOfATieTakeTheFirstAxisOfIt",
     {{1, {1, 0, 0, 0, kHalf, kHalf}},
      {2, {1, 0, 0, 0, kHalf, -kHalf}},
      {3, {0, 0, 1, kHalf, -kHalf, 0}}},
     {{"axial", {1}}, {"axial-2", {2}}, {"coronal", {3}}}},
    {"AnUnplacedSliceAmongPlacedOnes", {{1, kAxial}, {2, kCoronal}, {3, kAxial, false}}, {}},
    {"AnOrientationOfNoNormal", {{1, kAxial}, {2, kCoronal}, {3, {1, 0, 0, 1, 0, 0}}}, {}},
    // Slices that --skip leaves out have no say, and go to the first part, which says so.
    {"ALocalizerLeftOutOfAStack",
     {{1, kAxial}, {2, kAxial}, {3, kCoronal, true, image_kind::kLocalizer}},
     {},
     image_kind::kLocalizer},
    {"ALocalizerOfAnotherKindKeptInAStack",
     {{1, kAxial}, {2, kAxial}, {3, kCoronal, true, image_kind::kDerived}},
     {{"axial", {1, 2}}, {"coronal", {3}}},
     image_kind::kLocalizer},
    {"LeftOutSlicesGoToTheFirstPart",
     {{1, kCoronal, true, image_kind::kLocalizer},
      {3, kSagittal},
      {2, kAxial},
      {4, kAxial, false, image_kind::kLocalizer}},
     {{"axial", {1, 2, 4}}, {"sagittal", {3}}},
     image_kind::kLocalizer},
};

class OrientationSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(OrientationSplit, GroupsThePlacedSlicesOfSeveralOrientations) {
    const SplitCase& c = GetParam();
    const SeriesCatalogue catalogue = catalogueOf({c.slices});
    SeriesSettings settings;
    settings.mode = kSingleVolume;
    settings.skippedKinds = c.leftOut;
    const OrientationSplits splits = orientationSplitsOf(catalogue, settings);
    if (c.parts.empty()) {
        EXPECT_TRUE(splits.empty());
        return;
    }
    ASSERT_EQ(splits.size(), 1u);
    const std::vector<OrientationPart>& parts = splits.at(0);
    ASSERT_EQ(parts.size(), c.parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].label, c.parts[i].first);
        EXPECT_EQ(parts[i].key, "2.25.1 (" + c.parts[i].first + ")");
        const CataloguedSeries part = partSeries(catalogue.series()[0], parts[i]);
        EXPECT_EQ(part.key, parts[i].key);
        std::vector<std::int32_t> instances;
        for (const SliceRecord& slice : part.slices) {
            instances.push_back(slice.instanceNumber);
        }
        EXPECT_EQ(instances, c.parts[i].second) << parts[i].label;
    }
}

INSTANTIATE_TEST_SUITE_P(Series, OrientationSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only where a conversion refuses the series: in the modes of volumes, without --as-stored.
TEST(OrientationSplit, IsMadeOnlyWhereAConversionRefusesTheSeries) {
    const SeriesCatalogue catalogue = catalogueOf({{{1, kAxial}, {2, kCoronal}}});
    const auto splitsIn = [&](ConversionMode mode, bool asStored) {
        SeriesSettings settings;
        settings.mode = mode;
        settings.asStored = asStored;
        return orientationSplitsOf(catalogue, settings).size();
    };
    EXPECT_EQ(splitsIn(kSingleVolume, false), 1u);
    EXPECT_EQ(splitsIn(kFilledVolume, false), 1u);
    EXPECT_EQ(splitsIn(kRunVolumes, false), 1u);
    EXPECT_EQ(splitsIn(kMultiRaw, false), 0u);
    EXPECT_EQ(splitsIn(kSingleVolume, true), 0u);
}

TEST(OrientationPartNames, AreTheSeriesNameAndLabelOwnedAsAnyNameAndCutToFit) {
    // Series 1 and 3 are of two orientations; series 2 is named as series 3, and keeps the name,
    // and series 4 as series 1's axial part.
    const SeriesCatalogue catalogue = catalogueOf({{{1, kAxial}, {2, kCoronal}},
                                                   {{1, kAxial}},
                                                   {{1, kAxial}, {2, kSagittal}},
                                                   {{1, kAxial}}});
    SeriesSettings settings;
    settings.mode = kSingleVolume;
    OrientationSplits splits = orientationSplitsOf(catalogue, settings);
    ASSERT_EQ(splits.size(), 2u);
    const std::string longLeaf(kNameBytes - 1, 'x');
    std::unordered_map<std::string, BatchName> names = {
        {"2.25.1", {"P/" + longLeaf, "2.25.1"}},
        {"2.25.2", {"Q", "2.25.2"}},
        {"2.25.3", {"q", "2.25.3"}},
        {"2.25.4", {"P/" + longLeaf.substr(0, kNameBytes - 1 - 6) + "_AXIAL", "2.25.4"}},
    };
    assignNameOwners(names);
    nameOrientationParts(names, splits, catalogue);
    // Series 3 does not keep its name: it fails as one, unsplit.
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_EQ(names.count("2.25.3 (axial)"), 0u);
    const BatchName& axial = names.at("2.25.1 (axial)");
    EXPECT_EQ(axial.name, "P/" + longLeaf.substr(0, kNameBytes - 1 - 6) + "_axial");
    EXPECT_EQ(names.at("2.25.1 (coronal)").name,
              "P/" + longLeaf.substr(0, kNameBytes - 1 - 8) + "_coronal");
    // One name where case is ignored: the first by key keeps it, part or series.
    EXPECT_EQ(axial.ownerKey, "2.25.1 (axial)");
    EXPECT_EQ(names.at("2.25.4").ownerKey, "2.25.1 (axial)");
    // Series 1 is converted as its parts alone: it keeps its whole name no more.
    EXPECT_EQ(names.at("2.25.1").ownerKey, "");
    EXPECT_EQ(names.at("2.25.3").ownerKey, "2.25.2");
}

TEST(OrientationPartNames, TakeNoKeyOfAnotherSeries) {
    // A series' key is its UID as the files give it, whatever its characters: another series of
    // the tree is keyed as series 1's axial part would be. Series 1 is not split, so that neither
    // takes the other's name and files; it fails as one.
    const SeriesCatalogue catalogue = catalogueOf({{{1, kAxial}, {2, kCoronal}}});
    SeriesSettings settings;
    settings.mode = kSingleVolume;
    OrientationSplits splits = orientationSplitsOf(catalogue, settings);
    ASSERT_EQ(splits.size(), 1u);
    std::unordered_map<std::string, BatchName> names = {
        {"2.25.1", {"S", "2.25.1"}},
        {"2.25.1 (axial)", {"T", "2.25.1 (axial)"}},
    };
    nameOrientationParts(names, splits, catalogue);
    EXPECT_TRUE(splits.empty());
    EXPECT_EQ(names.count("2.25.1 (coronal)"), 0u);
    EXPECT_EQ(names.at("2.25.1 (axial)").name, "T");
    EXPECT_EQ(names.at("2.25.1 (axial)").ownerKey, "2.25.1 (axial)");
    EXPECT_EQ(names.at("2.25.1").ownerKey, "2.25.1");
}

}  // namespace
}  // namespace pelorin
