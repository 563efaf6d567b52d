// The .vif descriptor: its five CRLF lines, six significant digits with a full stop in any
// locale, and its name beside the volume.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "output/output_names.h"
#include "output/volume_descriptor.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// A volume whose descriptor gives these numbers.
WrittenFile volumeOf(std::uint32_t rows, std::uint32_t columns, std::uint64_t depth,
                     double rowPitch, double columnPitch, double slicePitch) {
    WrittenFile volume;
    volume.kind = WrittenKind::Volume;
    // The size of the blocks and the size the descriptor gives are separate fields; here they are
    // kept equal.
    volume.rows = volume.describedRows = rows;
    volume.columns = volume.describedColumns = columns;
    volume.slices = depth;
    volume.rowPitch = rowPitch;
    volume.columnPitch = columnPitch;
    volume.slicePitch = slicePitch;
    return volume;
}

TEST(FormatPitch, GeneralNotationWithSixSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    };
    // Trailing zeros are dropped, so 2.0 gives 2, and the seventh digit is rounded away, so
    // 0.48828125 gives 0.488281. The notation turns to an exponent below 0.0001 and from 1e6 on,
    // which is why 999999 and 0.0001 stand beside 1e+06 and 1e-05.
    for (const Case c :
         {Case{0.5, "0.5"}, Case{2.0, "2"}, Case{0.390625, "0.390625"},
          Case{0.48828125, "0.488281"}, Case{0.0, "0"}, Case{119.0 / 120, "0.991667"},
          Case{100.0 / 101, "0.990099"}, Case{29.0 / 30, "0.966667"}, Case{0.0001, "0.0001"},
          Case{0.00001, "1e-05"}, Case{999999.0, "999999"}, Case{1e6, "1e+06"},
          Case{-1.25, "-1.25"}, Case{123456789.0, "1.23457e+08"}}) {
        EXPECT_EQ(formatPitch(c.value), c.text) << c.value;
    }
}

TEST(VolumeDescriptor, FiveLinesEndedByCarriageReturnAndLineFeed) {
    // The text is spelled out here in full, because other tests compare files with the result of
    // volumeDescriptorText and so rely on it being right.
    EXPECT_EQ(volumeDescriptorText(512, 512, 120, 0.48828125, 0.48828125, 1.25),
              "VIF 1.0 VE12.8\r\n"
              "start_pt -0.5 -0.5 -0.5\r\n"
              "size 512 512 120\r\n"
              "pitch 0.488281 0.488281 1.25\r\n"
              "data_type 3\r\n");
    // Rows and columns differ, and so do their pitches, so a swapped pair would show. A slice
    // pitch of zero is written as a plain 0.
    EXPECT_EQ(volumeDescriptorText(3, 7, 1, 2, 0.5, 0), std::string("VIF 1.0 VE12.8\r\n"
                                                                    "start_pt -0.5 -0.5 -0.5\r\n"
                                                                    "size 3 7 1\r\n"
                                                                    "pitch 2 0.5 0\r\n"
                                                                    "data_type 3\r\n"));
}

TEST(VolumeDescriptor, IsNamedAfterTheOutputBaseAndTheRunNumber) {
    struct Case {
        std::int64_t runNumber;
        const char* suffix;
    };
    // Both -1 and 0 give the name without a number; numbering starts at 1.
    for (const Case c :
         {Case{-1, ".vif"}, Case{0, ".vif"}, Case{1, "_1.vif"}, Case{12, "_12.vif"}}) {
        test::TempDir dir;
        const NativeText base = (dir / "scan").native();
        // A file already stands under the descriptor's name, so the comparison below also shows
        // that its old text is replaced and not added to.
        test::writeFile(outputPath(base, c.suffix),
                        "an older descriptor, longer than the new one ...........");
        SilentProgress progress;
        WrittenFiles written;
        WrittenFile volume = volumeOf(4, 5, 6, 1, 1, 1);
        volume.run = c.runNumber;
        writeVolumeDescriptor(base, volume, written, progress);
        EXPECT_EQ(test::readFile(outputPath(base, c.suffix)),
                  volumeDescriptorText(4, 5, 6, 1, 1, 1));
    }
}

TEST(OutputNames, RawSlicesHaveAtLeastFourDigitsAndAreNeverCut) {
    struct Case {
        std::uint64_t number;
        const char* suffix;
    };
    // Padding with zeros stops at four digits: 9999 fills them exactly and 10000 simply grows to
    // five, so no two numbers share a name.
    for (const Case c : {Case{1, "0001.raw"}, Case{42, "0042.raw"}, Case{9999, "9999.raw"},
                         Case{10000, "10000.raw"}, Case{1234567, "1234567.raw"}}) {
        EXPECT_EQ(rawSliceSuffix(c.number), c.suffix);
    }
    EXPECT_EQ(volumeSuffix(-1, ".vol"), ".vol");
    EXPECT_EQ(volumeSuffix(10, ".vol"), "_10.vol");
}

// The user's locale may write decimals with a comma; the descriptor never does.
TEST(VolumeDescriptor, KeepsAFullStopUnderACommaLocale) {
    // Called with a null pointer, setlocale only reports the current locale. The name is copied
    // into a string because a later call may overwrite the text it points to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    // A failed setlocale leaves the locale as it was, so nothing has to be restored before
    // skipping.
    if (german == nullptr) {
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/install-deps adds it)";
    }
    // Without a decimal comma in force the test would pass without proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // The C++ global locale is changed as well, since streams created from now on take it; the
    // descriptor must withstand both.
    const std::locale previousGlobal = std::locale::global(std::locale("de_DE.UTF-8"));

    test::TempDir dir;
    SilentProgress progress;
    WrittenFiles written;
    writeVolumeDescriptor((dir / "scan").native(),
                          volumeOf(512, 512, 120, 0.48828125, 0.48828125, 1.25), written, progress);
    const std::string text = test::readFile(dir / "scan.vif");

    // Both locales are restored before the checks, so a failed one cannot leave the German locale
    // to later tests. The C locale comes last because installing a named C++ locale also sets the
    // C one.
    std::locale::global(previousGlobal);
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_NE(text.find("pitch 0.488281 0.488281 1.25\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("size 512 512 120\r\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace pelorin
