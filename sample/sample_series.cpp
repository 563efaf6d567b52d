/*
 * Builds synthetic DICOM slices in memory from a set of options and writes them as one series or
 * as a tree of patients, studies and series. seriesSlices decides which slices exist; for each,
 * sliceFile encodes the header and pixels and fileName gives the name. The UIDs, jitter, noise and
 * names come from the seed and the slice's ordinal, not from any state kept between calls, so
 * equal options give equal files. validate tells whether the options lie in the ranges that the
 * encoding assumes, and is for the caller to run first.
 */
#include "sample/sample_series.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "dicom/element_encoding.h"

namespace pelorin::sample {

namespace {

constexpr std::string_view kCtImageStorage = "1.2.840.10008.5.1.4.1.1.2";
constexpr std::string_view kExplicitLittleEndian = "1.2.840.10008.1.2.1";
constexpr std::string_view kImplicitLittleEndian = "1.2.840.10008.1.2";

std::string sopClassOf(const SeriesOptions& options) {
    return options.sopClassUid.empty() ? std::string(kCtImageStorage) : options.sopClassUid;
}

std::uint64_t mix(std::uint64_t x) {
    // splitmix64's finaliser: a cheap, well-spread hash that is the same on every platform.
    x += 0x9E3779B97F4A7C15ull;
    // The products wrap modulo 2^64, which unsigned arithmetic defines and the hash relies on.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint32_t mix32(std::uint32_t x) {
    // A bijection of 32-bit values (each step is invertible), so shuffled names never collide.
    x ^= x >> 16;
    // Multiplying by an odd constant modulo 2^32 can be undone, and so can an xor with the value's
    // own upper bits shifted down. An even constant would lose a bit and let two names meet.
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// The lowest `bytes` bytes of the value, least significant first: le(0x1234, 2) gives 34 12. A
// negative sample cast to unsigned keeps its two's complement form, so -1024 in two bytes is 00
// FC.
std::string le(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value & 0xFF));
        value >>= 8;
    }
    return out;
}

std::string u16(std::uint16_t v) {
    return le(v, 2);
}

// A decimal string of at most 16 characters, the longest a DS value may be.
std::string decimalText(double value) {
    value += 0.0;  // no "-0"
    // Ten significant digits fit unless the exponent takes three: -1.234567891e-100 has 17
    // characters, so the next round writes -1.23456789e-100, which has 16.
    for (int precision = 10; precision > 0; --precision) {
        char text[32];
        const auto r =
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
        if (r.ptr - text <= 16) {
            return std::string(text, r.ptr);
        }
    }
    return "0";
}

// Element encoding of one data set: explicit or implicit VR, little-endian.
class Encoder {
  public:
    explicit Encoder(bool implicitVr) : implicit_(implicitVr) {}

    // DICOM values have an even length, so an odd one gets one pad byte, a zero for UI and OB and
    // a space otherwise. The length in the header counts the pad: the 17 characters of
    // 1.2.840.10008.1.2 are written as 18 bytes.
    void element(std::uint16_t group, std::uint16_t elem, std::string_view vr, std::string value) {
        if (value.size() % 2 != 0) {
            value.push_back(vr == "UI" || vr == "OB" ? '\0' : ' ');
        }
        header(group, elem, vr, static_cast<std::uint32_t>(value.size()));
        bytes_ += value;
    }
    // Implicit VR and the item tags of group FFFE have no VR, only a four-byte length. A long-form
    // VR is followed by two reserved bytes and a four-byte length; the others have a two-byte
    // length, so their values must stay below 65536 bytes. Rows of 512 in explicit form is 28 00
    // 10 00, "US", 02 00, then the value 00 02.
    void header(std::uint16_t group, std::uint16_t elem, std::string_view vr,
                std::uint32_t length) {
        bytes_ += u16(group) + u16(elem);
        if (implicit_ || group == 0xFFFE) {
            bytes_ += le(length, 4);
        } else if (isLongFormVr(vr)) {
            bytes_ += std::string(vr) + u16(0) + le(length, 4);
        } else {
            bytes_ += std::string(vr) + u16(static_cast<std::uint16_t>(length));
        }
    }
    void us(std::uint16_t group, std::uint16_t elem, std::uint16_t value) {
        element(group, elem, "US", u16(value));
    }
    // Ends an item (E00D) or a sequence (E0DD) whose length was given as undefined; its own length
    // is zero.
    void delimiter(std::uint16_t elem) { header(0xFFFE, elem, "", 0); }
    // Adds no header and no padding: the caller has already written a length that must match.
    void raw(std::string_view bytes) { bytes_ += bytes; }

