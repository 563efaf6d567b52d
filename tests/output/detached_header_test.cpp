// The NRRD and MetaImage headers written beside volumes and slices.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "output/detached_header.h"
#include "output/detached_header_export.h"
#include "platform/output_write_error.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"

namespace pelorin {
namespace {

// A head-first axial volume: the slices fall along z from the first block to the last.
DataFileLayout volume(std::uint16_t bytesPerPixel, std::uint16_t representation) {
    // The pitches are sums of powers of two, so they print exactly: 0.48828125 is 125/256. The
    // optional parts (rescale, samples per pixel, planar configuration, RGB flag) and the two
    // in-plane directions keep their defaults, and the tests that compare whole headers depend on
    // those defaults.
    DataFileLayout layout;
    layout.columns = 512;
    layout.rows = 256;
    layout.slices = 120;
    layout.columnPitch = 0.48828125;
    layout.rowPitch = 0.5;
    layout.placement.origin = {-125, -64.25, 40};
    // A unit direction and a positive step are kept apart: the direction carries the sign and
    // sliceStep the distance. Multiplied, they give the (0,0,-1.25) that the NRRD tests expect.
    layout.placement.acrossSlices = {0, 0, -1};
    layout.placement.sliceStep = 1.25;
    layout.bytesPerPixel = bytesPerPixel;
    layout.pixelRepresentation = representation;
    return layout;
}

// Comparing the whole text also fixes the order of the fields and shows that no extra line
// appears, such as a rescale pair when none is set. Each space direction is a unit axis times its
// spacing, and the sizes run from the fastest axis: columns, rows, slices.
TEST(DetachedHeader, NrrdPlacesTheVolumeInThePatientSpace) {
    EXPECT_EQ(detachedHeaderText(HeaderFormat::Nrrd, volume(2, 1), "scan.vol"),
              "NRRD0004\n"
              "type: int16\n"
              "dimension: 3\n"
              "space: left-posterior-superior\n"
              "sizes: 512 256 120\n"
              "space directions: (0.48828125,0,0) (0,0.5,0) (0,0,-1.25)\n"
              "kinds: domain domain domain\n"
              "endian: little\n"
              "encoding: raw\n"
              "space origin: (-125,-64.25,40)\n"
              "data file: scan.vol\n");
}

// The stored samples' Rescale Slope and Intercept: NRRD key/value pairs after the fields, of
// volumes and slices alike; MetaImage has no field for them.
TEST(DetachedHeader, NrrdCarriesTheRescaleOfStoredSamples) {
    DataFileLayout layout = volume(2, 1);
    layout.storedRescale = std::array<double, 2>{1, -1024};
    const std::string keys = "rescale slope:=1\nrescale intercept:=-1024\n";
    EXPECT_TRUE(detachedHeaderText(HeaderFormat::Nrrd, layout, "scan.vol")
                    .ends_with("data file: scan.vol\n" + keys));
    // The copy is taken before the rescale of the volume changes below, so the slice keeps 1 and
    // -1024 and can still be compared with keys.
    DataFileLayout slice = layout;
    slice.slices = 0;
    // Fractions show that the values are written as real numbers and not cut to integers.
    layout.storedRescale = std::array<double, 2>{0.5, 2.25};
    EXPECT_TRUE(detachedHeaderText(HeaderFormat::Nrrd, layout, "s.vol")
                    .ends_with("rescale slope:=0.5\nrescale intercept:=2.25\n"));
    EXPECT_TRUE(
        detachedHeaderText(HeaderFormat::Nrrd, slice, "s0001.raw").ends_with("s0001.raw\n" + keys));
    // Leaving out the first letter lets one search find both "Rescale" and "rescale".
    EXPECT_EQ(detachedHeaderText(HeaderFormat::MetaImage, slice, "s0001.raw").find("escale"),
              std::string::npos);
}

// MetaImage keeps what NRRD multiplies together apart: ElementSpacing has the positive distances
// and TransformMatrix the unit axes, so the falling z axis shows as -1 in the matrix. Each
// orientation letter names the side an axis starts from: +x runs from right to left (R), +y from
// anterior to posterior (A), and -z from superior to inferior (S).
TEST(DetachedHeader, MetaImagePlacesTheVolumeAndNamesItsDataFileLast) {
    EXPECT_EQ(detachedHeaderText(HeaderFormat::MetaImage, volume(1, 0), "scan_2.vol"),
              "ObjectType = Image\n"
              "NDims = 3\n"
              "DimSize = 512 256 120\n"
              "ElementSpacing = 0.48828125 0.5 1.25\n"
              "Offset = -125 -64.25 40\n"
              "TransformMatrix = 1 0 0 0 1 0 0 0 -1\n"
              "AnatomicalOrientation = RAS\n"
              "ElementType = MET_UCHAR\n"
              "BinaryData = True\n"
              "ElementByteOrderMSB = False\n"
              "ElementDataFile = scan_2.vol\n");
}

TEST(DetachedHeader, ObliqueAxesAndTheirOrientationLetters) {
    // With several nonzero components the largest one picks the letter. In the oblique case the
    // column axis (0,0.6,-0.8) lies closest to -z and gives S, and the slice axis (0,0.8,0.6) lies
    // closest to +y and gives A. Their NRRD directions are the axes times 4 and 8: (0,2.4,-3.2)
    // and (0,6.4,4.8).
    struct Case {
        const char* name;
        Vector3 alongRow, alongColumn, acrossSlices;
        const char* directions;  // NRRD's, with spacings 2, 4 and 8
        const char* letters;     // MetaImage's AnatomicalOrientation; empty: no such line
    };
    const Case cases[] = {
        {"sagittal", {0, 1, 0}, {0, 0, -1}, {1, 0, 0}, "(0,2,0) (0,0,-4) (8,0,0)", "ASR"},
        {"coronal", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}, "(2,0,0) (0,0,-4) (0,-8,0)", "RSP"},
        {"oblique",
         {1, 0, 0},
         {0, 0.6, -0.8},
         {0, 0.8, 0.6},
         "(2,0,0) (0,2.4,-3.2) (0,6.4,4.8)",
         "RSA"},
        // Two axes closest to y: no three letters name them.
        {"sheared",
         {1, 0, 0},
         {0, 0.8, -0.6},
         {0, 0.8, 0.6},
         "(2,0,0) (0,3.2,-2.4) (0,6.4,4.8)",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFileLayout layout = volume(2, 1);
        // Three different spacings make a swapped axis visible. The column pitch is the distance
        // along a row, so it scales the first axis, and the row pitch scales the second.
        layout.columnPitch = 2;
        layout.rowPitch = 4;
        // The order is origin, the three axes, then the slice step of 8.
        layout.placement = {{1, 2, 3}, c.alongRow, c.alongColumn, c.acrossSlices, 8};
        const std::string nrrd = detachedHeaderText(HeaderFormat::Nrrd, layout, "v");
        // The line breaks at both ends tie the match to one complete line, so a longer or shorter
        // list of vectors fails.
        EXPECT_NE(nrrd.find(std::string("\nspace directions: ") + c.directions + "\n"),
                  std::string::npos)
            << nrrd;
        const std::string meta = detachedHeaderText(HeaderFormat::MetaImage, layout, "v");
        // Offset follows the spacings directly, so this also shows that samples of one channel get
        // no ElementNumberOfChannels line.
        EXPECT_NE(meta.find("\nElementSpacing = 2 4 8\nOffset = 1 2 3\n"), std::string::npos)
            << meta;
        // The first comparison wants the exact letters exactly when the case has some. For the
        // sheared case it would also pass if wrong letters were written, so the second one checks
        // that the key is absent altogether.
        EXPECT_EQ(meta.find("AnatomicalOrientation = " + std::string(c.letters) + "\n") !=
                      std::string::npos,
                  *c.letters != '\0')
            << meta;
        EXPECT_EQ(meta.find("AnatomicalOrientation") == std::string::npos, *c.letters == '\0')
            << meta;
    }
}

TEST(DetachedHeader, ASliceIsTwoDimensionalWithSpacingsOnly) {
    DataFileLayout slice = volume(4, 0);
    // Zero slices is what marks a layout as a single slice; the placement is still filled in but
    // must leave no trace in the text. NRRD then gives plain spacings in place of space, space
    // directions, kinds and space origin.
    slice.slices = 0;
    EXPECT_EQ(detachedHeaderText(HeaderFormat::Nrrd, slice, "scan0001.raw"),
              "NRRD0004\n"
              "type: uint32\n"
              "dimension: 2\n"
              "sizes: 512 256\n"
              "endian: little\n"
              "encoding: raw\n"
              "spacings: 0.48828125 0.5\n"
              "data file: scan0001.raw\n");
    const std::string meta = detachedHeaderText(HeaderFormat::MetaImage, slice, "scan0001.raw");
    // ElementType comes straight after ElementSpacing here, which shows that Offset,
    // TransformMatrix and AnatomicalOrientation are left out for a slice.
    EXPECT_NE(meta.find("NDims = 2\nDimSize = 512 256\nElementSpacing = 0.48828125 0.5\n"
                        "ElementType = MET_UINT\n"),
              std::string::npos)
        << meta;
}

TEST(DetachedHeader, NoSpacingIsEverZeroNegativeOrNotFinite) {
    DataFileLayout layout = volume(2, 1);
    // Each axis gets a different unusable value: zero, negative and not a number. A plain "less
    // than or equal to zero" test would let the last one through, since every ordered comparison
    // with NaN is false.
    layout.columnPitch = 0;
    layout.rowPitch = -0.5;
    layout.placement.sliceStep = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(axesWithoutSpacing(layout), (std::vector<std::string>{"column", "row", "slice"}));
    // An unusable spacing is replaced by 1 while the direction stays, so the slice axis becomes
    // (0,0,-1) and still points down. The negative row pitch does not flip its axis either.
    EXPECT_NE(detachedHeaderText(HeaderFormat::Nrrd, layout, "v")
                  .find("space directions: (1,0,0) (0,1,0) (0,0,-1)\n"),
              std::string::npos);
    EXPECT_NE(
        detachedHeaderText(HeaderFormat::MetaImage, layout, "v").find("ElementSpacing = 1 1 1\n"),
        std::string::npos);
    // The slice step is still NaN, but a slice has no such axis, so it must drop out of the list.
    // The column pitch is still 0 from above.
    layout.slices = 0;
    layout.rowPitch = std::numeric_limits<double>::infinity();
    EXPECT_EQ(axesWithoutSpacing(layout), (std::vector<std::string>{"column", "row"}));
    EXPECT_NE(detachedHeaderText(HeaderFormat::Nrrd, layout, "v").find("spacings: 1 1\n"),
              std::string::npos);
    EXPECT_TRUE(axesWithoutSpacing(volume(2, 1)).empty());
}

TEST(DetachedHeader, SampleTypesFollowWidthAndSign) {
    // The table pairs each supported width, 1, 2 and 4 bytes, with both signs. Representation 1
    // means signed, as in the DICOM Pixel Representation.
    const struct {
        std::uint16_t bytes;
        std::uint16_t representation;
        const char* nrrd;
        const char* meta;
    } kTypes[] = {{1, 0, "uint8", "MET_UCHAR"},   {1, 1, "int8", "MET_CHAR"},
                  {2, 0, "uint16", "MET_USHORT"}, {2, 1, "int16", "MET_SHORT"},
                  {4, 0, "uint32", "MET_UINT"},   {4, 1, "int32", "MET_INT"}};
    for (const auto& t : kTypes) {
        const auto layout = volume(t.bytes, t.representation);
        // An empty result means that the layout can be described; otherwise the result holds the
        // reason as text.
        EXPECT_FALSE(describeUnsupportedLayout(layout));
        // The "type: " in front matters: a search for "int8" alone would also be found in "uint8".
        EXPECT_NE(detachedHeaderText(HeaderFormat::Nrrd, layout, "v")
                      .find(std::string("type: ") + t.nrrd + "\n"),
                  std::string::npos);
        EXPECT_NE(detachedHeaderText(HeaderFormat::MetaImage, layout, "v")
                      .find(std::string("ElementType = ") + t.meta + "\n"),
                  std::string::npos);
    }
}

TEST(DetachedHeader, UndescribableSamplesAreRefusedWithAReason) {
    // The reason is compared word for word because it is also the tail of the note that the export
    // gives to the user.
    EXPECT_EQ(describeUnsupportedLayout(volume(0, 0)), "bytes per pixel is 0");
    EXPECT_EQ(describeUnsupportedLayout(volume(3, 0)), "bytes per pixel is 3");
    DataFileLayout colour = volume(1, 0);
    colour.samplesPerPixel = 3;
    // Several samples per pixel are fine while they lie next to each other. Stored plane by plane
    // they are refused, so it takes both the count of 3 and the planar configuration of 1 to get
    // the reason below.
    EXPECT_EQ(describeUnsupportedLayout(colour), std::nullopt);
    colour.planarConfiguration = 1;
    EXPECT_EQ(describeUnsupportedLayout(colour),
              "samples per pixel is 3, stored plane by plane (Planar Configuration (0028,0006) 1)");
}

TEST(DetachedHeader, ColourSamplesAreTheFirstAxisOrTheChannels) {
    // NRRD has the samples as an axis of their own, placed first because they vary fastest: the
    // dimension rises to 4, and the axis has the direction "none" since it spans no space.
    // MetaImage stays at three dimensions and states the 3 as ElementNumberOfChannels, between the
    // spacings and the offset.
    DataFileLayout colour = volume(1, 0);
    colour.samplesPerPixel = 3;
    colour.isRgb = true;
    EXPECT_EQ(detachedHeaderText(HeaderFormat::Nrrd, colour, "rgb.vol"),
              "NRRD0004\n"
              "type: uint8\n"
              "dimension: 4\n"
              "space: left-posterior-superior\n"
              "sizes: 3 512 256 120\n"
              "space directions: none (0.48828125,0,0) (0,0.5,0) (0,0,-1.25)\n"
              "kinds: RGB-color domain domain domain\n"
              "endian: little\n"
              "encoding: raw\n"
              "space origin: (-125,-64.25,40)\n"
              "data file: rgb.vol\n");
    EXPECT_EQ(detachedHeaderText(HeaderFormat::MetaImage, colour, "rgb.vol"),
              "ObjectType = Image\n"
              "NDims = 3\n"
              "DimSize = 512 256 120\n"
              "ElementSpacing = 0.48828125 0.5 1.25\n"
              "ElementNumberOfChannels = 3\n"
              "Offset = -125 -64.25 40\n"
              "TransformMatrix = 1 0 0 0 1 0 0 0 -1\n"
              "AnatomicalOrientation = RAS\n"
              "ElementType = MET_UCHAR\n"
              "BinaryData = True\n"
              "ElementByteOrderMSB = False\n"
              "ElementDataFile = rgb.vol\n");
    // Samples that are not RGB (YBR, or four of them) are a vector; a slice has three axes.
    colour.isRgb = false;
    colour.samplesPerPixel = 4;
    colour.slices = 0;
    const std::string text = detachedHeaderText(HeaderFormat::Nrrd, colour, "s0001.raw");
    // A slice of one sample per pixel has no kinds line, but here the sample axis must be told
    // apart from the two spatial ones. It has no distance either, so its spacing is nan while the
    // pitches follow in their usual places.
    EXPECT_NE(text.find("dimension: 3\nsizes: 4 512 256\nkinds: vector domain domain\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("spacings: nan 0.48828125 0.5\n"), std::string::npos) << text;
}

// The record of a data file laid out as `layout` says (a .raw where it has no slices); the file
// itself plays no part, as headers are made from the records alone.
WrittenFile dataFile(const std::filesystem::path& path, WrittenKind kind,
                     const DataFileLayout& layout = volume(2, 1)) {
    WrittenFile file;
    file.path = path;
    file.kind = kind;
    // The described size starts out equal to the real one. A test that needs a descriptor with
    // another size changes the described fields afterwards.
    file.rows = file.describedRows = layout.rows;
    file.columns = file.describedColumns = layout.columns;
    // A slice file is recorded with one slice, not zero, so the record of a raw slice differs from
    // that of a one-slice volume by its kind and not by its count.
    file.slices = layout.slices > 0 ? layout.slices : 1;
    // The record keeps the sign as a flag, true for representation 1. A rescale set in the layout
    // is not carried over.
    file.samples = {layout.bytesPerPixel, layout.pixelRepresentation == 1, layout.samplesPerPixel,
                    layout.planarConfiguration, layout.isRgb};
    file.rowPitch = layout.rowPitch;
    file.columnPitch = layout.columnPitch;
    file.placement = layout.placement;
    return file;
}

DataFileLayout slice() {
    DataFileLayout layout = volume(2, 1);
    layout.slices = 0;
    return layout;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// empty list of notes.
class HeaderExport : public ::testing::Test {
  protected:
    test::TempDir dir;
    SilentProgress progress;
    std::vector<std::string> notes;
};

TEST_F(HeaderExport, EveryDataFileGetsOneBesideIt) {
    WrittenFiles written = {dataFile(dir / "s0001.raw", WrittenKind::RawSlice, slice()),
                            dataFile(dir / "s0002.raw", WrittenKind::RawSlice, slice())};
    // With a row pitch of its own, the second slice shows that a header is made from the record of
    // its own data file and not from the first one's.
    written[1].rowPitch = 0.75;
    writeDetachedHeaders(HeaderFormat::Nrrd, written, progress, notes);
    writeDetachedHeaders(HeaderFormat::MetaImage, written, progress, notes);
    EXPECT_TRUE(notes.empty());

    // The headers of the first format get none of their own from the second.
    ASSERT_EQ(written.size(), 6u);
    const char* const kHeaders[] = {"s0001.nhdr", "s0002.nhdr", "s0001.mhd", "s0002.mhd"};
    for (std::size_t i = 0; i < 4; ++i) {
        // Headers are appended behind the data files, in the order of those files, so the four of
        // them sit at indexes 2 to 5.
        const WrittenFile& header = written[2 + i];
        EXPECT_EQ(header.kind, WrittenKind::Header);
        EXPECT_EQ(header.path, dir / kHeaders[i]);
        EXPECT_EQ(header.bytes, std::filesystem::file_size(header.path));
    }
    // The expected text comes from a layout with the same changed pitch, and names the data file
    // without its folder, so that the pair can be moved together.
    DataFileLayout second = slice();
    second.rowPitch = 0.75;
    EXPECT_EQ(test::readFile(dir / "s0002.nhdr"),
              detachedHeaderText(HeaderFormat::Nrrd, second, "s0002.raw"));
    EXPECT_EQ(test::readFile(dir / "s0002.mhd"),
              detachedHeaderText(HeaderFormat::MetaImage, second, "s0002.raw"));
}

TEST_F(HeaderExport, DescriptorsAndAVolumeOfAnotherDescribedSizeGetNone) {
    WrittenFiles written = {dataFile(dir / "v_1.vol", WrittenKind::Volume),
                            dataFile(dir / "v_1.vif", WrittenKind::Descriptor),
                            dataFile(dir / "v_2.vol", WrittenKind::Volume),
                            dataFile(dir / "v_2.vif", WrittenKind::Descriptor)};
    // The run number appears in the note, and the described size is given there as rows x columns:
    // 7 x 5.
    written[2].run = 2;
    written[2].describedRows = 7;
    written[2].describedColumns = 5;
    writeDetachedHeaders(HeaderFormat::Nrrd, written, progress, notes);
    EXPECT_EQ(notes, std::vector<std::string>{"run 2: its descriptor gives 7 x 5 while its blocks "
                                              "hold the first slice's size; no header written"});
    // Four records went in and one header came out: the mismatch skips the second volume without
    // stopping the first, and the descriptors get nothing.
    ASSERT_EQ(written.size(), 5u);
    EXPECT_EQ(written[4].path, dir / "v_1.nhdr");
    EXPECT_EQ(test::readFile(dir / "v_1.nhdr"),
              detachedHeaderText(HeaderFormat::Nrrd, volume(2, 1), "v_1.vol"));
    EXPECT_FALSE(std::filesystem::exists(dir / "v_2.nhdr"));
}

TEST_F(HeaderExport, SpacingsOfOneAreToldOncePerKind) {
    DataFileLayout flat = volume(2, 1);
    // The descriptor shares the missing step, yet the note names v.vol alone, since a descriptor
    // gets no header.
    flat.placement.sliceStep = 0;
    WrittenFiles written = {dataFile(dir / "v.vol", WrittenKind::Volume, flat),
                            dataFile(dir / "v.vif", WrittenKind::Descriptor, flat)};
    writeDetachedHeaders(HeaderFormat::Nrrd, written, progress, notes);
    EXPECT_EQ(notes, std::vector<std::string>{"v.vol: no slice spacing is known; its NRRD header "
                                              "gives 1"});
    EXPECT_NE(test::readFile(dir / "v.nhdr").find("(0,0,-1)\n"), std::string::npos);

    // The second half looks at its own notes only, so those of the volume are removed first.
    notes.clear();
    DataFileLayout unspaced = slice();
    unspaced.columnPitch = unspaced.rowPitch = 0;
    WrittenFiles raws;
    for (const char* name : {"s0001.raw", "s0002.raw", "s0003.raw"}) {
        raws.push_back(dataFile(dir / name, WrittenKind::RawSlice, unspaced));
    }
    // This slice has both spacings and must stay out of the count: three files lack them, which
    // makes "s0001.raw and 2 more", not 3.
    raws.push_back(dataFile(dir / "s0004.raw", WrittenKind::RawSlice, slice()));
    writeDetachedHeaders(HeaderFormat::MetaImage, raws, progress, notes);
    EXPECT_EQ(notes, std::vector<std::string>{"s0001.raw and 2 more: no column and row spacing is "
                                              "known; their MetaImage headers give 1"});
    // Four slices and four headers: an unknown spacing causes a note but does not hold back the
    // header.
    EXPECT_EQ(raws.size(), 8u);
}

TEST_F(HeaderExport, UndescribableSamplesGetOneNoteAndNoHeader) {
    WrittenFiles written = {dataFile(dir / "v.vol", WrittenKind::Volume),
                            dataFile(dir / "v.vif", WrittenKind::Descriptor)};
    // Only the volume's own record is changed. The file is refused before anything is written, so
    // the list keeps its two records and no v.mhd appears.
    written[0].samples.samplesPerPixel = 3;
    written[0].samples.planarConfiguration = 1;
    writeDetachedHeaders(HeaderFormat::MetaImage, written, progress, notes);
    EXPECT_EQ(notes, std::vector<std::string>{
                         "no MetaImage header written: samples per pixel is 3, stored plane by "
                         "plane (Planar Configuration (0028,0006) 1)"});
    EXPECT_EQ(written.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(dir / "v.mhd"));
}

// An output base that names only a folder gives ".vol", whose header is ".nhdr"; a full stop in
// the base stays.
TEST_F(HeaderExport, TheHeaderTakesTheDataFilesNameUpToItsExtension) {
    std::filesystem::create_directories(dir / "a.b");
    // The standard library sees no extension in ".vol", because a leading full stop belongs to the
    // stem, so path::replace_extension would give ".vol.nhdr". In "scan.v2_1.vol" only the last
    // part may go, and the full stop in the folder name must not count.
    WrittenFiles written = {dataFile(dir / "a.b" / ".vol", WrittenKind::Volume),
                            dataFile(dir / "a.b" / "scan.v2_1.vol", WrittenKind::Volume)};
    writeDetachedHeaders(HeaderFormat::Nrrd, written, progress, notes);
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[2].path, dir / "a.b" / ".nhdr");
    EXPECT_EQ(written[3].path, dir / "a.b" / "scan.v2_1.nhdr");
    EXPECT_NE(test::readFile(written[3].path).find("data file: scan.v2_1.vol\n"),
              std::string::npos);
}

TEST_F(HeaderExport, AHeaderThatCannotBeWrittenThrowsAfterTheOnesBefore) {
    WrittenFiles written = {dataFile(dir / "s0001.raw", WrittenKind::RawSlice, slice()),
                            dataFile(dir / "s0002.raw", WrittenKind::RawSlice, slice()),
                            dataFile(dir / "s0003.raw", WrittenKind::RawSlice, slice())};
    // A folder already bearing the header's name makes opening that file for writing fail,
    // whatever rights the test runs with.
    std::filesystem::create_directory(dir / "s0002.mhd");
    try {
        writeDetachedHeaders(HeaderFormat::MetaImage, written, progress, notes);
        // Reached only when nothing was thrown; without it a silent success would pass this block.
        ADD_FAILURE() << "no failure";
    } catch (const OutputWriteError& failure) {
        EXPECT_EQ(failure.file(), dir / "s0002.mhd");
    }
    // The list is extended header by header, so after the failure it holds the three slices and
    // the one finished header. The third header is not attempted.
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(written[3].path, dir / "s0001.mhd");
    EXPECT_FALSE(std::filesystem::exists(dir / "s0003.mhd"));
}

}  // namespace
}  // namespace pelorin
