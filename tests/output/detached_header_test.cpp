// The NRRD and MetaImage headers written beside volumes and slices.
#include <gtest/gtest.h>

#include "output/detached_header.h"

namespace pelorin {
namespace {

DataFileLayout volume(std::uint16_t bytesPerPixel, std::uint16_t representation) {
    DataFileLayout layout;
    layout.columns = 512;
    layout.rows = 256;
    layout.slices = 120;
    layout.columnPitch = 0.48828125;
    layout.rowPitch = 0.5;
    layout.slicePitch = 1.25;
    layout.bytesPerPixel = bytesPerPixel;
    layout.pixelRepresentation = representation;
    return layout;
}

TEST(DetachedHeader, NrrdDescribesTheVolumeInFileOrder) {
    EXPECT_EQ(detachedHeaderText(HeaderFormat::Nrrd, volume(2, 1), "scan.vol"),
              "NRRD0004\n"
              "type: int16\n"
              "dimension: 3\n"
              "sizes: 512 256 120\n"
              "endian: little\n"
              "encoding: raw\n"
              "spacings: 0.48828125 0.5 1.25\n"
              "data file: scan.vol\n");
}

TEST(DetachedHeader, MetaImageNamesItsDataFileLast) {
    EXPECT_EQ(detachedHeaderText(HeaderFormat::MetaImage, volume(1, 0), "scan_2.vol"),
              "ObjectType = Image\n"
              "NDims = 3\n"
              "DimSize = 512 256 120\n"
              "ElementSpacing = 0.48828125 0.5 1.25\n"
              "ElementType = MET_UCHAR\n"
              "BinaryData = True\n"
              "ElementByteOrderMSB = False\n"
              "ElementDataFile = scan_2.vol\n");
}

TEST(DetachedHeader, ASliceIsTwoDimensional) {
    DataFileLayout slice = volume(4, 0);
    slice.slices = 0;
    const std::string text = detachedHeaderText(HeaderFormat::Nrrd, slice, "scan0001.raw");
    EXPECT_NE(text.find("type: uint32\ndimension: 2\nsizes: 512 256\n"), std::string::npos);
    EXPECT_NE(text.find("spacings: 0.48828125 0.5\n"), std::string::npos);
}

TEST(DetachedHeader, SampleTypesFollowWidthAndSign) {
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
        EXPECT_FALSE(describeUnsupportedLayout(layout));
        EXPECT_NE(detachedHeaderText(HeaderFormat::Nrrd, layout, "v")
                      .find(std::string("type: ") + t.nrrd + "\n"),
                  std::string::npos);
        EXPECT_NE(detachedHeaderText(HeaderFormat::MetaImage, layout, "v")
                      .find(std::string("ElementType = ") + t.meta + "\n"),
                  std::string::npos);
    }
}

TEST(DetachedHeader, UndescribableSamplesAreRefusedWithAReason) {
    EXPECT_EQ(describeUnsupportedLayout(volume(0, 0)), "bytes per pixel is 0");
    EXPECT_EQ(describeUnsupportedLayout(volume(3, 0)), "bytes per pixel is 3");
    DataFileLayout colour = volume(1, 0);
    colour.samplesPerPixel = 3;
    EXPECT_EQ(describeUnsupportedLayout(colour), "samples per pixel is 3");
}

}  // namespace
}  // namespace pelorin