    const std::string& bytes() const { return bytes_; }

  private:
    bool implicit_;
    std::string bytes_;
};

// A text that does not parse leaves the value at 0.0, as from_chars does not touch it on failure.
double readBack(const std::string& text) {
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

using Vector = std::array<double, 3>;

// The cross product of the row and column directions, scaled to length 1: rows along x and columns
// along y give (0, 0, 1). Parallel or zero directions have no normal, and take (0, 0, 1) instead
// of a division by zero.
Vector normalOf(const std::array<double, 6>& c) {
    const Vector n = {c[1] * c[5] - c[2] * c[4], c[2] * c[3] - c[0] * c[5],
                      c[0] * c[4] - c[1] * c[3]};
    const double size = std::hypot(n[0], n[1], n[2]);
    return size > 0 ? Vector{n[0] / size, n[1] / size, n[2] / size} : Vector{0, 0, 1};
}

// Up to `amplitude` either way, the same for equal seeds, slices and parts.
double jitterOf(const SeriesOptions& options, const SliceSpec& slice, std::uint64_t part) {
    if (options.positionJitter == 0.0) {
        return 0.0;
    }
    // Parts 0 to 2 are the position's coordinates and 3 is the Slice Location. Four numbers to an
    // ordinal keep the inputs of neighbouring slices apart.
    const std::uint64_t noise = mix(options.seed ^ mix(slice.ordinal * 4 + part + 0x5157));
    // The remainder runs from 0 to 2000, so the factor runs from -1 to 1: a remainder of 1500 with
    // a jitter of 0.2 gives 0.1.
    return options.positionJitter * (static_cast<double>(noise % 2001) - 1000.0) / 1000.0;
}

// The Image Position as its text is written: the image centred on the normal through z, the
// tilt's shift along the column direction, and the jitter.
std::array<std::string, 3> imagePositionTexts(const SeriesOptions& options,
                                              const SliceSpec& slice) {
    const auto c = orientationOf(options);
    const Vector row = {c[0], c[1], c[2]};
    const Vector column = {c[3], c[4], c[5]};
    const Vector n = normalOf(c);
    // Pixel Spacing holds the distance between rows first and between columns second, so the width
    // takes [1] and the height [0]. With 512 columns 0.5 apart, x starts at -128.
    const double x = -options.columns * options.pixelSpacing[1] / 2;
    // The shift grows with the ordinal: at 45 degrees and a step of 2, ordinal 10 is moved by 20.
    // acos(-1) is pi, and tan needs radians.
    const double shift =
        slice.ordinal * zStepOf(options) * std::tan(options.tiltDegrees * std::acos(-1.0) / 180);
    const double y = -options.rows * options.pixelSpacing[0] / 2 + shift;
    std::array<std::string, 3> texts;
    for (std::size_t k = 0; k < 3; ++k) {
        texts[k] =
            decimalText(x * row[k] + y * column[k] + slice.z * n[k] + jitterOf(options, slice, k));
    }
    return texts;
}

// Takes z alone, without orientation or tilt, and a jitter of its own. With jitter on, it
// therefore need not agree with the Image Position.
std::string sliceLocationText(const SeriesOptions& options, const SliceSpec& slice) {
    return decimalText(slice.z + jitterOf(options, slice, 3));
}

std::string uidOf(const SeriesOptions& options, int part, std::uint64_t index = 0) {
    // "2.25." roots need no registered organisation: they take any decimal number.
    std::string uid = "2.25." + std::to_string(options.seed % 100000000 + 1) + std::to_string(part);
    // Index 0 means no index, which is why slices count from ordinal + 1.
    if (index != 0) {
        uid += "." + std::to_string(index);
    }
    return uid;
}

std::uint32_t sampleBytes(const SeriesOptions& options) {
    return options.bitsAllocated / 8u;
}

std::int64_t clampTo(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    return std::max(lo, std::min(hi, v));
}

// Nests an instance UID that is not the slice's own, but that of the next ordinal: the slice with
// ordinal 4 is instance 5 and refers to instance 6. The last slice refers to an instance beyond
// the series.
void addReferencedImages(Encoder& data, const SeriesOptions& options, const SliceSpec& slice) {
    data.header(0x0008, 0x1140, "SQ", kUndefinedLength);  // Referenced Image Sequence
    data.header(0xFFFE, 0xE000, "", kUndefinedLength);
    data.element(0x0008, 0x1150, "UI", std::string(kCtImageStorage));
    data.element(0x0008, 0x1155, "UI", uidOf(options, 3, slice.ordinal + 2));
    // Both lengths above are undefined, so the item must be closed first and then the sequence.
    data.delimiter(0xE00D);
    data.delimiter(0xE0DD);
}

void addIconImage(Encoder& data) {
    // An icon of its own Rows, Columns and Pixel Data, nested where no reader may take it for
    // the slice's.
    data.header(0x0088, 0x0200, "SQ", kUndefinedLength);  // Icon Image Sequence
    data.header(0xFFFE, 0xE000, "", kUndefinedLength);
    data.us(0x0028, 0x0002, 1);
    data.element(0x0028, 0x0004, "CS", "MONOCHROME2");
    data.us(0x0028, 0x0010, 8);
    data.us(0x0028, 0x0011, 8);
    data.us(0x0028, 0x0100, 8);
    data.us(0x0028, 0x0101, 8);
    data.us(0x0028, 0x0102, 7);
    data.us(0x0028, 0x0103, 0);
    // One byte for each of the 8 by 8 samples declared above.
    data.element(0x7FE0, 0x0010, "OB", std::string(64, '\x7F'));
    data.delimiter(0xE00D);
    data.delimiter(0xE0DD);
}

void addPixelData(Encoder& data, const SeriesOptions& options, const std::string& pixels) {
    if (!options.encapsulated) {
        data.element(0x7FE0, 0x0010, sampleBytes(options) == 1 ? "OB" : "OW", pixels);
        return;
    }
    // Compressed data as a scanner would store it: an empty offset table, one fragment (here
    // holding the plain samples) and the sequence's end.
    std::string fragment = pixels;
    // Padded before the headers are written, as the fragment's length must count the pad byte and
    // raw adds none.
    if (fragment.size() % 2 != 0) {
        fragment.push_back('\0');
    }
    data.header(0x7FE0, 0x0010, "OB", kUndefinedLength);
    data.header(0xFFFE, 0xE000, "", 0);
    data.header(0xFFFE, 0xE000, "", static_cast<std::uint32_t>(fragment.size()));
    data.raw(fragment);
    data.delimiter(0xE0DD);
}

}  // namespace

