#include "output/detached_header.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace pelorin {

namespace {

// One sample format: width and sign are the key, and the two strings are the words each header
// format uses for it.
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

// Only a pixel representation of exactly 1 counts as signed. Two bytes with 1 give int16, with 0
// uint16; a width of 3 matches no row and gives null.
const SampleType* findSampleType(const DataFileLayout& layout) {
    for (const auto& type : kSampleTypes) {
        if (type.bytesPerPixel == layout.bytesPerPixel &&
            type.isSigned == (layout.pixelRepresentation == 1)) {
            return &type;
        }
    }
    return nullptr;
}

// The shortest text that reads back as the same double, with a full stop in any locale; a
// negative zero (a direction's part) is written as 0.
std::string number(double value) {
    std::array<char, 64> text{};
    // Adding 0.0 is what turns a negative zero into a positive one. The shortest form of a double
    // fits easily in 64 characters, so the result's end pointer can be used directly.
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value + 0.0);
    return std::string(text.data(), result.ptr);
}

// A NaN fails the comparison with zero, so the finite test is needed only for infinity.
bool isUsableSpacing(double spacing) {
    return spacing > 0.0 && std::isfinite(spacing);
}

// Falls back to 1 so that the header stays readable; axesWithoutSpacing uses the same test and so
// names exactly the axes where this happens.
double usableSpacing(double spacing) {
    return isUsableSpacing(spacing) ? spacing : 1.0;
}

struct Axis {
    const char* name;
    double spacing;
    Vector3 direction;
};

// The axes in the file's own order: columns, rows, then slices for a volume.
std::vector<Axis> axesOf(const DataFileLayout& layout) {
    const VolumePlacement& placed = layout.placement;
    // The column index grows while moving along a row, so the column axis takes the row's
    // direction, and the row axis takes the column's.
    std::vector<Axis> axes = {{"column", layout.columnPitch, placed.alongRow},
                              {"row", layout.rowPitch, placed.alongColumn}};
    // Zero slices means a flat image of two axes; a volume of a single slice still has three.
    if (layout.slices > 0) {
        axes.push_back({"slice", placed.sliceStep, placed.acrossSlices});
    }
    return axes;
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const auto& word : words) {
        text += (text.empty() ? "" : separator) + word;
    }
    return text;
}

std::string vectorText(const Vector3& v, const char* separator) {
    return number(v[0]) + separator + number(v[1]) + separator + number(v[2]);
}

// Where an axis of growing index starts, as MetaImage names a direction: the index of an axis
// along +x (to the patient's left) grows from the right, R; the letters of the axes' strongest
// parts, or nothing where two axes share one.
std::string anatomicalOrientation(const std::vector<Axis>& axes) {
    constexpr std::array<std::array<char, 2>, 3> kFrom = {{{'R', 'L'}, {'A', 'P'}, {'I', 'S'}}};
    std::string letters;
    std::array<bool, 3> isTaken{};
    for (const Axis& axis : axes) {
        std::size_t strongest = 0;
        for (std::size_t c = 1; c < 3; ++c) {
            // The strict comparison keeps the earlier component on a tie, so an axis at exactly 45
            // degrees between x and y counts as x.
            if (std::fabs(axis.direction[c]) > std::fabs(axis.direction[strongest])) {
                strongest = c;
            }
        }
        if (isTaken[strongest]) {
            return {};
        }
        isTaken[strongest] = true;
        // Axes along +x, +y and +z give "RAI"; with the third along -z the result is "RAS".
        letters += kFrom[strongest][axis.direction[strongest] < 0 ? 1 : 0];
    }
    return letters;
}

// NRRD's key/value pairs of the stored samples' rescale, or nothing.
std::string rescaleKeys(const DataFileLayout& layout) {
    if (!layout.storedRescale) {
        return {};
    }
    return "rescale slope:=" + number((*layout.storedRescale)[0]) +
           "\nrescale intercept:=" + number((*layout.storedRescale)[1]) + "\n";
}

