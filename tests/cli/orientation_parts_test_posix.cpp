// A series whose slices lie in several orientations (a three-plane localizer, a radial series)
// converted by the batch as one series an orientation: each part named after the series and its
// orientation, written as a single-folder conversion of its slices alone writes it, placed where
// the slices' own headers (read by pydicom) put them, listed on a manifest line of its own, and
// skipped as up to date by the next run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sample/sample_series.h"
#include "series/uid_hash.h"
#include "tests/cli/program_run.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/header_lines.h"
#include "tests/support/sample_expectations.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;
using test::kConvert;
using test::runProgram;
using Point = std::array<double, 3>;
using test::headerLine;
using test::triples;

// The output name of the fixtures' series under the default pattern.
const std::string kName = "20240102_1_CT_" + uidHashText("2.25.9100");

struct Plane {
    const char* label;  // of its part
    std::array<double, 6> orientation;
    std::array<double, 2> pixelSpacing;
    double firstZ;
};

// Three slices of each plane, one series (instances 1 to 9), into `folder`, and each plane's
// files besides into a folder of its own below `alone` named by its label.
void writePlanes(const std::vector<Plane>& planes, const fs::path& folder, const fs::path& alone) {
    sample::SeriesOptions options;
    options.positions = 3;
    options.rows = 4;
    options.columns = 6;
    options.seriesUid = "2.25.9100";
    options.studyUid = "2.25.9101";
    options.thickness = 2;
    for (std::size_t k = 0; k < planes.size(); ++k) {
        options.orientation = planes[k].orientation;
        options.pixelSpacing = planes[k].pixelSpacing;
        options.firstZ = planes[k].firstZ;
        options.firstInstance = 1 + 3 * static_cast<std::int32_t>(k);
        options.seed = 20 + k;
        for (const fs::path& file : sample::writeSeries(folder, options)) {
            fs::create_directories(alone / planes[k].label);
            fs::copy_file(file, alone / planes[k].label / file.filename());
        }
    }
}

const std::vector<Plane> kLocalizer = {
    {"axial", {1, 0, 0, 0, 1, 0}, {0.5, 0.8}, 10},
    {"coronal", {1, 0, 0, 0, 0, -1}, {0.6, 0.7}, -20},
    {"sagittal", {0, 1, 0, 0, 0, -1}, {0.9, 0.4}, 30},
};

// What pydicom reads of each slice file of `folder`: Image Position, Image Orientation, Pixel
// Spacing, by Instance Number.
struct SliceGeometry {
    Point position;
    Point row;
    Point column;
    std::array<double, 2> spacing;
};

