#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "output/written_file.h"

namespace pelorin {

class WrittenVolumeReader;

// One plane of a volume's samples: sample (q, s), q counting down and s across, lies at
// base + q * downBytes + s * acrossBytes, little-endian.
struct SamplePlane {
    const char* base = nullptr;
    std::size_t across = 0;
    std::size_t down = 0;
    std::size_t acrossBytes = 0;
    std::size_t downBytes = 0;

    std::size_t size() const { return across * down; }
    const char* at(std::size_t q, std::size_t s) const {
        return base + q * downBytes + s * acrossBytes;
    }
};

// The three middle planes of a volume of one sample per pixel: the middle block (columns across,
// rows down), the plane of the middle row and that of the middle column (each across, block
// after block down), with what holds their samples.
struct PreviewPlanes {
    SampleType samples;
    SamplePlane middleBlock;
    SamplePlane middleRow;
    SamplePlane middleColumn;

    PreviewPlanes();
    ~PreviewPlanes();
    PreviewPlanes(PreviewPlanes&&) noexcept;
    PreviewPlanes& operator=(PreviewPlanes&&) noexcept;

    // The map the planes lie in, or the copies of their samples.
    std::unique_ptr<WrittenVolumeReader> reader;
    std::vector<char> copies;
};

// The three planes of `volume` (of one sample of 1, 2 or 4 bytes), read back from its data file:
// one that is not compressed is mapped, and the planes lie in the map, each sample read only
// when it is drawn; a compressed one is inflated block after block, and the planes' samples
// copied. Throws OutputWriteError.
PreviewPlanes readPreviewPlanes(const WrittenFile& volume);

// Sample (q, s) of `plane`, of samples of type T.
template <typename T>
double sampleAt(const SamplePlane& plane, std::size_t q, std::size_t s) {
    using Bits = std::make_unsigned_t<T>;
    const auto* p = reinterpret_cast<const unsigned char*>(plane.at(q, s));
    Bits bits = 0;
    for (std::size_t b = 0; b < sizeof(T); ++b) {
        bits = static_cast<Bits>(bits | Bits{p[b]} << (8 * b));
    }
    return static_cast<double>(static_cast<T>(bits));
}

}  // namespace pelorin
