// The kinds of image a slice is besides one of the acquisition, as the reader takes them from
// Image Type (0008,0008) and the SOP Class UID (0008,0016) of a file.
#include <gtest/gtest.h>

#include <string>

#include "dicom/image_kinds.h"
#include "dicom/slice_header.h"
#include "sample/sample_series.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

struct KindCase {
    const char* imageType;
    const char* sopClassUid;  // empty: CT Image Storage
    std::uint8_t kinds;
};

TEST(ImageKinds, AreReadFromTheValueOfImageTypeThatSaysEachAndFromTheSopClass) {
    using namespace image_kind;
    const KindCase cases[] = {
        {"ORIGINAL\\PRIMARY\\AXIAL", "", 0},
        {"ORIGINAL\\PRIMARY\\LOCALIZER", "", kLocalizer},
        {"ORIGINAL\\PRIMARY\\LOCALIZER\\NONE", "", kLocalizer},
        {"DERIVED\\PRIMARY\\AXIAL", "", kDerived},
        {"ORIGINAL\\SECONDARY", "", kSecondary},
        {"DERIVED\\SECONDARY\\LOCALIZER", "", kDerived | kSecondary | kLocalizer},
        {" DERIVED \\ SECONDARY", "", kDerived | kSecondary},
        // Each word counts only as the value that says it.
        {"LOCALIZER\\DERIVED\\SECONDARY", "", 0},
        {"ORIGINAL\\PRIMARY\\AXIAL\\LOCALIZER", "", 0},
        {"DERIVEDX\\SECONDARYX\\LOCALIZERX", "", 0},
        {"ORIGINAL\\PRIMARY", "1.2.840.10008.5.1.4.1.1.7", kSecondaryCapture},
        {"ORIGINAL\\PRIMARY", "1.2.840.10008.5.1.4.1.1.7.4", kSecondaryCapture},
        {"DERIVED\\SECONDARY", "1.2.840.10008.5.1.4.1.1.7.2",
         kDerived | kSecondary | kSecondaryCapture},
        {"ORIGINAL\\PRIMARY", "1.2.840.10008.5.1.4.1.1.77", 0},
        {"ORIGINAL\\PRIMARY", "1.2.840.10008.5.1.4.1.1.7.5", 0},
        {"ORIGINAL\\PRIMARY", "1.2.840.10008.5.1.4.1.1.4", 0},
    };
    test::TempDir dir;
    int n = 0;
    for (const KindCase& c : cases) {
        sample::SeriesOptions options;
        options.positions = 1;
        options.rows = options.columns = 2;
        options.imageType = c.imageType;
        options.sopClassUid = c.sopClassUid;
        const auto paths = sample::writeSeries(dir / std::to_string(n++), options);
        SliceHeader header(paths.front());
        ASSERT_FALSE(header.parseDicomFileFailure().has_value());
        EXPECT_EQ(header.imageKinds, c.kinds) << c.imageType << " " << c.sopClassUid;
    }
}

}  // namespace
}  // namespace pelorin