std::map<int, SliceGeometry> pydicomGeometry(const fs::path& folder) {
    const auto run = runProgram(
        "/usr/bin/python3",
        {"-c",
         "import pydicom, pathlib, sys\n"
         "for f in pathlib.Path(sys.argv[1]).iterdir():\n"
         "    d = pydicom.dcmread(f)\n"
         "    print(d.InstanceNumber, *d.ImagePositionPatient, *d.ImageOrientationPatient, "
         "*d.PixelSpacing)",
         folder.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<int, SliceGeometry> slices;
    std::istringstream lines(run.out);
    int instance = 0;
    SliceGeometry g{};
    while (lines >> instance >> g.position[0] >> g.position[1] >> g.position[2] >> g.row[0] >>
           g.row[1] >> g.row[2] >> g.column[0] >> g.column[1] >> g.column[2] >> g.spacing[0] >>
           g.spacing[1]) {
        slices[instance] = g;
    }
    return slices;
}

Point scaled(const Point& v, double k) {
    return {v[0] * k, v[1] * k, v[2] * k};
}

void expectNear(const Point& seen, const Point& expected, const std::string& what) {
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(seen[i], expected[i], 1e-4) << what << " part " << i;
    }
}

// The NRRD header places the volume where the slices' own headers put them: the first slice
// (by Instance Number) at the origin, the rows and columns along their directions at their
// spacings, the slices stepping from the first to the last.
void expectPlacedAsTheSlicesSay(const std::string& header,
                                const std::map<int, SliceGeometry>& slices,
                                const std::string& what) {
    const auto origin = triples(headerLine(header, "space origin"));
    const auto directions = triples(headerLine(header, "space directions"));
    ASSERT_EQ(origin.size(), 1u) << what << header;
    ASSERT_EQ(directions.size(), 3u) << what << header;
    ASSERT_EQ(slices.size(), 3u) << what;
    const SliceGeometry& first = slices.begin()->second;
    const SliceGeometry& last = slices.rbegin()->second;
    expectNear(origin[0], first.position, what + " origin");
    expectNear(directions[0], scaled(first.row, first.spacing[1]), what + " along a row");
    expectNear(directions[1], scaled(first.column, first.spacing[0]), what + " along a column");
    const double steps = static_cast<double>(slices.size() - 1);
    Point step{};
    for (std::size_t i = 0; i < 3; ++i) {
        step[i] = (last.position[i] - first.position[i]) / steps;
    }
    expectNear(directions[2], step, what + " slice direction");
}

// The part's files below `dir`/out are those a single-folder conversion of its plane's slices
// alone writes (but for the data file its header names), placed as the slices say; its NRRD
// header's suffix.
void expectAsTheSlicesAlone(const fs::path& dir, const std::string& label,
                            const std::vector<std::string>& options, const std::string& suffix) {
    const std::string base = kName + "_" + label;
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"--header", "nrrd", (dir / "planes" / label).string(),
                                       (dir / label).string()});
    const auto alone = runProgram(kConvert, arguments);
    ASSERT_EQ(alone.status, 0) << alone.err;
    const auto expected = test::writtenOutputs(dir, label);
    auto written = test::writtenOutputs(dir / "out", base);
    // Of another part whose name begins with this one's.
    std::erase_if(written, [](const auto& file) { return file.first.starts_with("-"); });
    ASSERT_EQ(written.size(), expected.size());
    for (const auto& [ending, bytes] : expected) {
        ASSERT_EQ(written.count(ending), 1u) << ending;
        std::string header = bytes;
        if (ending.ends_with(".nhdr")) {
            const std::string file = "data file: " + label;
            header.replace(header.find(file), file.size(), "data file: " + base);
        }
        EXPECT_EQ(written.at(ending), header) << ending;
    }
    expectPlacedAsTheSlicesSay(written.at(suffix + ".nhdr"),
                               pydicomGeometry(dir / "planes" / label), label);
}

// The manifest's lines, by the orientation they name.
std::map<std::string, std::string> linesByOrientation(const std::string& manifest) {
    std::map<std::string, std::string> lines;
    std::istringstream in(manifest);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "\"orientation\":\"";
        const std::size_t at = line.find(key);
        const std::string orientation =
            at == std::string::npos
                ? std::string()
                : line.substr(at + key.size(), line.find('"', at + key.size()) - at - key.size());
        lines[orientation] = line;
    }
    return lines;
}

struct ModeCase {
    const char* mode;
    const char* suffix;  // of a part's volume: mode runs numbers its one run
};

struct SourceCase {
    const char* name;
    const char* environment;  // of the converter
    bool fromIndex;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    *out << c.mode;
}

void PrintTo(const SourceCase& c, std::ostream* out) {
    *out << c.name;
}

class ThreePlaneLocalizerBatch : public ::testing::TestWithParam<std::tuple<ModeCase, SourceCase>> {
};

