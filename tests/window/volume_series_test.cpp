// The convert button on series that are not one stack of single-frame slices: an enhanced CT, a
// mosaic and a series of five repeated volumes convert in every mode into exactly the files that
// pelorin-convert.exe writes of the same folder, whose geometry its own tests check; a three-plane
// localizer makes no volume: an error box says why, and nothing is written. The enhanced CT and
// the mosaic are made by pydicom before this test on the Linux side (make_frame_series.py).
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/win32/convert_run.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

namespace fs = std::filesystem;

const fs::path kFrameSeries = fs::absolute(PELORIN_FRAME_SERIES);

std::map<std::string, std::string> writtenFiles(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

struct WindowMode {
    const char* name;  // pelorin-convert's
    std::vector<ControlId> clicks;
};

const WindowMode kModes[] = {
    {"raw", {kMultiRawRadio}},
    {"volume", {kVolumeOutputRadio, kSingleVolRadio}},
    {"runs", {kVolumeOutputRadio, kSpaceMultiVolRadio}},
    {"filled", {kVolumeOutputRadio, kSpaceSingleVolRadio}},
};

std::wstring wide(const char* text) {
    return fs::path(text).wstring();
}

sample::SeriesOptions smallSlices(std::uint64_t seed) {
    sample::SeriesOptions options;
    options.rows = 3;
    options.columns = 2;
    options.seed = seed;
    options.seriesUid = "2.25.5300";
    options.studyUid = "2.25.5301";
    return options;
}

// Five volumes of the same four positions, one after the other in Instance Number order; the
// pixel bytes of each.
std::vector<std::string> writeFiveVolumes(const fs::path& folder) {
    std::vector<std::string> volumes;
    for (int k = 0; k < 5; ++k) {
        sample::SeriesOptions options = smallSlices(40 + static_cast<std::uint64_t>(k));
        options.positions = 4;
        options.thickness = 2.5;
        options.firstInstance = 1 + 4 * k;
        sample::writeSeries(folder, options);
        std::string bytes;
        for (const sample::SliceSpec& slice : sample::seriesSlices(options)) {
            bytes += sample::pixelBytes(options, slice);
        }
        volumes.push_back(bytes);
    }
    return volumes;
}

// Three slices each of an axial, a coronal and a sagittal plane, one series; the first file
// outside the axial plane.
fs::path writeThreePlanes(const fs::path& folder) {
    const std::array<double, 6> kPlanes[] = {
        {1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, -1}};
    fs::path firstOther;
    for (int k = 0; k < 3; ++k) {
        sample::SeriesOptions plane = smallSlices(10 + static_cast<std::uint64_t>(k));
        plane.positions = 3;
        plane.rows = plane.columns = 4;
        plane.thickness = 10;
        plane.orientation = kPlanes[k];
        plane.firstInstance = 1 + 3 * k;
        const auto files = sample::writeSeries(folder, plane);
        if (k == 1) {
            firstOther = files.front();
        }
    }
    return firstOther;
}

class ConvertingWindow {
  public:
    explicit ConvertingWindow(const fs::path& folder) : folder_(folder), pelorin_(folder) {}

    const PelorinWindow& window() const { return pelorin_; }

    // A new output folder, and the output name in it, set in the window.
    fs::path nextOutput(const fs::path& input, const WindowMode& mode) {
        const fs::path out = folder_ / ("out" + std::to_string(++outputs_));
        fs::create_directory(out);
        pelorin_.setText(kInputFolderEdit, input.wstring() + L"\\");
        pelorin_.setText(kOutputNameEdit, (out / "scan").wstring());
        for (ControlId id : mode.clicks) {
            pelorin_.click(id);
        }
        return out;
    }

    std::map<std::string, std::string> convert(const fs::path& input, const WindowMode& mode) {
        const fs::path out = nextOutput(input, mode);
        pelorin_.click(kConvertButton);
        return writtenFiles(out);
    }

    int close() { return pelorin_.close(); }

  private:
    fs::path folder_;
    PelorinWindow pelorin_;
    int outputs_ = 0;
};

std::map<std::string, std::string> commandLineFiles(const fs::path& input, const fs::path& out,
                                                    const WindowMode& mode) {
    fs::create_directory(out);
    const auto run = win32_test::runConvert({L"--quiet", L"--mode", wide(mode.name),
                                             input.wstring() + L"\\", (out / "scan").wstring()});
    EXPECT_EQ(run.status, 0u) << run.err;
    return writtenFiles(out);
}

TEST(VolumeSeries, ConvertIntoTheFilesOfTheCommandLine) {
    for (const char* made : {"enhanced", "mosaic"}) {
        ASSERT_TRUE(fs::is_directory(kFrameSeries / made)) << kFrameSeries / made;
    }
    test::TempDir folder;
    const std::vector<std::string> volumes = writeFiveVolumes(folder / "volumes");
    ConvertingWindow pelorin(folder.path());
    ASSERT_NE(pelorin.window().mainWindow(), nullptr);

    struct Input {
        fs::path folder;
        std::string blocks;  // the images' samples in slice order
        std::size_t volumes;
    };
    std::string allVolumes;
    for (const std::string& volume : volumes) {
        allVolumes += volume;
    }
    const Input inputs[] = {
        {kFrameSeries / "enhanced", test::readFile(kFrameSeries / "enhanced-reference.raw"), 1},
        {kFrameSeries / "mosaic", test::readFile(kFrameSeries / "mosaic-reference.raw"), 1},
        {folder / "volumes", allVolumes, volumes.size()},
    };
    int run = 0;
    for (const Input& input : inputs) {
        for (const WindowMode& mode : kModes) {
            SCOPED_TRACE(input.folder.filename().string() + " " + mode.name);
            const auto window = pelorin.convert(input.folder, mode);
            const auto cli =
                commandLineFiles(input.folder, folder / ("cli" + std::to_string(++run)), mode);
            EXPECT_TRUE(window == cli) << "the window's files differ from the command line's";
            if (std::string(mode.name) != "volume") {
                continue;
            }
            // One volume of each: its blocks are pydicom's images, in their order.
            std::string blocks;
            for (std::size_t k = 1; k <= input.volumes; ++k) {
                const std::string name =
                    input.volumes == 1 ? "scan.vol" : "scan_" + std::to_string(k) + ".vol";
                ASSERT_EQ(window.count(name), 1u) << name;
                EXPECT_EQ(window.count(name.substr(0, name.size() - 3) + "vif"), 1u) << name;
                blocks += window.at(name);
            }
            EXPECT_EQ(window.size(), 2 * input.volumes);
            EXPECT_TRUE(blocks == input.blocks) << "the blocks are not the images in order";
        }
    }
    EXPECT_EQ(pelorin.close(), 0);
}

std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        if (!line.empty() && line.back() == L'\r') {
            line.pop_back();
        }
        lines.push_back(line);
        if (end == std::wstring::npos) {
            return lines;
        }
        start = end + 1;
    }
}

