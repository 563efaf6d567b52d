// Where the slices of a series lie: the normal of the first slice's orientation, each slice's
// position along it, the series' direction, its typical step and tilt; the order by position;
// and the slice pitch and placement of a volume of some of its slices.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "series/position_order.h"
#include "series/slice_geometry.h"
#include "series/volume_geometry.h"

namespace pelorin {
namespace {

struct Slice {
    std::optional<Vector3> position;  // Image Position (Patient), when present
    double location = 0;              // Slice Location
    double thickness = 1;
};

using Orientation = std::optional<std::array<double, 6>>;

DicomSeries seriesOf(const std::vector<Slice>& slices, Orientation orientation = std::nullopt) {
    DicomSeries series;
    for (const Slice& s : slices) {
        auto slice = std::make_unique<SliceHeader>("slice" + std::to_string(series.slices.size()));
        if (s.position) {
            slice->imagePosition = *s.position;
            slice->setPresent(presence::kImagePosition, true);
        }
        if (orientation) {
            slice->imageOrientation = *orientation;
            slice->setPresent(presence::kImageOrientation, true);
        }
        slice->sliceLocation = s.location;
        slice->sliceThickness = s.thickness;
        series.slices.push_back(std::move(slice));
    }
    return series;
}

DicomSeries axial(const std::vector<double>& z) {
    std::vector<Slice> slices;
    for (const double v : z) {
        slices.push_back({Vector3{-100, -120, v}});
    }
    return seriesOf(slices);
}

void expectNear(const Vector3& seen, const Vector3& expected) {
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(seen[k], expected[k], 1e-12) << "part " << k;
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SliceAxes, TheNormalIsTheCrossProductOfTheFirstSlicesCosines) {
    struct Case {
        const char* name;
        Orientation orientation;
        Vector3 normal;
        bool hasOrientation;
    };
    const Case cases[] = {
        {"axial", std::array<double, 6>{1, 0, 0, 0, 1, 0}, {0, 0, 1}, true},
        {"sagittal", std::array<double, 6>{0, 1, 0, 0, 0, -1}, {-1, 0, 0}, true},
        {"coronal", std::array<double, 6>{1, 0, 0, 0, 0, -1}, {0, 1, 0}, true},
        {"cosines of other lengths are normalised",
         std::array<double, 6>{2, 0, 0, 0, 3, 0},
         {0, 0, 1},
         true},
        {"absent", std::nullopt, {0, 0, 1}, false},
        {"parallel cosines", std::array<double, 6>{1, 0, 0, 1, 0, 0}, {0, 0, 1}, false},
        {"not finite", std::array<double, 6>{1, 0, 0, 0, HUGE_VAL, 0}, {0, 0, 1}, false},
        {"not a number", std::array<double, 6>{1, 0, 0, 0, kNaN, 0}, {0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeriesGeometry geometry =
            seriesGeometry(seriesOf({{Vector3{3, 4, 5}}, {Vector3{3, 4, 6}}}, c.orientation));
        expectNear(geometry.axes.normal, c.normal);
        EXPECT_EQ(geometry.axes.hasOrientation, c.hasOrientation);
        EXPECT_NEAR(length(geometry.axes.alongRow), 1.0, 1e-12);
        EXPECT_NEAR(length(geometry.axes.alongColumn), 1.0, 1e-12);
    }
}

TEST(SeriesGeometry, PositionsLieAlongTheNormal) {
    // Sagittal: the normal is -x, so x falling from slice to slice is p rising.
    const auto sagittal =
        seriesGeometry(seriesOf({{Vector3{10, -5, 7}}, {Vector3{8, -5, 7}}, {Vector3{4, -5, 7}}},
                                std::array<double, 6>{0, 1, 0, 0, 0, -1}));
    EXPECT_EQ(sagittal.positions, (std::vector<double>{-10, -8, -4}));
    EXPECT_TRUE(sagittal.isRising);
    EXPECT_EQ(sagittal.typicalStep, 2);
    EXPECT_EQ(sagittal.stepAfter(1), 4);

    // Without an Image Position on the first slice, the Slice Locations.
    const auto located = seriesGeometry(seriesOf({{std::nullopt, 3}, {Vector3{0, 0, 9}, 1}}));
    EXPECT_TRUE(located.usesSliceLocation);
    EXPECT_EQ(located.positions, (std::vector<double>{3, 1}));
    EXPECT_FALSE(located.isRising);
    EXPECT_EQ(located.tiltDegrees, 0);
}

TEST(SeriesGeometry, DirectionRunsFromTheFirstSliceToTheLast) {
    EXPECT_FALSE(seriesGeometry(axial({5, 3, 1})).isRising);
    EXPECT_TRUE(seriesGeometry(axial({1, 3, 5})).isRising);
    // Equal ends fall, as a series of one slice does.
    EXPECT_FALSE(seriesGeometry(axial({1, 3, 1})).isRising);
    EXPECT_FALSE(seriesGeometry(axial({1})).isRising);
    // A step is positive along the direction in either case.
    EXPECT_EQ(seriesGeometry(axial({5, 3, 1})).stepAfter(0), 2);
    EXPECT_EQ(seriesGeometry(axial({1, 3, 5})).stepAfter(0), 2);
}

TEST(SeriesGeometry, SpacingIsTheTypicalStepOrTheThickness) {
    struct Case {
        const char* name;
        std::vector<double> z;
        double typicalStep;  // NaN: none
        double spacing;
    };
    // Every slice 7 thick.
    const Case cases[] = {
        {"three slices", {0, -6, -12}, 6, 6},
        {"lower median", {0, -1, -2, -4, -6}, 1, 1},
        {"steps against the direction left out", {0, 2, -1, -2, -3}, 1, 1},
        {"two slices", {0, -6}, kNaN, 7},
        {"one slice", {0}, kNaN, 7},
        {"no positive step", {0, 0, 0}, kNaN, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Slice> slices;
        for (const double z : c.z) {
            slices.push_back({Vector3{0, 0, z}, 0, 7});
        }
        const SeriesGeometry geometry = seriesGeometry(seriesOf(slices));
        if (std::isnan(c.typicalStep)) {
            EXPECT_FALSE(geometry.hasTypicalStep());
        } else {
            EXPECT_EQ(geometry.typicalStep, c.typicalStep);
        }
        EXPECT_EQ(geometry.spacing, c.spacing);
    }
}

TEST(LowerMedian, TakesTheLowerMiddleValue) {
    EXPECT_TRUE(std::isnan(lowerMedian({})));
    EXPECT_EQ(lowerMedian({3}), 3);
    EXPECT_EQ(lowerMedian({4, 2}), 2);
    EXPECT_EQ(lowerMedian({5, 1, 3}), 3);
    EXPECT_EQ(lowerMedian({4, 1, 3, 2}), 2);
}

TEST(SeriesGeometry, TiltIsTheLeanOfTheDisplacementFromTheNormal) {
    const double shift = std::tan(20.0 * std::acos(-1.0) / 180);
    // Each slice one step down and tan(20 degrees) of a step along y.
    const auto tilted = seriesGeometry(
        seriesOf({{Vector3{0, 0, 0}}, {Vector3{0, shift, -1}}, {Vector3{0, 2 * shift, -2}}}));
    EXPECT_NEAR(tilted.tiltDegrees, 20, 1e-9);
    EXPECT_TRUE(tilted.isSheared());
    EXPECT_EQ(tilted.positions, (std::vector<double>{0, -1, -2}));

    // Positions of a few digits lean by a trace only.
    const auto rounded =
        seriesGeometry(seriesOf({{Vector3{-125.0001, -125, 0}}, {Vector3{-125, -124.9999, -150}}}));
    EXPECT_GT(rounded.tiltDegrees, 0);
    EXPECT_FALSE(rounded.isSheared());
    EXPECT_EQ(seriesGeometry(axial({5, 5})).tiltDegrees, 0);
}

std::vector<std::string> namesOf(const DicomSeries& series) {
    std::vector<std::string> names;
    for (const auto& slice : series.slices) {
        names.push_back(slice->filePath().string());
    }
    return names;
}

TEST(PositionOrder, SortsAlongTheDirectionOfTheInstanceNumberOrder) {
    struct Case {
        const char* name;
        std::vector<double> z;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"falling", {0, -2, -1, -3}, {"slice0", "slice2", "slice1", "slice3"}},
        {"rising", {1, 3, 2, 4}, {"slice0", "slice2", "slice1", "slice3"}},
        {"equal positions keep their order",
         {5, 4, 5, 4, 3},
         {"slice0", "slice2", "slice1", "slice3", "slice4"}},
        {"not a number last", {3, kNaN, 1, 2}, {"slice0", "slice3", "slice2", "slice1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DicomSeries series = axial(c.z);
        orderByPosition(series);
        EXPECT_EQ(namesOf(series), c.order);
    }
}

TEST(VolumeGeometry, PitchSpansTheBlocksFromTheFirstSliceToTheLast) {
    const DicomSeries series = axial({10, 8, 4, 2});
    const SeriesGeometry geometry = seriesGeometry(series);
    const VolumeGeometry all = volumeGeometry(series, geometry, 0, 3, 4);
    EXPECT_EQ(all.slicePitch, 8.0 / 3);
    expectNear(all.placement.origin, {-100, -120, 10});
    expectNear(all.placement.alongRow, {1, 0, 0});
    expectNear(all.placement.alongColumn, {0, 1, 0});
    expectNear(all.placement.acrossSlices, {0, 0, -1});
    EXPECT_EQ(all.placement.sliceStep, all.slicePitch);
    // Filled: one fill block stands at z = 6.
    EXPECT_EQ(volumeGeometry(series, geometry, 0, 3, 5).slicePitch, 2);
    // A run of the last two slices.
    const VolumeGeometry run = volumeGeometry(series, geometry, 2, 3, 2);
    EXPECT_EQ(run.slicePitch, 2);
    expectNear(run.placement.origin, {-100, -120, 4});
    // One block: its slice's thickness, stacked along n.
    const VolumeGeometry one = volumeGeometry(series, geometry, 1, 1, 1);
    EXPECT_EQ(one.slicePitch, 1);
    expectNear(one.placement.acrossSlices, {0, 0, 1});

    const DicomSeries rising = axial({2, 4, 6});
    const VolumeGeometry up = volumeGeometry(rising, seriesGeometry(rising), 0, 2, 3);
    expectNear(up.placement.acrossSlices, {0, 0, 1});
}

TEST(VolumeGeometry, ASeriesOfSliceLocationsLiesAlongTheNormal) {
    const DicomSeries series = seriesOf({{std::nullopt, 3}, {std::nullopt, 1}});
    const VolumeGeometry volume = volumeGeometry(series, seriesGeometry(series), 0, 1, 2);
    EXPECT_EQ(volume.slicePitch, 2);
    expectNear(volume.placement.origin, {0, 0, 3});
    expectNear(volume.placement.acrossSlices, {0, 0, -1});
}

TEST(VolumeGeometry, AShearedVolumeStepsAlongTheDisplacement) {
    // Three slices a step of 3 apart along n = (0, 0, 1), moving 4 along y per step.
    const DicomSeries series =
        seriesOf({{Vector3{0, 0, 0}}, {Vector3{0, 4, 3}}, {Vector3{0, 8, 6}}});
    const SeriesGeometry geometry = seriesGeometry(series);
    ASSERT_TRUE(geometry.isSheared());
    const VolumeGeometry volume = volumeGeometry(series, geometry, 0, 2, 3);
    // The .vif keeps the step along n; the placement the slices' real step.
    EXPECT_EQ(volume.slicePitch, 3);
    expectNear(volume.placement.acrossSlices, {0, 0.8, 0.6});
    EXPECT_EQ(volume.placement.sliceStep, 5);
    // Filled with one more block between: the step halves.
    EXPECT_EQ(volumeGeometry(series, geometry, 0, 2, 5).placement.sliceStep, 2.5);
}

}  // namespace
}  // namespace pelorin