std::string seriesUidOf(const SeriesOptions& options) {
    return options.seriesUid.empty() ? uidOf(options, 2) : options.seriesUid;
}

std::string studyUidOf(const SeriesOptions& options) {
    return options.studyUid.empty() ? uidOf(options, 1) : options.studyUid;
}

std::string patientIdOf(const SeriesOptions& options) {
    return options.patientId.empty() ? "SAMPLE-" + std::to_string(options.seed) : options.patientId;
}

// Without a low of its own, an unsigned range starts at 0. A signed one starts at -1024 from 12
// stored bits on, and below that at the least value the bits hold: -128 for 8.
std::int64_t lowSample(const SeriesOptions& options) {
    if (options.low) {
        return *options.low;
    }
    if (options.pixelRepresentation == 0) {
        return 0;
    }
    return options.bitsStored >= 12 ? -1024 : -(std::int64_t{1} << (options.bitsStored - 1));
}

// Without a high of its own, the range ends at 3071 or at the largest value the bits hold,
// whichever is less: 12 stored bits give 3071 unsigned and 2047 signed. The limit of 62 keeps the
// shift within a signed 64-bit number.
std::int64_t highSample(const SeriesOptions& options) {
    if (options.high) {
        return *options.high;
    }
    const int bits = options.pixelRepresentation == 0 ? options.bitsStored : options.bitsStored - 1;
    return std::min<std::int64_t>(3071, (std::int64_t{1} << std::min(bits, 62)) - 1);
}