TEST_P(ThreePlaneLocalizerBatch, ConvertsEachPlaneAsASeriesAndARerunSkipsThemAll) {
    const auto& [mode, source] = GetParam();
    test::TempDir dir;
    writePlanes(kLocalizer, dir / "in" / "loc", dir / "planes");
    // A folder after the localizer's, so that a walk that converts ahead leaves the localizer
    // before its end.
    sample::SeriesOptions after;
    after.positions = 4;
    after.rows = after.columns = 8;
    after.seed = 3;
    sample::writeSeries(dir / "in" / "later", after);

    std::vector<std::string> arguments = {"--batch", "--mode", mode.mode, "--header", "nrrd"};
    if (source.fromIndex) {
        const auto indexed =
            runProgram(kConvert, {"--index", (dir / "tree.index").string(), (dir / "in").string()});
        ASSERT_EQ(indexed.status, 0) << indexed.err;
        arguments.insert(arguments.end(), {"--index", (dir / "tree.index").string()});
    }
    arguments.insert(arguments.end(), {(dir / "in").string(), (dir / "out").string()});
    const std::string& program = test::convertFor(source.environment);
    const auto run = runProgram(program, arguments, source.environment);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("batch: 4 series: 4 converted, 0 skipped, 0 failed; 13 slices"),
              std::string::npos)
        << run.out;

    const auto lines = linesByOrientation(test::readFile(dir / "out" / "pelorin-manifest.jsonl"));
    ASSERT_EQ(lines.size(), 4u);
    const std::map<std::string, std::string> normals = {
        {"axial", "[0,0,1]"}, {"coronal", "[0,1,0]"}, {"sagittal", "[-1,0,0]"}};
    for (const Plane& plane : kLocalizer) {
        const std::string label = plane.label;
        const std::string base = kName + "_" + label;
        SCOPED_TRACE(base);
        const std::string volume = base + mode.suffix;
        EXPECT_EQ(lines.at(label).substr(0, lines.at(label).find(",\"files\":")),
                  "{\"series_uid\":\"2.25.9100\",\"study_uid\":\"2.25.9101\",\"series_number\":1,"
                  "\"modality\":\"CT\",\"description\":\"\",\"slices\":3,\"orientation\":\"" +
                      label + "\",\"normal\":" + normals.at(label) + ",\"sources\":[\"loc\"]");
        EXPECT_NE(lines.at(label).find("\"files\":[{\"path\":\"" + volume +
                                       ".vol\",\"bytes\":144},{\"path\":\"" + volume +
                                       ".vif\",\"bytes\":"),
                  std::string::npos)
            << lines.at(label);
        EXPECT_NE(lines.at(label).find("\"status\":\"converted\",\"reason\":\"\",\"warnings\":[]}"),
                  std::string::npos)
            << lines.at(label);

        expectAsTheSlicesAlone(dir.path(), label, {"--mode", mode.mode}, mode.suffix);
    }

    // Nothing changed: every part is up to date, and its files are those the first run wrote.
    const auto before = test::writtenOutputs(dir / "out", kName);
    const auto again = runProgram(program, arguments, source.environment);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("batch: 4 series: 0 converted, 4 skipped (4 up to date), 0 failed"),
              std::string::npos)
        << again.out;
    const auto skipped = linesByOrientation(test::readFile(dir / "out" / "pelorin-manifest.jsonl"));
    for (const Plane& plane : kLocalizer) {
        EXPECT_NE(skipped.at(plane.label).find("\"status\":\"skipped\",\"reason\":\"up to date\""),
                  std::string::npos)
            << skipped.at(plane.label);
        EXPECT_EQ(skipped.at(plane.label).substr(0, skipped.at(plane.label).find(",\"status\"")),
                  lines.at(plane.label).substr(0, lines.at(plane.label).find(",\"status\"")));
    }
    EXPECT_EQ(test::writtenOutputs(dir / "out", kName), before);
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndSources, ThreePlaneLocalizerBatch,
    ::testing::Combine(
        ::testing::Values(ModeCase{"volume", ""}, ModeCase{"filled", ""}, ModeCase{"runs", "_1"}),
        ::testing::Values(SourceCase{"Walk", "", false},
                          SourceCase{"WalkConvertingAhead", "PELORIN_TEST_KEPT_BYTES=4096", false},
                          SourceCase{"Index", "", true})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).mode) + std::get<1>(info.param).name;
    });

// A series whose second orientation lies in a later folder, after another series': a walk that
// converts ahead may convert the first orientation's slices as the whole series before it meets
// the second. The output folder then holds the parts' files and the other series', each listed
// in the manifest, and nothing under the whole series' name.
TEST(OrientationInALaterFolderBatch, LeavesNoFileOfTheWholeSeries) {
    for (const std::string environment : {"", "PELORIN_TEST_KEPT_BYTES=2048"}) {
        SCOPED_TRACE(environment);
        test::TempDir dir;
        sample::SeriesOptions options;
        options.positions = 3;
        options.rows = options.columns = 8;
        options.seriesUid = "2.25.9100";
        options.studyUid = "2.25.9101";
        sample::writeSeries(dir / "in" / "a", options);
        sample::SeriesOptions other;
        other.positions = 4;
        other.rows = other.columns = 8;
        other.seed = 9;
        sample::writeSeries(dir / "in" / "b", other);
        options.orientation = {1, 0, 0, 0, 0, -1};
        options.firstInstance = 4;
        options.seed = 6;
        sample::writeSeries(dir / "in" / "c", options);

        const auto run = runProgram(test::convertFor(environment),
                                    {"--batch", "--quiet", "--mode", "volume",
                                     (dir / "in").string(), (dir / "out").string()},
                                    environment);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string manifest = test::readFile(dir / "out" / "pelorin-manifest.jsonl");
        std::set<std::string> listed = {"pelorin-manifest.jsonl"};
        const std::string key = "\"path\":\"";
        for (std::size_t at = manifest.find(key); at != std::string::npos;
             at = manifest.find(key, at + 1)) {
            const std::size_t from = at + key.size();
            listed.insert(manifest.substr(from, manifest.find('"', from) - from));
        }
        std::set<std::string> present;
        for (const auto& entry : fs::directory_iterator(dir / "out")) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(".")) {
                present.insert(name);
            }
        }
        EXPECT_EQ(present, listed) << manifest;
        EXPECT_EQ(listed.count(kName + "_axial.vol"), 1u) << manifest;
        EXPECT_EQ(listed.count(kName + "_coronal.vol"), 1u) << manifest;
    }
}

