// The reader on files that no one here wrote, against what pydicom reads of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "dicom/slice_header.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"

namespace pelorin {
namespace {

// Runs the header parser over pydicom's own sample files and holds its results against what
// pydicom reads from the same file. For each name in the suite a Python script runs as a child
// process, and its printed lines become a map of names to values. The map's "accepted" entry
// decides first: parser and script must agree on whether the file is a slice at all, and only an
// accepted file goes on to the comparison of offset, sizes and geometry.
const std::filesystem::path kPydicomFiles =
    "/usr/lib/python3/dist-packages/pydicom/data/test_files";

// Each line is split at its first space only, so a value of several numbers keeps its own spaces:
// "PixelSpacing 0.5 0.5" gives the value "0.5 0.5". A line without a space is dropped, and a
// script that prints nothing yields an empty map.
std::map<std::string, std::string> pydicomReference(const std::filesystem::path& file) {
    const auto run = test::runProgram(
        "/usr/bin/python3",
        {std::string(PELORIN_SOURCE_DIR) + "/tests/dicom/pydicom_reference.py", file.string()});
    std::map<std::string, std::string> values;
    std::istringstream lines(run.out);
    std::string text;
    while (std::getline(lines, text)) {
        const auto space = text.find(' ');
        if (space != std::string::npos) {
            values[text.substr(0, space)] = text.substr(space + 1);
        }
    }
    return values;
}

// Parts the text does not supply stay 0, so the two numbers of a pixel spacing "0.5 0.5" give
// {0.5, 0.5, 0}.
std::array<double, 3> numbers(const std::string& text) {
    std::array<double, 3> values{};
    std::istringstream in(text);
    for (double& v : values) {
        in >> v;
    }
    return values;
}

class PydicomSample : public testing::TestWithParam<const char*> {};

TEST_P(PydicomSample, AgreesWithPydicom) {
    const auto file = kPydicomFiles / GetParam();
    ASSERT_TRUE(std::filesystem::exists(file)) << "scripts/install-deps installs python3-pydicom";
    const auto reference = pydicomReference(file);
    // Stops here with a clear message; on an empty map the at() calls below would throw instead.
    ASSERT_FALSE(reference.empty()) << "pydicom gave no answer for " << file;

    SliceHeader header(file);
    const bool isAccepted = header.parseDicomFile();
    ASSERT_EQ(isAccepted, reference.at("accepted") == "1");
    if (!isAccepted) {
        return;
    }
    EXPECT_EQ(header.pixelDataOffset, std::stoull(reference.at("offset")));
    EXPECT_EQ(header.rows, std::stoi(reference.at("Rows")));
    EXPECT_EQ(header.columns, std::stoi(reference.at("Columns")));
    EXPECT_EQ(header.bitsAllocated, std::stoi(reference.at("BitsAllocated")));
    EXPECT_EQ(header.instanceNumber, std::stoi(reference.at("InstanceNumber")));
    const auto position = numbers(reference.at("ImagePositionPatient"));
    const auto spacing = numbers(reference.at("PixelSpacing"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(header.imagePosition[i], position[i]);
    }
    EXPECT_DOUBLE_EQ(header.pixelSpacing[0], spacing[0]);
    EXPECT_DOUBLE_EQ(header.pixelSpacing[1], spacing[1]);
}

// Little-endian files: CT and MR slices, explicit and implicit VR, TIFF-header preambles, no
// meta group, nested and private sequences, encapsulated pixel data, files without pixel data.
INSTANTIATE_TEST_SUITE_P(Files, PydicomSample,
                         testing::Values("CT_small.dcm", "MR_small.dcm", "MR_small_implicit.dcm",
                                         "MR_small_padded.dcm", "liver_1frame.dcm",
                                         "rtdose_1frame.dcm", "nested_priv_SQ.dcm", "priv_SQ.dcm",
                                         "SC_rgb_small_odd.dcm", "JPEG2000.dcm",
                                         "ExplVR_LitEndNoMeta.dcm", "no_meta.dcm", "reportsi.dcm",
                                         "rtplan.dcm", "image_dfl.dcm", "MR_small_bigendian.dcm",
                                         "ExplVR_BigEnd.dcm"),
                         [](const auto& info) { return test::caseName(info.param); });

}  // namespace
}  // namespace pelorin