// With no step given, slices lie one thickness apart and so touch each other.
double zStepOf(const SeriesOptions& options) {
    return options.zStep.value_or(options.thickness);
}

// Returns the first rule broken as text, or an empty string when the options pass. The bit counts
// are checked first, because the range check below shifts by them.
std::string validate(const SeriesOptions& options) {
    const auto width = options.bitsAllocated;
    if (width != 8 && width != 16 && width != 32) {
        return "bits allocated must be 8, 16 or 32";
    }
    if (options.bitsStored < 1 || options.bitsStored > width) {
        return "bits stored must be from 1 to bits allocated";
    }
    if (options.pixelRepresentation > 1) {
        return "pixel representation must be 0 or 1";
    }
    if (options.positions == 0 || options.rows == 0 || options.columns == 0) {
        return "slices, rows and columns must be at least 1";
    }
    const bool isSigned = options.pixelRepresentation == 1;
    const int bits = isSigned ? options.bitsStored - 1 : options.bitsStored;
    // At most 32 bits by now, so the shift fits 64 bits. Twelve signed bits allow -2048 to 2047,
    // twelve unsigned 0 to 4095.
    const std::int64_t largest = (std::int64_t{1} << bits) - 1;
    const std::int64_t smallest = isSigned ? -largest - 1 : 0;
    const std::int64_t low = lowSample(options);
    const std::int64_t high = highSample(options);
    if (low > high || low < smallest || high > largest) {
        return "the sample range must lie within what bits stored and pixel representation hold";
    }
    return {};
}

std::vector<SliceSpec> seriesSlices(const SeriesOptions& options) {
    std::vector<SliceSpec> slices;
    for (std::uint32_t p = 0; p < options.positions; ++p) {
        std::int32_t instance = options.firstInstance + static_cast<std::int32_t>(p);
        // Gaps are matched against the number before any swap. A slice left out still uses up its
        // ordinal and its z, so the hole shows in the positions too.
        if (std::find(options.gaps.begin(), options.gaps.end(), instance) != options.gaps.end()) {
            continue;
        }
        // The pairs apply in turn to the number already changed: with (1, 2) and then (2, 3),
        // instance 1 ends as 3. Only the number moves; z and ordinal stay, so number order and
        // position order part.
        for (const auto& [a, b] : options.swappedInstances) {
            instance = instance == a ? b : instance == b ? a : instance;
        }
        // Slices go down from firstZ: ordinal 3 with a first z of 100 and a step of 2.5 lies at
        // 92.5.
        slices.push_back({instance, options.firstZ - p * zStepOf(options), p});
    }
    std::stable_sort(slices.begin(), slices.end(), [](const SliceSpec& a, const SliceSpec& b) {
        return a.instanceNumber < b.instanceNumber;
    });
    return slices;
}

std::array<double, 6> orientationOf(const SeriesOptions& options) {
    return options.orientation.value_or(std::array<double, 6>{1, 0, 0, 0, 1, 0});
}

