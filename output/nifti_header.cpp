#include "output/nifti_header.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "series/space_vector.h"

namespace pelorin {

namespace {

// NIfTI-1 codes.
constexpr std::int16_t kUint8 = 2;
constexpr std::int16_t kInt16 = 4;
constexpr std::int16_t kInt32 = 8;
constexpr std::int16_t kRgb24 = 128;
constexpr std::int16_t kInt8 = 256;
constexpr std::int16_t kUint16 = 512;
constexpr std::int16_t kUint32 = 768;
constexpr std::int16_t kScannerCoordinates = 1;
constexpr char kMillimetres = 2;
constexpr char kMilliseconds = 16;

struct NiftiType {
    std::uint16_t bytesPerSample;
    bool isSigned;
    std::int16_t code;
};

constexpr std::array<NiftiType, 6> kTypes = {{
    {1, false, kUint8},
    {1, true, kInt8},
    {2, false, kUint16},
    {2, true, kInt16},
    {4, false, kUint32},
    {4, true, kInt32},
}};

bool isRgb24(const SampleType& samples) {
    return samples.samplesPerPixel == 3 && samples.bytesPerSample == 1 &&
           samples.planarConfiguration == 0;
}

std::optional<std::int16_t> typeCodeOf(const SampleType& samples) {
    if (isRgb24(samples)) {
        return kRgb24;
    }
    if (samples.samplesPerPixel != 1) {
        return std::nullopt;
    }
    for (const NiftiType& type : kTypes) {
        if (type.bytesPerSample == samples.bytesPerSample && type.isSigned == samples.isSigned) {
            return type.code;
        }
    }
    return std::nullopt;
}

// The header's fields, little-endian whatever the machine.
class HeaderBytes {
  public:
    HeaderBytes() { bytes_.fill(0); }

    void putInt32(std::size_t at, std::int32_t value) {
        putBits(at, static_cast<std::uint32_t>(value), 4);
    }
    void putInt16(std::size_t at, std::int16_t value) {
        putBits(at, static_cast<std::uint16_t>(value), 2);
    }
    void putFloat(std::size_t at, double value) {
        const float single = static_cast<float>(value);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        putBits(at, bits, 4);
    }
    void putText(std::size_t at, std::string_view text, std::size_t room) {
        const std::size_t count = std::min(text.size(), room - 1);  // room for the terminator
        std::memcpy(bytes_.data() + at, text.data(), count);
    }
    void putChar(std::size_t at, char value) { bytes_[at] = value; }

    const std::array<char, kNiftiHeaderBytes>& bytes() const { return bytes_; }

  private:
    void putBits(std::size_t at, std::uint32_t value, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            bytes_[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
        }
    }

