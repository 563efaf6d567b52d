// What the window refuses of a folder, decided on the findings of its planned series: slices in
// several orientations, and placed slices mixed with unplaced ones, are no volume in the modes of
// volumes; every other series converts as it always has, even those the command line refuses.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "job/conversion_job.h"
#include "job/refusal_policy.h"
#include "sample/sample_series.h"
#include "tests/support/recording_host.h"
#include "tests/support/temp_dir.h"
#include "window/failure_texts.h"
#include "window/volume_refusal.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

sample::SeriesOptions stack() {
    sample::SeriesOptions options;
    options.positions = 4;
    options.rows = options.columns = 4;
    options.seriesUid = "2.25.6100";
    options.studyUid = "2.25.6101";
    return options;
}

// Three slices of each plane, one series; the first file outside the axial plane.
fs::path writeThreePlanes(const fs::path& folder, int planes) {
    const std::array<double, 6> kPlanes[] = {
        {1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}};
    sample::SeriesOptions plane = stack();
    plane.positions = 3;
    plane.thickness = 10;
    fs::path firstOther;
    for (int k = 0; k < planes; ++k) {
        plane.orientation = kPlanes[k];
        plane.firstInstance = 1 + 3 * k;
        plane.seed = 10 + static_cast<std::uint64_t>(k);
        const auto files = sample::writeSeries(folder, plane);
        if (k == 1) {
            firstOther = files.front();
        }
    }
    return firstOther;
}

struct RefusalCase {
    const char* name;
    // Writes the folder; the file the refusal names, where one is expected.
    std::function<fs::path(const fs::path&)> write;
    std::optional<std::size_t> refusedOrientations;  // none: converted in every mode
    bool isRefusedByTheCommandLine;                  // in the modes of volumes, without --as-stored
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

const RefusalCase kCases[] = {
    {"OneStack",
     [](const fs::path& in) {
         sample::writeSeries(in, stack());
         return fs::path();
     },
     std::nullopt, false},
    {"TiltedStack",
     [](const fs::path& in) {
         auto options = stack();
         options.tiltDegrees = 20;
         sample::writeSeries(in, options);
         return fs::path();
     },
     std::nullopt, false},
    // A first slice of another size: the command line refuses it, the window never has.
    {"LargerFirstSlice",
     [](const fs::path& in) {
         auto options = stack();
         options.firstInstance = 2;
         sample::writeSeries(in, options);
         options.rows = options.columns = 64;
         sample::writeSlice(in, options, {1, 1.25, 9});
         return fs::path();
     },
     std::nullopt, true},
    {"RepeatedVolumes",
     [](const fs::path& in) {
         auto options = stack();
         for (int k = 0; k < 3; ++k) {
             options.firstInstance = 1 + 4 * k;
             options.seed = 20 + static_cast<std::uint64_t>(k);
             sample::writeSeries(in, options);
         }
         return fs::path();
     },
     std::nullopt, false},
    {"NoSlicePlaced",
     [](const fs::path& in) {
         auto options = stack();
         options.placed = false;
         sample::writeSeries(in, options);
         return fs::path();
     },
     std::nullopt, false},
    {"ThreePlaneLocalizer", [](const fs::path& in) { return writeThreePlanes(in, 3); }, 3, true},
    {"TwoPlanes", [](const fs::path& in) { return writeThreePlanes(in, 2); }, 2, true},
    {"UnplacedAmongPlaced",
     [](const fs::path& in) {
         auto options = stack();
         sample::writeSeries(in, options);
         options.placed = false;
         options.firstInstance = 5;
         return sample::writeSlice(in, options, {5, -5, 4});
     },
     0, true},
};

class WindowVolumeRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Each mode as the window converts it: the refusal is decided on the findings heard before
// anything is written, and then nothing is.
TEST_P(WindowVolumeRefusal, FollowsTheStackOfTheSlicesInEachMode) {
    const RefusalCase& c = GetParam();
    test::TempDir dir;
    const fs::path named = c.write(dir / "in");
    for (const ConversionMode mode : {kMultiRaw, kSingleVolume, kFilledVolume, kRunVolumes}) {
        SCOPED_TRACE(mode);
        const fs::path out = dir / ("out" + std::to_string(mode));
        fs::create_directories(out);
        std::optional<VolumeRefusal> refusal;
        bool isRefusedByTheCommandLine = false;
        const auto heard = [&](const SeriesFindings& findings) {
            std::vector<SeriesFinding> unchecked;
            for (const CheckedFinding& finding : findings.findings) {
                unchecked.push_back(finding.finding);
            }
            for (const CheckedFinding& checked : checkedFindings(unchecked, mode, false)) {
                isRefusedByTheCommandLine |= checked.refusalAdvice != nullptr;
            }
            refusal = volumeRefusalOf(findings, mode);
            return !refusal;
        };
        test::RecordingSink progress;
        test::RecordingReporter errors;
        // The folder is named as the window names it, ending in its separator.
        const int result = runConversion(mode, (dir / "in" / "").native(), (out / "s").native(),
                                         progress, errors, heard);
        EXPECT_TRUE(errors.failures.empty());
        if (mode != kMultiRaw) {
            EXPECT_EQ(isRefusedByTheCommandLine, c.isRefusedByTheCommandLine);
        }
        // One file of each slice: mode raw is never refused.
        if (!c.refusedOrientations || mode == kMultiRaw) {
            EXPECT_EQ(refusal, std::nullopt);
            EXPECT_EQ(result, 0);
            if (mode == kMultiRaw) {
                // Every file of the folder is a slice of its own.
                EXPECT_EQ(std::distance(fs::directory_iterator(out), {}),
                          std::distance(fs::directory_iterator(dir / "in"), {}));
            }
            EXPECT_FALSE(fs::is_empty(out));
            continue;
        }
        ASSERT_NE(refusal, std::nullopt);
        EXPECT_EQ(refusal->orientations, *c.refusedOrientations);
        EXPECT_EQ(refusal->file.filename(), named.filename());
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_TRUE(progress.calls.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, WindowVolumeRefusal, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowVolumeRefusal, SaysTheOrientationsInTheWindowsWords) {
    const RefusalTexts several = refusalTexts(VolumeRefusal{3, {}});
    EXPECT_EQ(
        several.text,
        "スライスが3通りの向きにあり（位置決め画像か放射状の撮像）、ボリュームになりません。");
    EXPECT_EQ(std::string(several.caption), "変換エラー");
    const RefusalTexts unplaced = refusalTexts(VolumeRefusal{0, {}});
    EXPECT_EQ(unplaced.text, "位置か向きのないスライスが混ざっていて、ボリュームになりません。");
    EXPECT_EQ(std::string(unplaced.caption), "変換エラー");
}

}  // namespace
}  // namespace pelorin