TEST(VolumeSeries, AThreePlaneLocalizerMakesNoVolumeAndWritesNothing) {
    test::TempDir folder;
    const fs::path firstOther = writeThreePlanes(folder / "localizer");
    ConvertingWindow pelorin(folder.path());
    ASSERT_NE(pelorin.window().mainWindow(), nullptr);
    for (const WindowMode& mode : kModes) {
        SCOPED_TRACE(mode.name);
        const fs::path out = pelorin.nextOutput(folder / "localizer", mode);
        if (std::string(mode.name) == "raw") {
            // One file of each slice, as ever.
            pelorin.window().click(kConvertButton);
            EXPECT_EQ(writtenFiles(out).size(), 9u);
            continue;
        }
        pelorin.window().clickWithoutWaiting(kConvertButton);
        const HWND box = pelorin.window().waitForDialog(L"変換エラー");
        ASSERT_NE(box, nullptr);
        const auto lines = linesOf(textOf(GetDlgItem(box, 0xFFFF)));
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(
            lines[0] ==
            L"スライスが3通りの向きにあり（位置決め画像か放射状の撮像）、ボリュームになりません"
            L"。");
        EXPECT_TRUE(lines[1] == firstOther.wstring());
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        // Decided before anything was written.
        EXPECT_TRUE(writtenFiles(out).empty());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
        pelorin.window().sync();
        EXPECT_TRUE(writtenFiles(out).empty());
        EXPECT_TRUE(pelorin.window().isEnabled(kConvertButton));
        EXPECT_FALSE(pelorin.window().isVisible(kProgressBar));
    }
    EXPECT_EQ(pelorin.close(), 0);
}

}  // namespace
}  // namespace pelorin::window_test