// Parses the very texts that sliceFile writes, so the result carries their rounding, jitter and
// tilt, and equals what a reader of the file gets.
std::array<double, 3> writtenImagePosition(const SeriesOptions& options, const SliceSpec& slice) {
    const auto texts = imagePositionTexts(options, slice);
    return {readBack(texts[0]), readBack(texts[1]), readBack(texts[2])};
}

double writtenSliceLocation(const SeriesOptions& options, const SliceSpec& slice) {
    return readBack(sliceLocationText(options, slice));
}

// Draws a disc of noisy tissue on noisy air, its radius 0.4 of the shorter side. The first sample
// is set to the lowest value and the middle one to the highest, so that a slice of more than one
// pixel spans the whole range.
std::string pixelBytes(const SeriesOptions& options, const SliceSpec& slice) {
    const std::int64_t low = lowSample(options);
    const std::int64_t high = highSample(options);
    const std::uint64_t spread = static_cast<std::uint64_t>(high - low);
    const std::uint32_t width = sampleBytes(options);
    const std::uint64_t samples = std::uint64_t{options.rows} * options.columns *
                                  std::max<std::uint16_t>(options.samplesPerPixel, 1);
    const double centreRow = options.rows / 2.0;
    const double centreColumn = options.columns / 2.0;
    const double radius = 0.4 * std::min(options.rows, options.columns);
    const std::uint64_t middle =
        std::uint64_t{options.rows / 2u} * options.columns + options.columns / 2u;
    const std::uint64_t sliceSeed = mix(options.seed ^ mix(slice.ordinal));

    std::string bytes;
    bytes.reserve(samples * width);
    for (std::uint64_t s = 0; s < samples; ++s) {
        // With several samples per pixel the count starts over after rows times columns: in a 4 by
        // 4 image, sample 16 is placed as pixel 0 again.
        const std::uint64_t pixel = s % (std::uint64_t{options.rows} * options.columns);
        // The half measures from the middle of the pixel, so the disc sits evenly about the
        // image's centre.
        const double dr = static_cast<double>(pixel / options.columns) + 0.5 - centreRow;
        const double dc = static_cast<double>(pixel % options.columns) + 0.5 - centreColumn;
        const std::uint64_t noise = mix(sliceSeed + s);
        std::int64_t value;
        // For -1024 to 3071 the spread is 4095, which puts tissue at 341 to 852 and air at -1024
        // to -961. The + 1 in each divisor keeps it from being zero when the spread is small or
        // nil.
        if (std::hypot(dr, dc) < radius) {
            // Soft tissue: around a third of the way up the range, with noise.
            value = low + static_cast<std::int64_t>(spread / 3 + noise % (spread / 8 + 1));
        } else {
            value = low + static_cast<std::int64_t>(noise % (spread / 64 + 1));  // air
        }
        // Tested before the middle: in an image of one pixel both are sample 0, and the low value
        // wins.
        if (s == 0) {
            value = low;
        } else if (s == middle) {
            value = high;
        }
        bytes += le(static_cast<std::uint64_t>(clampTo(value, low, high)), static_cast<int>(width));
    }
    return bytes;
}