// A radial series: two planes turned about the x axis, both nearer axial than anything else,
// and a third at right angles. The two axial parts get names of their own; --info names them.
TEST(RadialSeriesBatch, GivesTwoMostlyAxialPartsNamesOfTheirOwn) {
    test::TempDir dir;
    const double c = std::cos(20.0 * 3.14159265358979323846 / 180.0);
    const double s = std::sin(20.0 * 3.14159265358979323846 / 180.0);
    const std::vector<Plane> radial = {
        {"axial", {1, 0, 0, 0, 1, 0}, {0.5, 0.5}, 0},
        {"axial-2", {1, 0, 0, 0, c, s}, {0.5, 0.5}, 0},
        {"coronal", {1, 0, 0, 0, 0, -1}, {0.5, 0.5}, 0},
    };
    writePlanes(radial, dir / "in" / "radial", dir / "planes");

    const auto info = runProgram(kConvert, {"--info", (dir / "in" / "radial").string()});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("orientations: 3 (axial, axial-2, coronal), which --batch converts "
                            "as a series each in modes volume, filled and runs\n"),
              std::string::npos)
        << info.out;

    const auto run = runProgram(kConvert, {"--batch", "--quiet", "--mode", "volume", "--header",
                                           "nrrd", (dir / "in").string(), (dir / "out").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = linesByOrientation(test::readFile(dir / "out" / "pelorin-manifest.jsonl"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines.at("axial-2").find("\"normal\":[0,-0.34202,0.939693]"), std::string::npos)
        << lines.at("axial-2");
    for (const Plane& plane : radial) {
        SCOPED_TRACE(plane.label);
        EXPECT_NE(lines.at(plane.label).find("{\"path\":\"" + kName + "_" + plane.label + ".vol\""),
                  std::string::npos)
            << lines.at(plane.label);
        expectAsTheSlicesAlone(dir.path(), plane.label, {"--mode", "volume"}, "");
    }
}

// An enhanced survey: one file whose frames lie in three planes. Each plane's frames are a
// series of their own, their blocks and places those pydicom reads of the functional groups.
TEST(EnhancedSurveyBatch, ConvertsTheFramesOfEachPlaneAsASeries) {
    test::TempDir dir;
    fs::create_directories(dir / "in");
    const auto made = runProgram(
        "/usr/bin/python3", {std::string(PELORIN_SOURCE_DIR) + "/tests/cli/make_frames_fixture.py",
                             "enhanced-planes", (dir / "in").string(), (dir / "ref").string()});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string blocks = test::readFile(dir / "ref.raw");
    std::vector<Point> positions;
    std::istringstream lines(test::readFile(dir / "ref.txt"));
    for (Point p; lines >> p[0] >> p[1] >> p[2];) {
        positions.push_back(p);
    }
    ASSERT_EQ(positions.size(), 6u);

    const auto run = runProgram(kConvert, {"--batch", "--quiet", "--mode", "volume", "--header",
                                           "nrrd", (dir / "in").string(), (dir / "out").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::size_t frameBytes = blocks.size() / 6;
    const char* labels[] = {"axial", "coronal", "sagittal"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(labels[i]);
        const auto written = test::writtenOutputs(
            dir / "out", "unknown_4_CT_" + uidHashText("2.25.7303") + "_" + labels[i]);
        ASSERT_EQ(written.count(".vol"), 1u);
        EXPECT_EQ(written.at(".vol"), blocks.substr(2 * i * frameBytes, 2 * frameBytes));
        const std::string& header = written.at(".nhdr");
        const auto origin = triples(headerLine(header, "space origin"));
        const auto directions = triples(headerLine(header, "space directions"));
        ASSERT_EQ(origin.size(), 1u) << header;
        ASSERT_EQ(directions.size(), 3u) << header;
        expectNear(origin[0], positions[2 * i], "origin");
        const Point& a = positions[2 * i];
        const Point& b = positions[2 * i + 1];
        expectNear(directions[2], {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, "slice direction");
    }
}

}  // namespace
}  // namespace pelorin