    std::array<char, kNiftiHeaderBytes> bytes_;
};

bool isUsable(double spacing) {
    return spacing > 0.0 && std::isfinite(spacing);
}

double usable(double spacing) {
    return isUsable(spacing) ? spacing : 1.0;
}

// DICOM's patient space (x left, y posterior) to NIfTI's (x right, y anterior).
Vector3 toRas(const Vector3& v) {
    return {-v[0], -v[1], v[2]};
}

Vector3 unit(const Vector3& v, const Vector3& otherwise) {
    const double size = length(v);
    return size > 0.0 && std::isfinite(size) ? (1.0 / size) * v : otherwise;
}

// The quaternion (b, c, d) of a proper rotation whose columns are r0, r1, r2, as the NIfTI-1
// reference code derives it (a = 1 - b^2 - c^2 - d^2 is never stored).
std::array<double, 3> quaternionOf(const Vector3& r0, const Vector3& r1, const Vector3& r2) {
    const double xx = r0[0], yx = r0[1], zx = r0[2];
    const double xy = r1[0], yy = r1[1], zy = r1[2];
    const double xz = r2[0], yz = r2[1], zz = r2[2];
    double a = xx + yy + zz + 1.0;
    double b = 0, c = 0, d = 0;
    if (a > 0.5) {
        a = 0.5 * std::sqrt(a);
        b = 0.25 * (zy - yz) / a;
        c = 0.25 * (xz - zx) / a;
        d = 0.25 * (yx - xy) / a;
    } else {
        const double xd = 1.0 + xx - (yy + zz);
        const double yd = 1.0 + yy - (xx + zz);
        const double zd = 1.0 + zz - (xx + yy);
        if (xd > 1.0) {
            b = 0.5 * std::sqrt(xd);
            c = 0.25 * (xy + yx) / b;
            d = 0.25 * (xz + zx) / b;
            a = 0.25 * (zy - yz) / b;
        } else if (yd > 1.0) {
            c = 0.5 * std::sqrt(yd);
            b = 0.25 * (xy + yx) / c;
            d = 0.25 * (yz + zy) / c;
            a = 0.25 * (xz - zx) / c;
        } else {
            d = 0.5 * std::sqrt(zd);
            b = 0.25 * (xz + zx) / d;
            c = 0.25 * (yz + zy) / d;
            a = 0.25 * (yx - xy) / d;
        }
        if (a < 0.0) {
            b = -b;
            c = -c;
            d = -d;
        }
    }
    return {b, c, d};
}

}  // namespace

std::optional<std::string> niftiUnsupportedSamples(const SampleType& samples) {
    if (typeCodeOf(samples)) {
        return std::nullopt;
    }
    if (samples.samplesPerPixel != 1) {
        return samples.planarConfiguration == 1
                   ? std::string("the samples of a pixel are stored plane by plane")
                   : std::to_string(samples.samplesPerPixel) + " samples of " +
                         std::to_string(samples.bytesPerSample) + " bytes per pixel are no RGB24";
    }
    return std::to_string(samples.bytesPerSample) + " bytes per sample";
}

std::array<char, kNiftiHeaderBytes> niftiHeader(const WrittenFile& volume,
                                                const NiftiScaling& scaling,
                                                std::string_view description) {
    const VolumePlacement& placed = volume.placement;
    const double columnPitch = usable(volume.columnPitch);
    const double rowPitch = usable(volume.rowPitch);
    const double sliceStep = usable(placed.sliceStep);
    const SampleType& samples = volume.samples;
    const std::int16_t code = typeCodeOf(samples).value_or(0);

    HeaderBytes h;
    h.putInt32(0, 348);
    h.putChar(38, 'r');
    // dim: three axes, columns fastest, and a fourth of the volumes of a .vol of several.
    const std::uint64_t volumes = std::max<std::uint64_t>(volume.volumes, 1);
    h.putInt16(40, volumes > 1 ? 4 : 3);
    h.putInt16(
        42, static_cast<std::int16_t>(std::min<std::uint64_t>(volume.columns, kNiftiLargestSize)));
    h.putInt16(44,
               static_cast<std::int16_t>(std::min<std::uint64_t>(volume.rows, kNiftiLargestSize)));
    h.putInt16(46, static_cast<std::int16_t>(
                       std::min<std::uint64_t>(volume.slices / volumes, kNiftiLargestSize)));
    for (std::size_t k = 4; k < 8; ++k) {
        h.putInt16(40 + 2 * k, 1);
    }
    h.putInt16(48, static_cast<std::int16_t>(std::min<std::uint64_t>(volumes, kNiftiLargestSize)));
    // The time between time points in ms where the slices tell it, else 1.
    const bool isTime = volumes > 1 && volume.volumeAxis.isTime;
    const double timeStep = isTime ? usable(volume.volumeAxis.timeStep) : 1.0;
    h.putInt16(70, code);
    h.putInt16(72, static_cast<std::int16_t>(8 * samples.bytesPerSample * samples.samplesPerPixel));

    // The axes in RAS: i along the rows' direction, j down the columns, k across the blocks.
    const Vector3 i = toRas(placed.alongRow);
    const Vector3 j = toRas(placed.alongColumn);
    const Vector3 k = toRas(placed.acrossSlices);
    const Vector3 origin = toRas(placed.origin);

    // The qform: the nearest rotation, with the blocks' step taken along the slice normal (the
    // whole step where the blocks stack straight).
    const Vector3 u = unit(i, {1, 0, 0});
    const Vector3 v = unit(j - dot(j, u) * u, {0, 1, 0});
    Vector3 w = cross(u, v);
    double qfac = 1.0;
    if (dot(w, k) < 0.0) {
        qfac = -1.0;
    }
    const double normalStep = std::fabs(dot(k, w)) * sliceStep;
    // With qfac -1 the third axis runs against u x v, which the rotation leaves as it is.
    const auto quaternion = quaternionOf(u, v, w);

    h.putFloat(76, qfac);
    h.putFloat(80, columnPitch);
    h.putFloat(84, rowPitch);
    h.putFloat(88, isUsable(normalStep) ? normalStep : sliceStep);
    h.putFloat(92, timeStep);
    h.putFloat(108, static_cast<double>(kNiftiHeaderBytes));
    h.putFloat(112, scaling.slope);
    h.putFloat(116, scaling.intercept);
    h.putChar(123, static_cast<char>(kMillimetres | (isTime ? kMilliseconds : 0)));
    h.putText(148, description, 80);
    h.putInt16(252, kScannerCoordinates);
    h.putInt16(254, kScannerCoordinates);
    h.putFloat(256, quaternion[0]);
    h.putFloat(260, quaternion[1]);
    h.putFloat(264, quaternion[2]);
    h.putFloat(268, origin[0]);
    h.putFloat(272, origin[1]);
    h.putFloat(276, origin[2]);
    // The sform: world = origin + column x pitch x i + row x pitch x j + block x step x k.
    for (std::size_t axis = 0; axis < 3; ++axis) {
        const std::size_t row = 280 + 16 * axis;
        h.putFloat(row, columnPitch * i[axis]);
        h.putFloat(row + 4, rowPitch * j[axis]);
        h.putFloat(row + 8, sliceStep * k[axis]);
        h.putFloat(row + 12, origin[axis]);
    }
    h.putText(344, "n+1", 4);
    return h.bytes();
}

}  // namespace pelorin