std::string sliceFile(const SeriesOptions& options, const SliceSpec& slice) {
    const std::string sopInstance = uidOf(options, 3, slice.ordinal + 1);
    const std::string_view syntax =
        options.implicitVr ? kImplicitLittleEndian : kExplicitLittleEndian;

    // The file meta group is explicit VR little-endian whatever the data set uses, since a reader
    // learns the data set's syntax from it.
    Encoder meta(false);
    // The length is given because the value starts with a zero byte, at which a plain literal
    // would end.
    meta.element(0x0002, 0x0001, "OB", std::string("\0\1", 2));
    meta.element(0x0002, 0x0002, "UI", sopClassOf(options));
    meta.element(0x0002, 0x0003, "UI", sopInstance);
    meta.element(0x0002, 0x0010, "UI", std::string(syntax));
    meta.element(0x0002, 0x0012, "UI", "2.25.4711");
    meta.element(0x0002, 0x0013, "SH", "PELORIN_SAMPLE");
    // The group length stands first but counts the bytes that follow it, so it is encoded apart
    // once the rest of the group is complete.
    Encoder group(false);
    group.element(0x0002, 0x0000, "UL", le(meta.bytes().size(), 4));

    const auto position = imagePositionTexts(options, slice);
    std::string orientation = "1\\0\\0\\0\\1\\0";
    if (options.orientation) {
        orientation = decimalText((*options.orientation)[0]);
        for (std::size_t k = 1; k < 6; ++k) {
            orientation += "\\" + decimalText((*options.orientation)[k]);
        }
    }
    // DICOM wants the elements of a data set in ascending tag order and the Encoder does not sort,
    // so a new element belongs at its tag's place among these calls.
    Encoder data(options.implicitVr);
    data.element(0x0008, 0x0005, "CS", "ISO_IR 100");
    data.element(0x0008, 0x0008, "CS", options.imageType);
    data.element(0x0008, 0x0016, "UI", sopClassOf(options));
    data.element(0x0008, 0x0018, "UI", sopInstance);
    data.element(0x0008, 0x0020, "DA", options.studyDate);
    data.element(0x0008, 0x0060, "CS", options.modality);
    if (!options.seriesDescription.empty()) {
        data.element(0x0008, 0x103E, "LO", options.seriesDescription);
    }
    if (options.sequences) {
        addReferencedImages(data, options, slice);
    }
    data.element(0x0010, 0x0010, "PN", "PELORIN^SAMPLE");
    data.element(0x0010, 0x0020, "LO", patientIdOf(options));
    data.element(0x0018, 0x0050, "DS", decimalText(options.thickness));
    data.element(0x0020, 0x000D, "UI", studyUidOf(options));
    data.element(0x0020, 0x000E, "UI", seriesUidOf(options));
    data.element(0x0020, 0x0011, "IS", std::to_string(options.seriesNumber));
    data.element(0x0020, 0x0013, "IS", std::to_string(slice.instanceNumber));
    if (options.placed) {
        data.element(0x0020, 0x0032, "DS", position[0] + "\\" + position[1] + "\\" + position[2]);
        data.element(0x0020, 0x0037, "DS", orientation);
    }
    if (options.sliceLocation) {
        data.element(0x0020, 0x1041, "DS", sliceLocationText(options, slice));
    }
    data.us(0x0028, 0x0002, options.samplesPerPixel);
    data.element(0x0028, 0x0004, "CS", options.samplesPerPixel == 3 ? "RGB" : "MONOCHROME2");
    if (options.samplesPerPixel > 1) {
        data.us(0x0028, 0x0006, options.planarConfiguration);
    }
    data.us(0x0028, 0x0010, options.rows);
    data.us(0x0028, 0x0011, options.columns);
    data.element(
        0x0028, 0x0030, "DS",
        decimalText(options.pixelSpacing[0]) + "\\" + decimalText(options.pixelSpacing[1]));
    data.us(0x0028, 0x0100, options.bitsAllocated);
    data.us(0x0028, 0x0101, options.bitsStored);
    // High Bit counts from zero: 12 stored bits give 11. The max keeps 0 stored bits from wrapping
    // to 65535.
    data.us(0x0028, 0x0102,
            static_cast<std::uint16_t>(std::max(options.bitsStored, std::uint16_t{1}) - 1));
    data.us(0x0028, 0x0103, options.pixelRepresentation);
    // Up to three windows (soft tissue, lung, bone), as many CT scanners store them; one, as
    // most MR scanners do.
    static constexpr std::array<std::string_view, 3> kCentres = {"40", "-600", "300"};
    static constexpr std::array<std::string_view, 3> kWidths = {"400", "1500", "1500"};
    if (options.windows > 0) {
        std::string centre;
        std::string width;
        // Centres and widths pair up by their place in the two lists, so both grow together: two
        // windows give centres 40 and -600 with widths 400 and 1500. More than three are cut to
        // three.
        for (std::size_t w = 0; w < std::min<std::size_t>(options.windows, 3); ++w) {
            centre += std::string(w == 0 ? "" : "\\") + std::string(kCentres[w]);
            width += std::string(w == 0 ? "" : "\\") + std::string(kWidths[w]);
        }
        data.element(0x0028, 0x1050, "DS", centre);
        data.element(0x0028, 0x1051, "DS", width);
    }
    data.element(0x0028, 0x1052, "DS", decimalText(options.rescaleIntercept));
    data.element(0x0028, 0x1053, "DS", decimalText(options.rescaleSlope));
    if (options.sequences) {
        addIconImage(data);
    }
    addPixelData(data, options, pixelBytes(options, slice));

    // A DICOM file opens with a 128-byte preamble and the mark "DICM"; the meta group with its
    // length first must come next, and then the data set.
    std::string file(128, '\0');
    file += "DICM";
    file += group.bytes() + meta.bytes() + data.bytes();
    return file;
}