std::string nrrdText(const DataFileLayout& layout, const SampleType* type,
                     const std::string& dataFileName) {
    const auto axes = axesOf(layout);
    // The samples of a pixel, where there are several, are NRRD's first axis: of no spacing and
    // no direction in space.
    const bool isColour = layout.samplesPerPixel > 1;
    std::vector<std::string> sizes;
    std::vector<std::string> kinds;
    if (isColour) {
        sizes.push_back(std::to_string(layout.samplesPerPixel));
        kinds.push_back(layout.isRgb ? "RGB-color" : "vector");
    }
    sizes.push_back(std::to_string(layout.columns));
    sizes.push_back(std::to_string(layout.rows));
    if (layout.slices > 0) {
        sizes.push_back(std::to_string(layout.slices));
    }
    kinds.insert(kinds.end(), axes.size(), "domain");
    const bool isStacked = layout.slices > 0 && layout.volumes > 1;
    // Time points are a fourth axis in time: of the space itself where the volume is placed
    // (a space of three axes and a domain axis of time beside them is no image to ITK), with
    // the step between them as its direction where it is known.
    const bool isTime = isStacked && layout.volumeAxis.isTime;
    const double timeStep = layout.volumeAxis.timeStep;
    const bool hasTimeStep = isTime && isUsableSpacing(timeStep);
    if (isStacked) {
        sizes.push_back(std::to_string(layout.volumes));
        kinds.push_back(isTime ? "time" : "list");
    }
    std::string text = std::string("NRRD0004\n") + "type: " + (type ? type->nrrd : "unknown") +
                       "\n" + "dimension: " + std::to_string(sizes.size()) + "\n";
    if (layout.slices == 0 || !layout.placement.isPlaced) {
        std::vector<std::string> spacings;
        if (isColour) {
            spacings.push_back("nan");
        }
        for (const Axis& axis : axes) {
            spacings.push_back(number(usableSpacing(axis.spacing)));
        }
        if (isStacked) {
            spacings.push_back(hasTimeStep ? number(timeStep) : "nan");
        }
        // The time's unit, beside the axes of none.
        std::string units;
        if (isTime) {
            units = std::string("units:") + (isColour ? " \"\"" : "") + " \"\" \"\" \"\" \"ms\"\n";
        }
        return text + "sizes: " + joined(sizes, " ") + "\n" +
               (isColour || isStacked ? "kinds: " + joined(kinds, " ") + "\n" : std::string()) +
               units +
               "endian: little\n"
               "encoding: raw\n"
               "spacings: " +
               joined(spacings, " ") + "\n" + "data file: " + dataFileName + "\n" +
               rescaleKeys(layout);
    }
    // Each space direction is the axis' unit direction times its spacing; NRRD forbids a
    // spacings line beside them.
    // In the space of time too, each direction has a fourth part: none in time for the axes of
    // the volume, and the time axis none in space.
    const std::string inTime = isTime ? ",0" : "";
    std::vector<std::string> directions;
    if (isColour) {
        directions.push_back("none");
    }
    for (const Axis& axis : axes) {
        directions.push_back("(" + vectorText(usableSpacing(axis.spacing) * axis.direction, ",") +
                             inTime + ")");
    }
    if (isStacked) {
        directions.push_back(hasTimeStep ? "(0,0,0," + number(timeStep) + ")" : "none");
    }
    return text + "space: left-posterior-superior" + (isTime ? "-time" : "") +
           "\n"
           "sizes: " +
           joined(sizes, " ") + "\n" + "space directions: " + joined(directions, " ") + "\n" +
           (isTime ? "space units: \"mm\" \"mm\" \"mm\" \"ms\"\n" : "") +
           "kinds: " + joined(kinds, " ") + "\n" +
           "endian: little\n"
           "encoding: raw\n"
           "space origin: (" +
           vectorText(layout.placement.origin, ",") + inTime + ")\n" +
           "data file: " + dataFileName + "\n" + rescaleKeys(layout);
}

std::string metaImageText(const DataFileLayout& layout, const SampleType* type,
                          const std::string& dataFileName) {
    const auto axes = axesOf(layout);
    std::vector<std::string> sizes = {std::to_string(layout.columns), std::to_string(layout.rows)};
    if (layout.slices > 0) {
        sizes.push_back(std::to_string(layout.slices));
    }
    std::vector<std::string> spacings;
    for (const Axis& axis : axes) {
        spacings.push_back(number(usableSpacing(axis.spacing)));
    }
    std::string text = "ObjectType = Image\nNDims = " + std::to_string(axes.size()) + "\n" +
                       "DimSize = " + joined(sizes, " ") + "\n" +
                       "ElementSpacing = " + joined(spacings, " ") + "\n";
    // MetaImage counts the samples of a pixel as channels of one element.
    if (layout.samplesPerPixel > 1) {
        text += "ElementNumberOfChannels = " + std::to_string(layout.samplesPerPixel) + "\n";
    }
    if (layout.slices > 0 && layout.placement.isPlaced) {
        // TransformMatrix holds the axes' directions one after the other.
        std::vector<std::string> matrix;
        for (const Axis& axis : axes) {
            matrix.push_back(vectorText(axis.direction, " "));
        }
        text += "Offset = " + vectorText(layout.placement.origin, " ") + "\n" +
                "TransformMatrix = " + joined(matrix, " ") + "\n";
        if (const std::string letters = anatomicalOrientation(axes); !letters.empty()) {
            text += "AnatomicalOrientation = " + letters + "\n";
        }
    }
    return text + "ElementType = " + (type ? type->metaImage : "MET_OTHER") + "\n" +
           "BinaryData = True\n"
           "ElementByteOrderMSB = False\n"
           "ElementDataFile = " +
           dataFileName + "\n";
}

}  // namespace

// Gives the reason as a phrase for the caller's message, or nothing when the layout can be
// described. Planar storage matters only with several samples per pixel, as the headers describe
// the samples of a pixel as lying together; it is tested first and so wins when the width is
// unsupported too.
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

// The slice axis is looked at only for a volume, so a flat image is not reported for lacking a
// slice spacing.
std::vector<std::string> axesWithoutSpacing(const DataFileLayout& layout) {
    std::vector<std::string> names;
    for (const Axis& axis : axesOf(layout)) {
        if (!isUsableSpacing(axis.spacing)) {
            names.push_back(axis.name);
        }
    }
    return names;
}

std::string detachedHeaderText(HeaderFormat format, const DataFileLayout& layout,
                               const std::string& dataFileName) {
    // May be null; the builders then write "unknown" or "MET_OTHER" as the type.
    const SampleType* type = findSampleType(layout);
    return format == HeaderFormat::Nrrd ? nrrdText(layout, type, dataFileName)
                                        : metaImageText(layout, type, dataFileName);
}

}  // namespace pelorin
