// A DICOMDIR is known by its name or by the class its file meta group names, also where the
// walk that looks for Pixel Data fails on it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dicom/dicom_directory.h"
#include "sample/sample_series.h"
#include "tests/support/child_process.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

using test::DicomBuilder;

// Builds small files on disk, parses each through SliceHeader and then asks isDicomDirectory about
// the same header. The first test sets file name against SOP class with hand-made bytes; the
// second repeats the question on a directory written by DCMTK. Parsing comes first and is expected
// to fail on directories, so the answer has to hold after a failed walk.
TEST(DicomDirectory, IsKnownByItsNameOrItsClass) {
    struct Case {
        const char* name;
        const char* fileName;
        std::string sopClass;  // empty: no (0002,0002)
        bool isDirectory;
    };
    // The third row carries an image class, yet its name decides. The explicit size 21 keeps the
    // trailing NUL, which a plain C string would lose. The last row extends the directory class by
    // one digit, so a prefix match would wrongly accept it.
    const Case cases[] = {
        {"named", "DICOMDIR", "", true},
        {"named in lower case", "dicomdir", "", true},
        {"named in mixed case", "DicomDir", "1.2.840.10008.5.1.4.1.1.2", true},
        {"by class, padded", "INDEX", std::string("1.2.840.10008.1.3.10\0", 21), true},
        {"by class, padded with a space", "x.dcm", "1.2.840.10008.1.3.10 ", true},
        {"a longer name", "DICOMDIR.BAK", "", false},
        {"an image class", "IM1", "1.2.840.10008.5.1.4.1.1.2", false},
        {"a class that begins alike", "IM1", "1.2.840.10008.1.3.101", false},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        DicomBuilder b;
        b.preamble();
        // Without this element, a row can be recognised by its name alone.
        if (!c.sopClass.empty()) {
            b.explicitElement(0x0002, 0x0002, "UI", c.sopClass);
        }
        b.explicitElement(0x0004, 0x1130, "CS", "FILESET ");
        b.writeTo(dir / c.fileName);
        SliceHeader header(dir / c.fileName);
        EXPECT_TRUE(header.parseDicomFileFailure().has_value()) << c.name;  // no Pixel Data
        EXPECT_EQ(isDicomDirectory(header), c.isDirectory) << c.name;
    }
}

TEST(DicomDirectory, KnowsTheFileThatDcmtkMakes) {
    if (std::system("command -v dcmmkdir >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "DCMTK's dcmmkdir is not installed (scripts/install-deps adds it)";
    }
    test::TempDir dir;
    sample::SeriesOptions options;
    options.positions = 2;
    options.rows = options.columns = 4;
    std::filesystem::create_directories(dir / "SERIES1");
    // File IDs of a medium: up to eight capitals or digits, no extension.
    for (const auto& slice : sample::seriesSlices(options)) {
        test::writeFile(dir / "SERIES1" / ("IM" + std::to_string(slice.instanceNumber)),
                        sample::sliceFile(options, slice));
    }
    // Running inside the temporary directory keeps the file IDs relative and puts DICOMDIR there.
    const auto made = test::runProgram("dcmmkdir", {"+I", "+r", "SERIES1"},
                                       "cd '" + dir.path().string() + "' &&");
    ASSERT_EQ(made.status, 0) << made.err;
    // The copy loses the telling name, leaving only the class to identify it.
    std::filesystem::copy_file(dir / "DICOMDIR", dir / "renamed");
    for (const char* name : {"DICOMDIR", "renamed"}) {
        SliceHeader header(dir / name);
        EXPECT_TRUE(header.parseDicomFileFailure().has_value()) << name;
        EXPECT_TRUE(isDicomDirectory(header)) << name;
    }
    // An ordinary slice must parse and not count as a directory.
    SliceHeader slice(dir / "SERIES1" / "IM1");
    EXPECT_FALSE(slice.parseDicomFileFailure().has_value());
    EXPECT_FALSE(isDicomDirectory(slice));
}

}  // namespace
}  // namespace pelorin