// Named by ordinal, not by instance number, so swapped numbers leave the names in position order:
// ordinal 0 is IM00001.dcm. Shuffled names hide that order behind a hash.
std::string fileName(const SeriesOptions& options, const SliceSpec& slice) {
    char digits[16];
    if (!options.shuffledNames) {
        const auto r = std::to_chars(digits, digits + sizeof digits, slice.ordinal + 1);
        std::string number(digits, r.ptr);
        return "IM" + std::string(number.size() < 5 ? 5 - number.size() : 0, '0') + number + ".dcm";
    }
    // The xor with one value for the whole series keeps distinct ordinals distinct, and mix32
    // keeps them so.
    const std::uint32_t key = mix32(slice.ordinal ^ static_cast<std::uint32_t>(mix(options.seed)));
    const auto r = std::to_chars(digits, digits + sizeof digits, key, 16);
    std::string hex(digits, r.ptr);
    // A 32-bit key has at most eight hex digits, so the subtraction cannot wrap.
    return "IM" + std::string(8 - hex.size(), '0') + hex + ".dcm";
}

namespace {

void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only then, as on a full disk.
    out.close();
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// At least three digits, so that names sort in their numbers' order.
std::string numbered(std::string_view word, std::uint32_t number) {
    const std::string digits = std::to_string(number);
    return std::string(word) + "-" + std::string(digits.size() < 3 ? 3 - digits.size() : 0, '0') +
           digits;
}

}  // namespace

// The folder must exist already; writeSeries creates it before its first slice.
std::filesystem::path writeSlice(const std::filesystem::path& folder, const SeriesOptions& options,
                                 const SliceSpec& slice) {
    const std::filesystem::path path = folder / fileName(options, slice);
    writeBytes(path, sliceFile(options, slice));
    return path;
}

std::vector<std::filesystem::path> writeSeries(const std::filesystem::path& folder,
                                               const SeriesOptions& options) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> paths;
    for (const SliceSpec& slice : seriesSlices(options)) {
        paths.push_back(writeSlice(folder, options, slice));
    }
    return paths;
}

