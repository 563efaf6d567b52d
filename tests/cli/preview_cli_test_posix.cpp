// The preview picture of a series with a bright cube at a known place, read back with Pillow:
// the cube shows at its place in each of the three planes, each plane at its true aspect, and
// the fill blocks of a filled volume are marked.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;

std::string script(const char* name) {
    return std::string(PELORIN_SOURCE_DIR) + "/tests/cli/" + name;
}

// One panel as preview_panels.py tells it.
struct SeenPanel {
    double width = 0;
    double height = 0;
    std::array<double, 4> white{};  // left, top, right, bottom, in pixels of the panel
    std::array<double, 2> red{-1, -1};
};

std::vector<SeenPanel> panelsOf(const std::string& text) {
    std::vector<SeenPanel> panels;
    std::istringstream lines(text);
    for (std::string word; lines >> word;) {
        if (word == "panel") {
            panels.emplace_back();
            lines >> panels.back().width >> panels.back().height;
        } else if (word == "white") {
            for (double& side : panels.back().white) {
                lines >> side;
            }
        } else if (word == "red") {
            std::string rest;
            std::getline(lines, rest);
            if (rest.find("none") == std::string::npos) {
                std::istringstream numbers(rest);
                char skip = 0;
                numbers >> skip >> panels.back().red[0] >> skip >> panels.back().red[1];
            }
        }
    }
    return panels;
}

// Of the 32 x 16 x 12 volume (0.5 x 1 x 2 mm: 16 x 16 x 24 mm), the cube's extent as fractions
// of each plane: columns 12 to 24 of 32, rows 4 to 12 of 16, blocks 3 to 9 of 12 (head at the
// top); the planes' aspects are those of their millimetres.
struct PlaneTruth {
    double aspect;                // width over height
    std::array<double, 4> white;  // left, top, right, bottom fractions
};

const PlaneTruth kPlanes[] = {
    {16.0 / 16.0, {12.0 / 32, 4.0 / 16, 24.0 / 32, 12.0 / 16}},
    {16.0 / 24.0, {12.0 / 32, 3.0 / 12, 24.0 / 32, 9.0 / 12}},
    {16.0 / 24.0, {4.0 / 16, 3.0 / 12, 12.0 / 16, 9.0 / 12}},
};

struct PreviewCase {
    const char* name;
    const char* leftOut;  // places of slices not written, "" for none
    std::vector<std::string> options;
    const char* picture;
    // The fill blocks' rows, as fractions of a plane's height: from the first's top to the
    // last's bottom; none below 0.
    std::array<double, 2> red;
    bool isMiddleFill = false;  // the middle block is a fill block: its plane is marked whole
};

TEST(Preview, ShowsTheCubeWhereItLiesInEachPlane) {
    const PreviewCase cases[] = {
        {"volume", "", {"--mode", "volume"}, "c.png", {-1, -1}},
        {"nifti only", "", {"--mode", "volume", "--format", "nifti-gz"}, "c.png", {-1, -1}},
        {"filled", "1,10", {"--mode", "filled"}, "c.png", {1.0 / 12, 11.0 / 12}},
        // The middle block a fill block: its plane is marked whole, and shows no cube.
        {"filled through the middle",
         "6",
         {"--mode", "filled"},
         "c.png",
         {6.0 / 12, 7.0 / 12},
         true},
        {"batch", "", {"--batch", "--mode", "volume", "--name", "c"}, "c.png", {-1, -1}},
    };
    for (const PreviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::vector<std::string> make = {script("cube_series.py"), (dir / "in").string()};
        if (*c.leftOut != '\0') {
            make.push_back(c.leftOut);
        }
        const auto made = runProgram("/usr/bin/python3", make);
        ASSERT_EQ(made.status, 0) << made.err;
        fs::create_directories(dir / "out");
        std::vector<std::string> arguments = c.options;
        const bool isBatch = c.options.front() == "--batch";
        arguments.insert(arguments.end(),
                         {"--quiet", "--preview", (dir / "in").string(),
                          isBatch ? (dir / "out").string() : (dir / "out" / "c").string()});
        const auto run = runProgram(kConvert, arguments);
        ASSERT_EQ(run.status, 0) << run.err;

        const auto read = runProgram(
            "/usr/bin/python3", {script("preview_panels.py"), (dir / "out" / c.picture).string()});
        ASSERT_EQ(read.status, 0) << read.err;
        const auto panels = panelsOf(read.out);
        ASSERT_EQ(panels.size(), 3u) << read.out;
        for (std::size_t p = 0; p < panels.size(); ++p) {
            SCOPED_TRACE("plane " + std::to_string(p));
            const SeenPanel& seen = panels[p];
            const PlaneTruth& truth = kPlanes[p];
            EXPECT_NEAR(seen.width / seen.height, truth.aspect, 2.0 / seen.height) << read.out;
            const std::array<double, 4> extent = {seen.width, seen.height, seen.width, seen.height};
            const bool isMiddleFill = c.isMiddleFill;
            // A fill block holds no cube.
            for (std::size_t side = 0; side < 4 && !(p == 0 && isMiddleFill); ++side) {
                EXPECT_NEAR(seen.white[side], truth.white[side] * extent[side], 1.5)
                    << "side " << side << "\n"
                    << read.out;
            }
            // The planes of the middle row and column cross every block; the middle block's
            // plane is all fill or none.
            std::array<double, 2> red = {-1, -1};
            if (p != 0 && c.red[0] >= 0) {
                red = {c.red[0] * seen.height, c.red[1] * seen.height};
            } else if (p == 0 && isMiddleFill) {
                red = {0, seen.height};
            }
            for (std::size_t end = 0; end < 2; ++end) {
                EXPECT_NEAR(seen.red[end], red[end], 1.5) << read.out;
            }
        }
    }
}

// --batch --preview: a page beside the manifest that opens in a browser without a word in its
// console and shows a card with its picture for every series.
TEST(PreviewPage, OpensInChromiumWithACardPerSeries) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps adds it)";
    }
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 6;
    options.rows = 16;
    options.columns = 16;
    const auto layout = sample::writeTree(dir / "tree", 5, options);
    const auto run = runProgram(kConvert, {"--quiet", "--batch", "--mode", "volume", "--preview",
                                           (dir / "tree").string(), (dir / "out").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path page = dir / "out" / "pelorin-preview.html";
    const std::string html = test::readFile(page);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos) << "nothing is fetched from elsewhere";

    const fs::path shot = dir / "shot.png";
    const auto browser =
        runProgram("chromium", {"--headless", "--no-sandbox", "--disable-gpu",
                                "--enable-logging=stderr", "--v=0", "--window-size=800,2400",
                                "--screenshot=" + shot.string(), "file://" + page.string()});
    ASSERT_EQ(browser.status, 0) << browser.err;
    EXPECT_EQ(browser.err.find("CONSOLE"), std::string::npos) << browser.err;
    const auto cards = runProgram("/usr/bin/python3", {script("page_cards.py"), shot.string()});
    ASSERT_EQ(cards.status, 0) << cards.err;
    std::istringstream lines(cards.out);
    std::size_t count = 0;
    for (std::string word; lines >> word;) {
        double top = 0;
        double bottom = 0;
        double dark = 0;
        lines >> top >> bottom >> dark;
        EXPECT_GT(dark, 10000) << "card " << count << " shows no picture\n" << cards.out;
        ++count;
    }
    EXPECT_EQ(count, layout.size()) << cards.out;
}

}  // namespace
}  // namespace pelorin
