#include "output/detached_header.h"

#include <array>
#include <charconv>
#include <string_view>

namespace pelorin {

namespace {

struct SampleType {
    std::uint16_t bytesPerPixel;
    bool isSigned;
    const char* nrrd;
    const char* metaImage;
};

constexpr std::array<SampleType, 6> kSampleTypes = {{
    {1, false, "uint8", "MET_UCHAR"},
    {1, true, "int8", "MET_CHAR"},
    {2, false, "uint16", "MET_USHORT"},
    {2, true, "int16", "MET_SHORT"},
    {4, false, "uint32", "MET_UINT"},
    {4, true, "int32", "MET_INT"},
}};

const SampleType* findSampleType(const DataFileLayout& layout) {
    for (const auto& type : kSampleTypes) {
        if (type.bytesPerPixel == layout.bytesPerPixel &&
            type.isSigned == (layout.pixelRepresentation == 1)) {
            return &type;
        }
    }
    return nullptr;
}

// The shortest text that reads back as the same double, with a full stop in any locale.
std::string number(double value) {
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value);
    return std::string(text.data(), result.ptr);
}

// The axes in the file's own order: the samples of a pixel where there are several, columns,
// rows, then slices for a volume.
template <typename Value>
std::string axisList(const DataFileLayout& layout, const std::string& sampleAxis, Value column,
                     Value row, Value slice, std::string (*format)(Value)) {
    std::string text = layout.samplesPerPixel > 1 ? sampleAxis + " " : std::string();
    text += format(column) + " " + format(row);
    if (layout.slices > 0) {
        text += " " + format(slice);
    }
    return text;
}

std::string count(std::uint32_t value) {
    return std::to_string(value);
}

std::string word(const char* value) {
    return value;
}

}  // namespace

std::optional<std::string> describeUnsupportedLayout(const DataFileLayout& layout) {
    if (layout.samplesPerPixel > 1 && layout.planarConfiguration != 0) {
        return "samples per pixel is " + std::to_string(layout.samplesPerPixel) +
               ", stored plane by plane (Planar Configuration (0028,0006) " +
               std::to_string(layout.planarConfiguration) + ")";
    }
    if (findSampleType(layout) == nullptr) {
        return "bytes per pixel is " + std::to_string(layout.bytesPerPixel);
    }
    return std::nullopt;
}

const char* headerExtension(HeaderFormat format) {
    return format == HeaderFormat::Nrrd ? ".nhdr" : ".mhd";
}

std::string detachedHeaderText(HeaderFormat format, const DataFileLayout& layout,
                               const std::string& dataFileName) {
    const SampleType* type = findSampleType(layout);
    const bool isColour = layout.samplesPerPixel > 1;
    const unsigned axes =
        (layout.slices > 0 ? 3u : 2u) + (isColour && format == HeaderFormat::Nrrd);
    const std::string samples = std::to_string(layout.samplesPerPixel);
    if (format == HeaderFormat::Nrrd) {
        // The samples of a pixel are NRRD's first axis, of no spacing.
        const std::string sizes =
            axisList(layout, samples, layout.columns, layout.rows, layout.slices, count);
        const std::string spacings = axisList(layout, std::string("nan"), layout.columnPitch,
                                              layout.rowPitch, layout.slicePitch, number);
        const std::string kinds =
            axisList(layout, std::string(layout.isRgb ? "RGB-color" : "vector"), "domain", "domain",
                     "domain", word);
        return "NRRD0004\n"
               "type: " +
               std::string(type ? type->nrrd : "unknown") +
               "\n"
               "dimension: " +
               std::to_string(axes) +
               "\n"
               "sizes: " +
               sizes + "\n" + (isColour ? "kinds: " + kinds + "\n" : std::string()) +
               "endian: little\n"
               "encoding: raw\n"
               "spacings: " +
               spacings +
               "\n"
               "data file: " +
               dataFileName + "\n";
    }
    // MetaImage counts the samples of a pixel as channels of one element.
    DataFileLayout grey = layout;
    grey.samplesPerPixel = 1;
    const std::string sizes = axisList(grey, {}, layout.columns, layout.rows, layout.slices, count);
    const std::string spacings =
        axisList(grey, {}, layout.columnPitch, layout.rowPitch, layout.slicePitch, number);
    return "ObjectType = Image\n"
           "NDims = " +
           std::to_string(axes) +
           "\n"
           "DimSize = " +
           sizes +
           "\n"
           "ElementSpacing = " +
           spacings + "\n" +
           (isColour ? "ElementNumberOfChannels = " + samples + "\n" : std::string()) +
           "ElementType = " + std::string(type ? type->metaImage : "MET_OTHER") +
           "\n"
           "BinaryData = True\n"
           "ElementByteOrderMSB = False\n"
           "ElementDataFile = " +
           dataFileName + "\n";
}

}  // namespace pelorin