std::vector<TreeSeries> treeLayout(std::uint32_t seriesCount, const SeriesOptions& base) {
    std::vector<TreeSeries> layout;
    const std::string root = std::to_string(base.seed % 100000000 + 1);
    for (std::uint32_t i = 0; i < seriesCount; ++i) {
        // Three series make a study and two studies a patient: index 7 falls to study-003 of
        // patient-002, as series-008.
        const std::uint32_t study = i / 3;
        const std::uint32_t patient = i / 6;
        TreeSeries series;
        SeriesOptions& options = series.options;
        options = base;
        // The factor keeps the trees of neighbouring base seeds apart, up to 100003 series each.
        options.seed = base.seed * 100003 + i + 1;  // a UID, pixels and names of its own
        options.seriesUid.clear();
        options.seriesNumber = static_cast<std::int32_t>(i % 3 + 1);
        // The 7 stands where uidOf puts its part, 1 to 3, and all series of a study get the same
        // text.
        options.studyUid = "2.25." + root + "7." + std::to_string(study + 1);
        options.patientId = numbered("TREE", patient + 1);
        // The day runs from 01 to 28 and then starts over: study index 8 gives 20240109, index 9
        // gives 20240110.
        options.studyDate =
            "202401" + std::string(study % 28 < 9 ? "0" : "") + std::to_string(study % 28 + 1);
        options.seriesDescription = "Tree series " + std::to_string(i + 1);
        const std::string studyFolder =
            numbered("patient", patient + 1) + "/" + numbered("study", study + 1);
        std::string folder = studyFolder + "/" + numbered("series", i + 1);
        // Index 3, 10, 17 and so on share the first folder of the series before, which must have
        // at least one slice. Index 3 belongs to the second study yet lies in a folder of the
        // first, its names starting with S4_.
        if (i % 7 == 3 && !layout.empty()) {
            folder = layout.back().sliceFolders.front();
            series.namePrefix = "S" + std::to_string(i + 1) + "_";
        }
        const std::size_t count = seriesSlices(options).size();
        for (std::size_t k = 0; k < count; ++k) {
            // Index 1, 6, 11 and so on are split over two folders: of five slices, two stay and
            // three go to "-b". A series put into another's folder, such as index 31, is not
            // split.
            const bool isSecondHalf = i % 5 == 1 && k >= count / 2 && series.namePrefix.empty();
            series.sliceFolders.push_back(isSecondHalf ? folder + "-b" : folder);
        }
        layout.push_back(std::move(series));
    }
    return layout;
}

std::vector<std::string> treeOtherFiles(const std::vector<TreeSeries>& layout) {
    std::vector<std::string> files;
    const auto addOnce = [&](std::string file) {
        // Many slices share a folder and many folders a study, so each path is kept at its first
        // mention only.
        if (std::find(files.begin(), files.end(), file) == files.end()) {
            files.push_back(std::move(file));
        }
    };
    for (const TreeSeries& series : layout) {
        for (const std::string& folder : series.sliceFolders) {
            addOnce(folder + "/notes.txt");
            // The text before the last slash is the study's folder, so notes go with the slices
            // and the other two files one level up.
            const std::string study = folder.substr(0, folder.rfind('/'));
            addOnce(study + "/report.pdf");
            addOnce(study + "/.DS_Store");
        }
    }
    return files;
}

std::vector<TreeSeries> writeTree(const std::filesystem::path& root, std::uint32_t seriesCount,
                                  const SeriesOptions& base) {
    const std::vector<TreeSeries> layout = treeLayout(seriesCount, base);
    for (const TreeSeries& series : layout) {
        const std::vector<SliceSpec> slices = seriesSlices(series.options);
        // sliceFolders has one entry per slice in the order seriesSlices gives, as treeLayout
        // counted them from the same options; index k fits both.
        for (std::size_t k = 0; k < slices.size(); ++k) {
            const std::filesystem::path folder = root / series.sliceFolders[k];
            std::filesystem::create_directories(folder);
            writeBytes(folder / (series.namePrefix + fileName(series.options, slices[k])),
                       sliceFile(series.options, slices[k]));
        }
    }
    for (const std::string& file : treeOtherFiles(layout)) {
        const std::string_view name = std::string_view(file).substr(file.rfind('/') + 1);
        // The last text needs its length of 8 spelled out, as it starts with zero bytes.
        writeBytes(root / file, name == "report.pdf" ? "%PDF-1.4\n%%EOF\n"
                                : name == "notes.txt"
                                    ? "Slices of a sample tree, written by pelorin-make-sample.\n"
                                    : std::string_view("\0\0\0\1Bud1", 8));
    }
    return layout;
}

}  // namespace pelorin::sample
